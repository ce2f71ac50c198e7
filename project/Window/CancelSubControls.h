#pragma once
// What the cancel-subscription dialogs share: the translated texts, the controls they make the
// same way, and the title strip with its dragging and the hub's grey mask.

#include <QString>

class CWidgetTitle;
class QDialog;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace cancel_sub {

QString Tr(const char *key);
// The translated link text of the key in the dialog's linkColor.
QString LinkText(const QWidget *dialog, const char *key);

QLabel *MakeLabel(QWidget *parent, const char *name, const QString &text = QString());
// 32 px high, at least minWidth wide.
QPushButton *MakeButton(QWidget *parent, const char *name, const QString &text, int minWidth = 0);

// The dialog's vertical layout (margins 0, spacing 0) with the title strip (at least 35 high)
// at its top; dragging by the strip and the hub's mask are on until Detach.
QVBoxLayout *AttachFrame(QDialog *dialog, CWidgetTitle **title);
void Detach(QDialog *dialog, CWidgetTitle *title);

} // namespace cancel_sub
