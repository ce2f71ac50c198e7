#pragma once
// Factories of the standard edits and labels: each Create…(widget *&) makes a parentless widget,
// stores it in the argument and gives it the object name the host's style sheet selects on.

#include "kxmember_export.h"

#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace member_control {

KXMEMBER_EXPORT void CreateEdit(QLineEdit *&edit);
KXMEMBER_EXPORT void CreateHyperLinkLabel(QLabel *&label);
KXMEMBER_EXPORT void CreateSmallHyperLinkLabel(QLabel *&label);
KXMEMBER_EXPORT void CreateTitleLabel(QLabel *&label);
KXMEMBER_EXPORT void CreateTextLabel(QLabel *&label);
KXMEMBER_EXPORT void CreateTipLabel(QLabel *&label);

// A label of a text that comes from the service: shown as it stands, never read as markup.
KXMEMBER_EXPORT QLabel *CreatePlainTextLabel(QWidget *parent, const char *name, const QString &text,
                                             Qt::Alignment alignment);

} // namespace member_control
