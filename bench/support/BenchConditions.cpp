/*
 * Finds out by trial whether the credential store works here, and words the answer as a line for
 * the report.
 */
#include "BenchConditions.h"

#include "CCredentialStore.h"

QString CredentialStoreCondition()
{
    const QString service = QStringLiteral("KXMember bench probe");
    const bool isAvailable = CCredentialStore::Set(service, "probe", "value");
    CCredentialStore::Remove(service, "probe");
    return isAvailable ? "credential store available: its share is in the figures"
                       : "credential store unavailable: secrets kept in memory";
}
