#pragma once
// What the confirmation and the questionnaire of a cancellation share: translated buttons, the
// set-up after the form, and the hand-over to the verification-code dialog.

#include "CUIPermissionItem.h"

class CInnerDialogBase;
class CWidgetTitle;
class QPushButton;
class QWidget;

namespace cancel_sub_ui {

QString Tr(const char *key);
// A push button with the object name and the translation of the key.
QPushButton *MakeButton(QWidget *parent, const char *name, const char *key);
// After the form: fixed size, the language's direction, dragging by the title strip, deletion on
// close and the window hub's mask over the parent while the dialog shows.
void FinishDialog(CInnerDialogBase *dialog, CWidgetTitle *title);
// Asks the window hub for the verification-code dialog; the empty e-mail makes the member window
// use the account's own address.
void ShowCodeDialog(const CUIPermissionItem::STCancelSubscribeInfo &cancelInfo);

} // namespace cancel_sub_ui
