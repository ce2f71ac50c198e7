#pragma once
// A shadowed text bubble that grows to its text up to its maximum width and wraps beyond it
// (the offer cards' descriptions).

#include "kxmember_export.h"

#include <QFrame>

class QLabel;
class QVBoxLayout;

class KXMEMBER_EXPORT CTipBubble : public QFrame
{
    Q_OBJECT
public:
    CTipBubble(QWidget *parent, const QString &objectName);

    void SetText(const QString &text);
    void SetWordWarp(const bool &wrap);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_pTextLabel = nullptr;
    QVBoxLayout *m_pLayout = nullptr;
    bool m_bSized = false;
};
