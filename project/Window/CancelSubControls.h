#pragma once
// What the cancel-subscription dialogs share: the translated texts, the controls they make the
// same way, the title strip with its dragging and the hub's grey mask, and the hand-over to the
// verification-code dialog.

#include "CUIPermissionItem.h"
#include "MemberText.h"

#include <QString>

class CInnerDialogBase;
class CWidgetTitle;
class QDialog;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace cancel_sub {

using member_text::Tr;
// The translated link text of the key in the dialog's linkColor.
QString LinkText(const QWidget *dialog, const char *key);

QLabel *MakeLabel(QWidget *parent, const char *name, const QString &text = QString());
// A button whose size the host's style sheet decides.
QPushButton *MakeButton(QWidget *parent, const char *name, const QString &text);
// 32 px high, at least minWidth wide.
QPushButton *MakeFixedButton(QWidget *parent, const char *name, const QString &text,
                             int minWidth = 0);

// The dialog's vertical layout (margins 0, spacing 0) with the title strip (at least 35 high)
// at its top; dragging by the strip and the hub's mask are on until Detach.
QVBoxLayout *AttachFrame(QDialog *dialog, CWidgetTitle **title);
void Detach(QDialog *dialog, CWidgetTitle *title);

// For dialogs whose form already has its title strip: fixed size, the language's direction,
// dragging by the strip, deletion on close and the hub's mask over the parent while shown.
void FinishDialog(CInnerDialogBase *dialog, CWidgetTitle *title);
// Asks the window hub for the verification-code dialog; the empty e-mail makes the member window
// use the account's own address.
void ShowCodeDialog(const CUIPermissionItem::STCancelSubscribeInfo &cancelInfo);

} // namespace cancel_sub
