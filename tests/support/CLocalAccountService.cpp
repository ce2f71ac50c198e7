/*
 * Runs a listener on its own thread and answers its requests from what the test has scripted. Each
 * request reaches Answer on that thread, where it is recorded and matched against the queued
 * replies, the fixed replies and then the handler. The test's thread changes the scripts and reads
 * the record under the same mutex. The constructor returns only after the attempt to listen is
 * over.
 */
#include "CLocalAccountService.h"

#include "CServiceListener.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QTest>

#include <algorithm>

CLocalAccountService::CLocalAccountService()
    : CLocalAccountService(CTestCertificates::TrustedServerIdentity())
{ }

CLocalAccountService::CLocalAccountService(const STServerIdentity &identity, quint16 port)
    : m_listener(new CServiceListener(
        identity, [this](const STRecordedRequest &request) { return Answer(request); }))
{
    m_thread.setObjectName("LocalAccountService");
    // Moved before the thread starts, so that listen() below and the sockets it leads to run on
    // the service's thread.
    m_listener->moveToThread(&m_thread);
    // Deleted on its own thread as the thread ends, which closes every connection.
    QObject::connect(&m_thread, &QThread::finished, m_listener, &QObject::deleteLater);
    m_thread.start();
    // Blocks until listen() has been tried, so m_port is settled before anyone reads it. If
    // listening fails it stays 0 and IsListening() is false.
    QMetaObject::invokeMethod(
        m_listener,
        [this, port] {
            if (m_listener->listen(QHostAddress::LocalHost, port))
                m_port = m_listener->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

CLocalAccountService::~CLocalAccountService()
{
    m_thread.quit();
    // The listener calls Answer on this object, so the thread must have ended before the members
    // are destroyed.
    m_thread.wait();
}

QString CLocalAccountService::BaseUrl() const
{
    return QString("https://127.0.0.1:%1").arg(m_port);
}

void CLocalAccountService::SetReply(const QString &path, const STScriptedReply &reply)
{
    QMutexLocker locker(&m_mutex);
    m_replies.insert(path, reply);
}

void CLocalAccountService::QueueReply(const QString &path, const STScriptedReply &reply)
{
    QMutexLocker locker(&m_mutex);
    m_queuedReplies[path].enqueue(reply);
}

void CLocalAccountService::ClearReplies()
{
    QMutexLocker locker(&m_mutex);
    m_queuedReplies.clear();
    m_replies.clear();
}

void CLocalAccountService::SetHandler(const RequestHandler &handler)
{
    QMutexLocker locker(&m_mutex);
    m_handler = handler;
}

QList<STRecordedRequest> CLocalAccountService::Requests() const
{
    QMutexLocker locker(&m_mutex);
    return m_requests;
}

int CLocalAccountService::RequestsTo(const QString &path) const
{
    // Works on a copy: Requests() takes and releases the lock, so counting does not hold up the
    // service's thread.
    const QList<STRecordedRequest> requests = Requests();
    return int(std::count_if(requests.begin(), requests.end(),
                             [&path](const STRecordedRequest &r) { return r.path == path; }));
}

QJsonObject CLocalAccountService::LastBodyOf(const QString &path) const
{
    const QList<STRecordedRequest> requests = Requests();
    for (auto it = requests.crbegin(); it != requests.crend(); ++it) {
        if (it->path == path)
            return it->JsonBody();
    }
    return QJsonObject();
}

int CLocalAccountService::RequestCount() const
{
    QMutexLocker locker(&m_mutex);
    return m_requests.size();
}

bool CLocalAccountService::WaitForRequests(int count, int timeoutMs) const
{
    // The lock is taken anew for each check, which lets Answer append requests between them.
    return QTest::qWaitFor([this, count] { return RequestCount() >= count; }, timeoutMs);
}

void CLocalAccountService::ClearRequests()
{
    QMutexLocker locker(&m_mutex);
    m_requests.clear();
}

STScriptedReply CLocalAccountService::Answer(const STRecordedRequest &request)
{
    RequestHandler handler;
    {
        QMutexLocker locker(&m_mutex);
        // Recorded before a reply is chosen, so requests that end in a 404 or a withheld reply
        // count too.
        m_requests.append(request);
        const auto queued = m_queuedReplies.find(request.path);
        // A queue that has been used up stays in the hash, so it is also checked for being empty
        // before dequeue().
        if (queued != m_queuedReplies.end() && !queued->isEmpty())
            return queued->dequeue();
        if (m_replies.contains(request.path))
            return m_replies.value(request.path);
        // Copied under the lock, so SetHandler can replace m_handler while this call still runs
        // the old one.
        handler = m_handler;
    }
    // Called without the lock: a handler that calls back into the service cannot deadlock it.
    const std::optional<STScriptedReply> handled = handler ? handler(request) : std::nullopt;
    return handled.value_or(STScriptedReply::HttpError(404, "Not Found"));
}
