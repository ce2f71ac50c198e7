#pragma once
// Factories of the standard edits and labels: each makes a parentless widget, stores it in the
// argument and gives it the object name the host's style sheet selects on.

#include "kxmember_export.h"

class QLabel;
class QLineEdit;

namespace member_control {

KXMEMBER_EXPORT void CreateEdit(QLineEdit *&edit);
KXMEMBER_EXPORT void CreateHyperLinkLabel(QLabel *&label);
KXMEMBER_EXPORT void CreateSmallHyperLinkLabel(QLabel *&label);
KXMEMBER_EXPORT void CreateTitleLabel(QLabel *&label);
KXMEMBER_EXPORT void CreateTextLabel(QLabel *&label);
KXMEMBER_EXPORT void CreateTipLabel(QLabel *&label);

} // namespace member_control
