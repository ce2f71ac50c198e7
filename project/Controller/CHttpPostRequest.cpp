#include "CHttpPostRequest.h"

#include "CPathConfig.h"
#include "CPublicFunction.h"
#include "KXLog.h"
#include "KXMemberLogging.h"

#include <QDateTime>
#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

#include <system_error>
#include <thread>

// What a worker shares with the transport object that started it. The object clears owner when
// it goes; the worker emits only while holding the mutex and seeing an owner.
struct STWorkerLink
{
    QMutex mutex;
    CHttpPostRequest *owner = nullptr;
    // A stop that came before the worker could connect to its reply.
    bool isStopRequested = false;
};

// One service request as the worker or the local loop sends it; built on the calling thread.
struct STServiceCall
{
    enum class ENMethod
    {
        Post,
        Get
    };

    ENMethod method;
    QUrl filterUrl;
    QJsonObject body;
    QNetworkRequest request;
    int timeoutMs;
};

namespace {

constexpr int kImageTimeoutMs = 10000;
// Far above any head photo; a larger reply is dropped before anything decodes it.
constexpr qint64 kMaxImageBytes = 8 * 1024 * 1024;

// Never destroyed: a detached worker may still end its request while the process exits.
QMap<QUrl, QJsonObject> &s_mapRequestInFlight = *new QMap<QUrl, QJsonObject>;
QMutex &s_mutexRequestInFlight = *new QMutex;
QMap<QString, QString> &s_mapRequestHeader = *new QMap<QString, QString>;

using ENMethod = STServiceCall::ENMethod;

enum class ENReplyEnd
{
    Finished,
    TimedOut,
    Cancelled
};

// Addresses reach logs without their query (a GET's carries the token and the signature) and
// without user information.
QByteArray LogAddress(const QUrl &url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toUtf8();
}

// Qt's error text holds the whole address, so only the code and the bare address are logged.
QByteArray ReplyErrorText(const QNetworkReply &reply)
{
    return QByteArray::number(int(reply.error())) + ' ' + LogAddress(reply.url());
}

QSslConfiguration SecureConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    return configuration;
}

QString QueryValue(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString::number(value.toInt());
}

// Query items in ascending key order. Each part is percent-encoded in full so that "+", "&",
// "=" and "%" in a text arrive as themselves.
QString QueryText(const QJsonObject &body)
{
    QByteArrayList items;
    for (auto member = body.begin(); member != body.end(); ++member)
        items << QUrl::toPercentEncoding(member.key()) + '='
                + QUrl::toPercentEncoding(QueryValue(member.value()));
    return items.isEmpty() ? QString() : QString::fromLatin1(items.join('&'));
}

STServiceCall ServiceCall(ENMethod method, const QUrl &url, const QJsonObject &body, int timeoutMs)
{
    QUrl address = url;
    if (method == ENMethod::Get)
        address.setQuery(QueryText(body), QUrl::TolerantMode);
    QNetworkRequest request(address);
    request.setSslConfiguration(SecureConfiguration());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (CheckHasRequestHeader()) {
        for (auto header = s_mapRequestHeader.cbegin(); header != s_mapRequestHeader.cend();
             ++header)
            request.setRawHeader(header.key().toUtf8(), header.value().toUtf8());
    }
    // A GET's query is part of the compared body, so the filter knows it by the bare address.
    const QUrl filterUrl = method == ENMethod::Get ? url.adjusted(QUrl::RemoveQuery) : url;
    return {method, filterUrl, body, request, timeoutMs};
}

QNetworkReply *Send(QNetworkAccessManager &manager, const STServiceCall &call)
{
    if (call.method == ENMethod::Get)
        return manager.get(call.request);
    return manager.post(call.request, QJsonDocument(call.body).toJson(QJsonDocument::Compact));
}

// Runs the filter; a request it keeps back is logged and not sent.
bool IsHeldBack(const STServiceCall &call)
{
    if (!CheckUrlInMap(call.filterUrl, call.body))
        return false;
    KXLOG("Filter same url.");
    return true;
}

