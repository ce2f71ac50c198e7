#include "CPublicFunction.h"

#include "CHostResolver.h"
#include "CNetworkSettings.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTimer>
#include <QWaitCondition>

#include <mutex>
#include <optional>

namespace {

// The lookups waiting on workers. As the application object goes they are ended and awaited, while
// it still exists: a lookup that outlives it can no longer run its loop, and the thread pool's
// wait at exit then hangs on it. Never destroyed: a worker may still read it at exit.
struct STLookups
{
    QMutex mutex;
    QWaitCondition ended;
    QSet<QEventLoop *> loops;
    bool closing = false;
};

STLookups &Lookups()
{
    static STLookups *lookups = new STLookups;
    return *lookups;
}

void EndLookups()
{
    STLookups &lookups = Lookups();
    QMutexLocker locker(&lookups.mutex);
    lookups.closing = true;
    for (QEventLoop *loop : qAsConst(lookups.loops))
        QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
    while (!lookups.loops.isEmpty())
        lookups.ended.wait(&lookups.mutex);
}

// Registers the loop unless the application is going; the first lookup, made while the
// application exists, arranges the end of them all.
bool BeginLookup(QEventLoop *loop)
{
    static std::once_flag routine;
    STLookups &lookups = Lookups();
    QMutexLocker locker(&lookups.mutex);
    if (lookups.closing || QCoreApplication::instance() == nullptr)
        return false;
    std::call_once(routine, [] { qAddPostRoutine(EndLookups); });
    lookups.loops.insert(loop);
    return true;
}

void EndLookup(QEventLoop *loop)
{
    STLookups &lookups = Lookups();
    QMutexLocker locker(&lookups.mutex);
    lookups.loops.remove(loop);
    lookups.ended.wakeAll();
}

// Runs on a worker, within the application's life (see STLookups).
QByteArray GetWithTimeout(const QUrl &url, int timeoutMs, bool &ok)
{
    ok = false;
    QEventLoop loop;
    if (!BeginLookup(&loop))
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
    EndLookup(&loop);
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
