#include "CHttpPostRequest.h"

#include "CPathConfig.h"
#include "CPublicFunction.h"
#include "KXLog.h"
#include "KXMemberLogging.h"
#include "NetworkWorkers.h"

#include <QDateTime>
#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QMap>
#include <QMetaEnum>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <system_error>
#include <thread>

// What a worker shares with the transport object that started it. The object clears owner when
// it goes; the worker emits only while holding the mutex and seeing an owner. A stop takes the
// mutex too, so it either finds the reply published or leaves the flag for the worker to see.
struct STWorkerLink
{
    QMutex mutex;
    CHttpPostRequest *owner = nullptr;
    // The running reply, while a stop can still end it; cleared before the reply goes.
    QNetworkReply *reply = nullptr;
    // A stop that came before the worker published its reply.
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
// Far above any head photo or service answer (a member with hundreds of benefits answers in well
// under a megabyte); a larger reply is dropped before anything decodes or parses it.
constexpr qint64 kMaxReplyBytes = 8 * 1024 * 1024;

// Never destroyed: a detached worker may still end its request while the process exits.
QMap<QUrl, QJsonObject> &s_mapRequestInFlight = *new QMap<QUrl, QJsonObject>;
QMutex &s_mutexRequestInFlight = *new QMutex;
QMap<QString, QString> &s_mapRequestHeader = *new QMap<QString, QString>;

std::atomic<TransportStepHook> s_transportStepHook {nullptr};

void ReachStep(ENTransportStep step)
{
    if (const TransportStepHook hook = s_transportStepHook.load())
        hook(step);
}

using ENMethod = STServiceCall::ENMethod;

enum class ENReplyEnd
{
    Finished,
    TimedOut,
    Cancelled,
    // Aborted at the size cap: the request failed, as on a network error.
    TooLarge
};

// Addresses reach logs without their query (a GET's carries the token and the signature) and
// without user information.
QByteArray LogAddress(const QUrl &url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toUtf8();
}

// Qt's error text holds the whole address, so only the error's name and the bare address are
// logged.
QByteArray ReplyErrorText(const QNetworkReply &reply, ENReplyEnd end)
{
    const char *name = end == ENReplyEnd::TooLarge
        ? "ReplyTooLarge"
        : QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply.error());
    return (name ? QByteArray(name) : QByteArray::number(int(reply.error()))) + ' '
        + LogAddress(reply.url());
}

// The body of a reply that ended by itself; a reply above the cap gives none.
QByteArray ReplyBody(QNetworkReply &reply, ENReplyEnd end)
{
    return end == ENReplyEnd::Finished ? reply.readAll() : QByteArray();
}

QSslConfiguration SecureConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    return configuration;
}

// JSON numbers are doubles; a whole one within the 64-bit range goes out as its integer, which
// may exceed an int. Anything else that is not a text goes out as 0.
QString QueryValue(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    constexpr double kIntegerLimit = 9223372036854775808.0; // 2^63
    const double number = value.toDouble();
    const bool isWhole = std::trunc(number) == number && std::abs(number) < kIntegerLimit;
    return QString::number(isWhole ? qint64(number) : 0);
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

// Aborts the reply as soon as it announces or holds more than the cap, and marks it too large.
void CapReplySize(QNetworkReply *reply, bool &isTooLarge)
{
    const auto check = [reply, &isTooLarge] {
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced <= kMaxReplyBytes && reply->bytesAvailable() <= kMaxReplyBytes)
            return;
        isTooLarge = true;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, check);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, check);
}

// Runs the reply to its end in loop. Only the timer's own abort counts as a time-out: a stop
// gives the same error as the timer's abort, and a timer that fires after the reply ended
// aborts nothing.
ENReplyEnd RunReply(QEventLoop &loop, QNetworkReply *reply, int timeoutMs)
{
    bool isTimedOut = false;
    bool isTooLarge = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, [reply, &isTimedOut] {
        if (!reply->isRunning())
            return;
        isTimedOut = true;
        reply->abort();
    });
    CapReplySize(reply, isTooLarge);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec();
    if (isTimedOut)
        return ENReplyEnd::TimedOut;
    if (isTooLarge)
        return ENReplyEnd::TooLarge;
    return reply->error() == QNetworkReply::OperationCanceledError ? ENReplyEnd::Cancelled
                                                                   : ENReplyEnd::Finished;
}