void RemoveFromFilter(const QUrl &url)
{
    QMutexLocker locker(&s_mutexRequestInFlight);
    s_mapRequestInFlight.remove(url);
}

// Runs the reply to its end in loop. Only the timer's own abort counts as a time-out: a stop
// gives the same error as the timer's abort, and a timer that fires after the reply ended
// aborts nothing.
ENReplyEnd RunReply(QEventLoop &loop, QNetworkReply *reply, int timeoutMs)
{
    bool isTimedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, [reply, &isTimedOut] {
        if (!reply->isRunning())
            return;
        isTimedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec();
    if (isTimedOut)
        return ENReplyEnd::TimedOut;
    return reply->error() == QNetworkReply::OperationCanceledError ? ENReplyEnd::Cancelled
                                                                   : ENReplyEnd::Finished;
}

// Lets a stop of the transport object reach the reply through this worker's loop. A stop that
// came while the worker started, or an object that is gone, ends the reply at once.
void ConnectStop(STWorkerLink &link, QNetworkReply *reply)
{
    QMutexLocker locker(&link.mutex);
    if (link.owner && !link.isStopRequested) {
        QObject::connect(link.owner, &CHttpPostRequest::SignalStopRequest, reply,
                         &QNetworkReply::abort);
        return;
    }
    reply->abort();
}

void DeliverOutcome(STWorkerLink &link, ENReplyEnd end, const QByteArray &data)
{
    QMutexLocker locker(&link.mutex);
    CHttpPostRequest *owner = link.owner;
    if (!owner)
        return;
    switch (end) {
    case ENReplyEnd::TimedOut:
        emit owner->SignalRequestTimeout();
        break;
    case ENReplyEnd::Cancelled:
        emit owner->SignalRequestCancel();
        break;
    case ENReplyEnd::Finished:
        emit owner->SignalRequestResult(data);
        break;
    }
}

void RunServiceWorker(const std::shared_ptr<STWorkerLink> &link, const STServiceCall &call)
{
    QEventLoop loop;
    QNetworkAccessManager manager;
    QNetworkReply *reply = Send(manager, call);
    ConnectStop(*link, reply);
    const ENReplyEnd end = RunReply(loop, reply, call.timeoutMs);
    RemoveFromFilter(call.filterUrl);
    QByteArray data;
    if (end == ENReplyEnd::Finished) {
        KXLOG("async reply error:%s", ReplyErrorText(*reply).constData());
        data = reply->readAll();
    }
    DeliverOutcome(*link, end, data);
}

QNetworkRequest ImageRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, true);
    request.setSslConfiguration(SecureConfiguration());
    return request;
}

// Aborts the reply as soon as it announces or holds more than the cap, and marks it too large.
void CapReplySize(QNetworkReply *reply, bool &isTooLarge)
{
    const auto check = [reply, &isTooLarge] {
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced <= kMaxImageBytes && reply->bytesAvailable() <= kMaxImageBytes)
            return;
        isTooLarge = true;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, check);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, check);
}

void RunImageWorker(const std::shared_ptr<STWorkerLink> &link, const QUrl &url)
{
    qCDebug(kxmember) << "image get" << LogAddress(url) << QDateTime::currentDateTime();
    if (url.scheme() != QLatin1String("https")) {
        DeliverOutcome(*link, ENReplyEnd::Finished, QByteArray());
        return;
    }
    QEventLoop loop;
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(ImageRequest(url));
    bool isTooLarge = false;
    CapReplySize(reply, isTooLarge);
    ConnectStop(*link, reply);
    const ENReplyEnd end = RunReply(loop, reply, kImageTimeoutMs);
    if (end == ENReplyEnd::TimedOut)
        qCDebug(kxmember) << "image get timed out" << reply->error() << LogAddress(url);
    const QByteArray data = end == ENReplyEnd::Finished ? reply->readAll() : QByteArray();
    // The cap's abort is no stop: the fetch failed, as on a network error.
    DeliverOutcome(*link, isTooLarge ? ENReplyEnd::Finished : end, data);
}

} // namespace

