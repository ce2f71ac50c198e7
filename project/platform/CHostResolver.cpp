/*
 * Forwards each lookup to a process-wide resolver function, by default a blocking QHostInfo query
 * that counts as success when it reports no error. Results are not cached here.
 */
#include "CHostResolver.h"

#include <QHostInfo>

namespace {

bool SystemResolves(const QString &hostName)
{
    return QHostInfo::fromName(hostName).error() == QHostInfo::NoError;
}

CHostResolver::Resolver &CurrentResolver()
{
    static CHostResolver::Resolver resolver = SystemResolves;
    return resolver;
}

} // namespace

bool CHostResolver::Resolves(const QString &hostName)
{
    return CurrentResolver()(hostName);
}

void CHostResolver::SetResolver(const Resolver &resolver)
{
    CurrentResolver() = resolver ? resolver : Resolver(SystemResolves);
}
