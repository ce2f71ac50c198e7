#include "CPublicFunction.h"

#include "CHostResolver.h"
#include "CNetworkSettings.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <optional>

namespace {

// Runs on a worker: the application's end also ends the wait, since the application's exit
// waits for its workers and would otherwise wait for a lookup that can no longer finish.
QByteArray GetWithTimeout(const QUrl &url, int timeoutMs, bool &ok)
{
    ok = false;
    QCoreApplication *application = QCoreApplication::instance();
    if (application == nullptr || QCoreApplication::closingDown())
        return QByteArray();
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(url));
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(application, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec();
    if (!reply->isFinished())
        reply->abort();
    ok = reply->error() == QNetworkReply::NoError;
    return reply->readAll();
}

// The geolocation service's answer when its status is "success".
std::optional<QJsonObject> FetchGeolocation()
{
    const QUrl url = CNetworkSettings::GeolocationUrl();
    if (!url.isValid())
        return std::nullopt;
    bool ok = false;
    const QByteArray answer = GetWithTimeout(url, CNetworkSettings::GeolocationTimeoutMs(), ok);
    if (!ok)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    if (object.value("status").toString() != "success")
        return std::nullopt;
    return object;
}

} // namespace

bool IsNetworkAlive(const QString &strHostName)
{
    return !strHostName.isEmpty() && CHostResolver::Resolves(strHostName);
}

bool CPublicFunction::CheckNetworkIsValid()
{
    const QStringList hosts = CNetworkSettings::ReachabilityHosts();
    // The first host twice before its fallback: a working network answers after one look-up.
    for (const QString &host : {hosts.at(0), hosts.at(0), hosts.at(1), hosts.at(1)}) {
        if (IsNetworkAlive(host))
            return true;
    }
    return false;
}

QString CPublicFunction::GetLocalIP()
{
    const std::optional<QJsonObject> answer = FetchGeolocation();
    QHostAddress address;
    if (!answer || !address.setAddress(answer->value("query").toString()))
        return QString();
    return address.toString();
}

QString CPublicFunction::GetCountryByIP()
{
    const std::optional<QJsonObject> answer = FetchGeolocation();
    return answer ? answer->value("country").toString() : QString();
}
