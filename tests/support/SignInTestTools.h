#pragma once
// Small look-ups the window tests share: the process-wide objects, the last signed-in account
// as the dialogs record it, translations and the fields' error mark.

#include <QString>

class CCacheMemberData;
class CMemberHandler;
class QWidget;

namespace SignInTestTools {

CCacheMemberData &Cache();
// The product identity the window tests run under: product "7", "Studio", of the brand, on the
// computer.
void SetProductIdentity(const QString &computerId, const QString &brand);
CMemberHandler &Handler();
// Whether no service request is on its way: every request keeps its transport, under the
// handler, from before it is sent until its outcome has been delivered or it was held back.
bool NoRequestInFlight();
// The account "lastemail.json" holds, empty when there is none or it cannot be read.
QString LastAccount();
QString Tr(const QString &key);
// Whether a field carries the "error" mark a failed check sets.
bool IsMarked(const QWidget *widget);

} // namespace SignInTestTools
