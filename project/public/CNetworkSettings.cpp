/*
 * Turns the settings of the network probes into host names, an address and a time-out. Each value
 * is fetched through Setting, which opens the INI file anew; the host names pass on as read, while
 * the address and time-out are checked first.
 */
#include "CNetworkSettings.h"

#include "CPathConfig.h"

#include <QSettings>

namespace {

constexpr int kDefaultTimeoutMs = 10000;

QVariant Setting(const char *key, const QVariant &fallback)
{
    const QSettings settings(CPathConfig::GetAppPath() + "../Resources/Member/conf/network.ini",
                             QSettings::IniFormat);
    return settings.value(key, fallback);
}

} // namespace

QStringList CNetworkSettings::ReachabilityHosts()
{
    return {Setting("Reachability/FirstHost", "www.apple.com").toString(),
            Setting("Reachability/SecondHost", "www.microsoft.com").toString()};
}

QUrl CNetworkSettings::GeolocationUrl()
{
    QUrl url;
    url.setScheme("http");
    url.setAuthority(Setting("Geolocation/Host", "ip-api.com").toString(), QUrl::StrictMode);
    url.setPath("/json/");
    // "user@host" is a well-formed authority that strict parsing accepts, so user information
    // needs its own test.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return QUrl();
    return url;
}

int CNetworkSettings::GeolocationTimeoutMs()
{
    bool ok = false;
    const int timeout = Setting("Geolocation/TimeoutMs", kDefaultTimeoutMs).toInt(&ok);
    // Text that is no number, zero and negative values all give 10000 ms.
    return ok && timeout > 0 ? timeout : kDefaultTimeoutMs;
}
