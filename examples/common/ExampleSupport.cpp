/*
 * Small helpers for console hosts: extending the default TLS trust, wording a member state and
 * printing flushed lines.
 */
#include "ExampleSupport.h"

#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <cstdio>

namespace KXExample {

bool TrustCaFile(const QString &path)
{
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(path);
    if (certificates.isEmpty())
        return false;
    // This is a copy, so the addition takes effect only once it is set back as the default.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(certificates);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return true;
}

QString MemberStateInWords(int state)
{
    static const QHash<int, QString> words = {
        {0, "signed out"},
        {1, "signed in and confirmed by the service"},
        {2, "not confirmed, network unreachable"},
        {3, "not confirmed, network reachable"},
    };
    // A state outside the table gets empty words: 7 gives "member state 7 ()".
    return QString("member state %1 (%2)").arg(state).arg(words.value(state));
}

void PrintLine(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace KXExample
