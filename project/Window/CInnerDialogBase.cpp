/*
 * Calls the virtual UpdateText() from the first resize event only; the dynamic property
 * "needUpdate" turns true once that is done.
 */
#include "CInnerDialogBase.h"

#include <QVariant>

CInnerDialogBase::CInnerDialogBase(QWidget *parent)
    : CStyleDialog(parent)
{ }

void CInnerDialogBase::resizeEvent(QResizeEvent *event)
{
    if (!property("needUpdate").toBool()) {
        UpdateText();
        setProperty("needUpdate", true);
    }
    CStyleDialog::resizeEvent(event);
}
