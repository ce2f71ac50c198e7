/*
 * Creates the mask hidden and sizes it to its parent at each Cover call; a later resize of the
 * parent is not followed until Cover runs again.
 */
#include "DialogMask.h"

#include <QLabel>
#include <QWidget>

namespace KXDialogMask {

QLabel *Create(QWidget *parent)
{
    if (!parent)
        return nullptr;
    auto *mask = new QLabel(parent);
    mask->setObjectName("label_gray");
    mask->setStyleSheet(
        QString("QLabel{background-color:rgba(100, 100, 100,50%);border-radius: %1px;}").arg(0));
    mask->hide();
    return mask;
}

void Cover(QLabel *mask)
{
    if (!mask || !mask->parentWidget())
        return;
    mask->resize(mask->parentWidget()->size());
    mask->show();
    mask->move(0, 0);
}

} // namespace KXDialogMask
