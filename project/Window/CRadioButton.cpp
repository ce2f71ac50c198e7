/*
 * Shows the caption in a child QLabel and hands the painting of the indicator to the shared
 * multi_line_button helper, without calling the base class's paint handler.
 */
#include "CRadioButton.h"

#include "MultiLineButton.h"

#include <QLabel>
#include <QStyleOptionButton>

CRadioButton::CRadioButton(QWidget *parent)
    : QRadioButton(parent)
{
    setSizePolicy(
        QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::RadioButton));
    QStyleOptionButton option;
    initStyleOption(&option);
    m_pLabel = multi_line_button::AddTextLabel(this, option, QStyle::SE_RadioButtonContents);
}

// QRadioButton's setText is not virtual: a call through a base pointer changes the button's text
// but leaves the label as it was.
void CRadioButton::setText(const QString &text)
{
    m_pLabel->setText(text);
    QRadioButton::setText(text);
}

QSize CRadioButton::sizeHint() const
{
    // An invalid size means no recommendation to Qt.
    return QSize();
}

void CRadioButton::paintEvent(QPaintEvent *)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    multi_line_button::PaintIndicator(this, option, m_pLabel, QStyle::SE_RadioButtonIndicator,
                                      QStyle::PE_IndicatorRadioButton);
}

bool CRadioButton::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}
