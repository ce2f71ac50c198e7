#pragma once
// A check box whose text wraps over several lines, with the indicator beside the first line and
// the whole widget, text included, clickable (the reasons of the cancel questionnaire).

#include "kxmember_export.h"

#include <QCheckBox>

class QLabel;

class KXMEMBER_EXPORT CCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit CCheckBox(QWidget *parent);

    // The label's text; the check box's own text stays empty.
    void setText(const QString &text);
    void setAlignment(Qt::Alignment alignment);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QLabel *m_pLabel = nullptr;
    bool m_textColorApplied = false;
};
