#include "CPublicFunction.h"

#include "CHostResolver.h"
#include "CNetworkSettings.h"
#include "NetworkWorkers.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <optional>

namespace {

// Runs on a worker, within the application's life: as the application goes, the wait ends and
// the application waits for the lookup to leave.
QByteArray GetWithTimeout(const QUrl &url, int timeoutMs, bool &ok)
{
    ok = false;
    QEventLoop loop;
    const quint64 worker = network_workers::Enter(
        [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
    if (worker == 0)
        return QByteArray();
    QByteArray answer;
    {
        QNetworkAccessManager manager;
        QNetworkReply *reply = manager.get(QNetworkRequest(url));
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(timeoutMs);
        if (!reply->isFinished())
            loop.exec();
        if (!reply->isFinished())
            reply->abort();
        ok = reply->error() == QNetworkReply::NoError;
        answer = reply->readAll();
    }
    network_workers::Leave(worker);
    return answer;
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
