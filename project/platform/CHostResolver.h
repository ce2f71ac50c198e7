#pragma once
// Whether a host name resolves, through the platform's resolver; blocks the calling thread
// for as long as the resolver takes. A test can replace the resolver.

#include "kxmember_export.h"

#include <QString>

#include <functional>

class KXMEMBER_EXPORT CHostResolver
{
public:
    using Resolver = std::function<bool(const QString &hostName)>;

    static bool Resolves(const QString &hostName);

    // Replaces the resolver; an empty one restores the platform's.
    static void SetResolver(const Resolver &resolver);
};
