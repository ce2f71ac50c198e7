#pragma once
// What the multi-line check box and radio button share: a word-wrapping label in place of the
// button's own text, and the indicator drawn beside the label's first line.

#include <QStyle>

class QAbstractButton;
class QLabel;
class QStyleOptionButton;

namespace multi_line_button {

// Lays out the label on the button after the room the style keeps before a button's text.
QLabel *AddTextLabel(QAbstractButton *button, const QStyleOptionButton &option,
                     QStyle::SubElement contents);

// Draws only the indicator, centred on the label's first line.
void PaintIndicator(QAbstractButton *button, QStyleOptionButton option, const QLabel *label,
                    QStyle::SubElement indicator, QStyle::PrimitiveElement primitive);

} // namespace multi_line_button
