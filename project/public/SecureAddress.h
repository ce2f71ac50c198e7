#pragma once
// The one check of every address that carries the member's token or a signed parameter: such an
// address leaves only over https to a named host, where a certificate vouches for the host.

#include "kxmember_export.h"

#include <QString>
#include <QUrl>

namespace secure_address {

KXMEMBER_EXPORT bool IsHttpsWithHost(const QUrl &url);
// Parsed as the browser and the transport parse it.
KXMEMBER_EXPORT bool IsHttpsWithHost(const QString &address);

// True when the address may be used; otherwise logs that what it is for was refused, with the
// address as Shown.
KXMEMBER_EXPORT bool Admit(const QString &address, const QString &what);

// The address without its query and fragment, as it may be logged or shown.
KXMEMBER_EXPORT QString Shown(const QString &address);

} // namespace secure_address
