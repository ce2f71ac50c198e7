#pragma once
// The grey mask a small dialog lays over the window that opened it while it is shown. The mask
// is the window's child: the window may delete it first, so the dialog holds it in a QPointer.

class QLabel;
class QWidget;

namespace KXDialogMask {

// A hidden "label_gray" on the parent; null without a parent, which leaves nothing to dim.
QLabel *Create(QWidget *parent);
// Spreads the mask over its parent's whole area and shows it; does nothing with a null mask.
void Cover(QLabel *mask);

} // namespace KXDialogMask
