#include "SecureAddress.h"

#include "KXLog.h"

#include <algorithm>

namespace secure_address {

bool IsHttpsWithHost(const QUrl &url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

bool IsHttpsWithHost(const QString &address)
{
    return IsHttpsWithHost(QUrl(address, QUrl::TolerantMode));
}

bool Admit(const QString &address, const QString &what)
{
    if (IsHttpsWithHost(address))
        return true;
    KXLOG_TEXT(QString("%1 refused, not an https address: %2").arg(what, Shown(address)));
    return false;
}

QString Shown(const QString &address)
{
    const auto end = std::find_if(address.begin(), address.end(),
                                  [](QChar c) { return c == '?' || c == '#'; });
    return address.left(int(end - address.begin()));
}

} // namespace secure_address
