#pragma once
// Where the two network probes go: the host names of the reachability test and the public
// IP-geolocation service, from "conf/network.ini" in the host's member resources, each with a
// built-in default. Read on every call; static, without state.

#include "kxmember_export.h"

#include <QStringList>
#include <QUrl>

class KXMEMBER_EXPORT CNetworkSettings
{
public:
    CNetworkSettings() = delete;

    // The first host and its fallback, in the order they are tried.
    static QStringList ReachabilityHosts();
    // The plain-HTTP "/json/" address of the geolocation service; invalid when the configured
    // host is not a host name with an optional port.
    static QUrl GeolocationUrl();
    // How long the geolocation answer may take before the lookup gives up.
    static int GeolocationTimeoutMs();
};