// A stop from any thread: flagged while the worker has not published its reply, queued to the
// reply on the worker's thread once it has.
void RequestStop(STWorkerLink &link)
{
    ReachStep(ENTransportStep::StopArriving);
    QMutexLocker locker(&link.mutex);
    link.isStopRequested = true;
    if (link.reply)
        QMetaObject::invokeMethod(link.reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

// False when a stop came first or the object is gone: the reply is then not worth running.
bool PublishReply(STWorkerLink &link, QNetworkReply *reply)
{
    QMutexLocker locker(&link.mutex);
    ReachStep(ENTransportStep::ReplyLinking);
    if (!link.owner || link.isStopRequested)
        return false;
    link.reply = reply;
    return true;
}

void WithdrawReply(STWorkerLink &link)
{
    QMutexLocker locker(&link.mutex);
    link.reply = nullptr;
}

// Runs the reply of a worker to its end, within reach of the transport object's stops.
ENReplyEnd RunStoppableReply(STWorkerLink &link, QEventLoop &loop, QNetworkReply *reply,
                             int timeoutMs)
{
    if (!PublishReply(link, reply))
        reply->abort();
    const ENReplyEnd end = RunReply(loop, reply, timeoutMs);
    WithdrawReply(link);
    return end;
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
    case ENReplyEnd::TooLarge:
        emit owner->SignalRequestResult(data);
        break;
    }
}

void RunServiceWorker(const std::shared_ptr<STWorkerLink> &link, const STServiceCall &call)
{
    QEventLoop loop;
    QNetworkAccessManager manager;
    QNetworkReply *reply = Send(manager, call);
    const ENReplyEnd end = RunStoppableReply(*link, loop, reply, call.timeoutMs);
    RemoveFromFilter(call.filterUrl);
    if (end == ENReplyEnd::Finished || end == ENReplyEnd::TooLarge)
        KXLOG("async reply error:%s", ReplyErrorText(*reply, end).constData());
    DeliverOutcome(*link, end, ReplyBody(*reply, end));
}

QNetworkRequest ImageRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, true);
    request.setSslConfiguration(SecureConfiguration());
    return request;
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
    const ENReplyEnd end = RunStoppableReply(*link, loop, reply, kImageTimeoutMs);
    if (end == ENReplyEnd::TimedOut)
        qCDebug(kxmember) << "image get timed out" << reply->error() << LogAddress(url);
    DeliverOutcome(*link, end, ReplyBody(*reply, end));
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

void SetTransportStepHook(TransportStepHook hook)
{
    s_transportStepHook.store(hook);
}

CHttpPostRequest::CHttpPostRequest(QObject *parent)
    : QObject(parent)
    , m_link(std::make_shared<STWorkerLink>())
{
    m_link->owner = this;
    CheckHasRequestHeader();
    connect(
        this, &CHttpPostRequest::SignalStopRequest, this, [link = m_link] { RequestStop(*link); },
        Qt::DirectConnection);
}

CHttpPostRequest::~CHttpPostRequest()
{
    {
        QMutexLocker locker(&m_link->mutex);
        m_link->owner = nullptr;
    }
    // Nobody waits for the answer any more; free the worker instead of letting it run out.
    RequestStop(*m_link);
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
    KXLOG("sync reply error:%s", ReplyErrorText(*reply, end).constData());
    answer = ReplyBody(*reply, end);
    return true;
}

void CHttpPostRequest::StartAsync(const STServiceCall &call)
{
    if (IsHeldBack(call)) {
        QMetaObject::invokeMethod(this, &CHttpPostRequest::SignalRequestHeldBack,
                                  Qt::QueuedConnection);
        return;
    }
    if (!StartWorker([link = m_link, call] { RunServiceWorker(link, call); }))
        RemoveFromFilter(call.filterUrl);
}

bool CHttpPostRequest::StartWorker(std::function<void()> work)
{
    // Entered here, on the starting thread, so the application cannot go between the check and
    // the start; as it goes, its stop ends the reply like the owner's own stop.
    const quint64 worker = network_workers::Enter([link = m_link] { RequestStop(*link); });
    if (worker == 0) {
        KXLOG("worker thread not started: the application is going");
    } else {
        try {
            std::thread([work = std::move(work), worker] {
                work();
                network_workers::Leave(worker);
            }).detach();
            return true;
        } catch (const std::system_error &error) {
            network_workers::Leave(worker);
            KXLOG("worker thread not started:%s", error.what());
        }
    }
    // The owner still waits for one outcome: a request that never left reads as a failed one.
    QMetaObject::invokeMethod(
        this, [this] { emit SignalRequestResult(QByteArray()); }, Qt::QueuedConnection);
    return false;
}
