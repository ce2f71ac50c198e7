#pragma once
// What the example hosts share: trusting the local account service's test CA, the member state
// in words and their line-by-line output.

#include <QString>

namespace KXExample {

// Demo only: also trusts the CA certificates (PEM) in the file, on top of the system's CAs;
// verification itself stays on. False when the file holds no certificate. A real host keeps the
// system's trust as it is.
bool TrustCaFile(const QString &path);

// "member state 1 (signed in and confirmed by the service)".
QString MemberStateInWords(int state);

// One line on standard output, flushed at once, so a reader of a pipe sees it when it happens.
void PrintLine(const QString &line);

} // namespace KXExample
