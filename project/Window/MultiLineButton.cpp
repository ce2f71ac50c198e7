/*
 * Measures with the button's own style, so that label and indicator keep the places the style
 * gives them. AddTextLabel runs once per button, as it installs the button's layout;
 * PaintIndicator belongs in the button's paint event, as it opens a painter on it.
 */
#include "MultiLineButton.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionButton>

namespace multi_line_button {

namespace {

// Between the style's room for the indicator and the text.
const int kTextGap = 4;

} // namespace

QLabel *AddTextLabel(QAbstractButton *button, const QStyleOptionButton &option,
                     QStyle::SubElement contents)
{
    const QRect contentsRect = button->style()->subElementRect(contents, &option, button);
    auto *label = new QLabel(button);
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_MouseTracking);

    auto *layout = new QHBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // What the contents rectangle lacks of the button's width is the indicator's room: 200 - 180 +
    // 4 starts the label at 24. The option's rectangle must therefore match the button's current
    // size.
    layout->addSpacing(button->width() - contentsRect.width() + kTextGap);
    layout->addWidget(label);
    return label;
}

void PaintIndicator(QAbstractButton *button, QStyleOptionButton option, const QLabel *label,
                    QStyle::SubElement indicator, QStyle::PrimitiveElement primitive)
{
    const int lineHeight = label->fontMetrics().height();
    QRect indicatorRect = button->style()->subElementRect(indicator, &option, button);
    // With a line height of 20, a top of 0 and an indicator 14 high, the top becomes 10 + 0 - 7 +
    // 1 = 4.
    indicatorRect.moveTop(lineHeight / 2 + option.rect.top() - indicatorRect.height() / 2 + 1);
    // The style needs the button's rectangle to find the indicator but the indicator's own to draw
    // it. The option is a copy, so the caller's stays as it was.
    option.rect = indicatorRect;

    QPainter painter(button);
    button->style()->drawPrimitive(primitive, &option, &painter, button);
}

} // namespace multi_line_button
