#pragma once
// The radio twin of CCheckBox: a wrapping text with the indicator beside its first line and the
// whole widget clickable.

#include "kxmember_export.h"

#include <QRadioButton>

class QLabel;

class KXMEMBER_EXPORT CRadioButton : public QRadioButton
{
    Q_OBJECT

public:
    explicit CRadioButton(QWidget *parent);

    // The label's text and the button's own.
    void setText(const QString &text);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QLabel *m_pLabel = nullptr;
};