bool CheckUrlInMap(const QUrl &url, const QJsonObject &body)
{
    {
        QMutexLocker locker(&s_mutexRequestInFlight);
        const auto entry = s_mapRequestInFlight.constFind(url);
        if (entry == s_mapRequestInFlight.cend()) {
            s_mapRequestInFlight.insert(url, body);
            return false;
        }
        if (entry.value() != body)
            return false;
    }
    KXLOG("chkurl is same:%s", LogAddress(url).constData());
    return true;
}

bool CheckHasRequestHeader()
{
    static const bool s_hasRequestHeader
        = CPublicFunction::GetRequestHeader(CPathConfig::GetAppPath(), s_mapRequestHeader);
    return s_hasRequestHeader;
}

CHttpPostRequest::CHttpPostRequest(QObject *parent)
    : QObject(parent)
    , m_link(std::make_shared<STWorkerLink>())
{
    m_link->owner = this;
    CheckHasRequestHeader();
    connect(
        this, &CHttpPostRequest::SignalStopRequest, this,
        [link = m_link] {
            QMutexLocker locker(&link->mutex);
            link->isStopRequested = true;
        },
        Qt::DirectConnection);
}

CHttpPostRequest::~CHttpPostRequest()
{
    {
        QMutexLocker locker(&m_link->mutex);
        m_link->owner = nullptr;
    }
    // Nobody waits for the answer any more; free the worker instead of letting it run out.
    emit SignalStopRequest();
}

bool CHttpPostRequest::StartRequestSync(const QUrl &url, const QJsonObject &body,
                                        QByteArray &answer, const int &timeoutMs)
{
    return StartSync(ServiceCall(ENMethod::Post, url, body, timeoutMs), answer);
}

bool CHttpPostRequest::StartGetRequestSync(const QUrl &url, const QJsonObject &body,
                                           QByteArray &answer, const int &timeoutMs)
{
    return StartSync(ServiceCall(ENMethod::Get, url, body, timeoutMs), answer);
}

void CHttpPostRequest::StartRequestAsync(const QUrl &url, const QJsonObject &body,
                                         const int &timeoutMs)
{
    StartAsync(ServiceCall(ENMethod::Post, url, body, timeoutMs));
}

void CHttpPostRequest::StartGetRequestAsync(const QUrl &url, const QJsonObject &body,
                                            const int &timeoutMs)
{
    StartAsync(ServiceCall(ENMethod::Get, url, body, timeoutMs));
}

void CHttpPostRequest::NetImgGetAsync(const QString &url, int)
{
    StartWorker([link = m_link, address = QUrl(url, QUrl::TolerantMode)] {
        RunImageWorker(link, address);
    });
}

void CHttpPostRequest::StopRequest()
{
    emit SignalStopRequest();
}

bool CHttpPostRequest::StartSync(const STServiceCall &call, QByteArray &answer)
{
    if (IsHeldBack(call))
        return false;
    QEventLoop loop;
    QNetworkAccessManager manager;
    QNetworkReply *reply = Send(manager, call);
    const ENReplyEnd end = RunReply(loop, reply, call.timeoutMs);
    RemoveFromFilter(call.filterUrl);
    if (end == ENReplyEnd::TimedOut)
        return false;
    KXLOG("sync reply error:%s", ReplyErrorText(*reply).constData());
    answer = reply->readAll();
    return true;
}

void CHttpPostRequest::StartAsync(const STServiceCall &call)
{
    if (IsHeldBack(call))
        return;
    if (!StartWorker([link = m_link, call] { RunServiceWorker(link, call); }))
        RemoveFromFilter(call.filterUrl);
}

bool CHttpPostRequest::StartWorker(std::function<void()> work)
{
    try {
        std::thread(std::move(work)).detach();
        return true;
    } catch (const std::system_error &error) {
        KXLOG("worker thread not started:%s", error.what());
    }
    // The owner still waits for one outcome: a request that never left reads as a failed one.
    QMetaObject::invokeMethod(
        this, [this] { emit SignalRequestResult(QByteArray()); }, Qt::QueuedConnection);
    return false;
}
