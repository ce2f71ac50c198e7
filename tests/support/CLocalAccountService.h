#pragma once
// The local HTTPS account service the tests talk to: listens on 127.0.0.1 on a port the system
// picks, answers with scripted replies per path and records every request. Its sockets live on a
// thread of its own, so a client blocking the test's thread cannot stall it. Owned by the test;
// every public method may be called from any thread.

#include "CTestCertificates.h"
#include "LocalServiceRecords.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QQueue>
#include <QString>
#include <QThread>

class CServiceListener;

class CLocalAccountService
{
public:
    // A service with a certificate for 127.0.0.1 from the CA the process trusts.
    CLocalAccountService();
    // A service that presents the identity given (an untrusted one, one for another host), on
    // the port given or, with 0, on one the system picks.
    explicit CLocalAccountService(const STServerIdentity &identity, quint16 port = 0);
    // Stops the thread; connections still open, held ones included, are closed.
    ~CLocalAccountService();

    CLocalAccountService(const CLocalAccountService &) = delete;
    CLocalAccountService &operator=(const CLocalAccountService &) = delete;

    bool IsListening() const { return m_port != 0; }
    quint16 Port() const { return m_port; }
    // "https://127.0.0.1:<port>", without a trailing "/".
    QString BaseUrl() const;

    // A reply for every request to path that no queued reply takes.
    void SetReply(const QString &path, const STScriptedReply &reply);
    // A reply for one request to path; queued replies are taken in order, before SetReply's.
    void QueueReply(const QString &path, const STScriptedReply &reply);
    // Forgets the replies of SetReply and QueueReply.
    void ClearReplies();
    // Answers the requests that no scripted reply covers; an empty handler removes it. What neither
    // answers gets HTTP 404 with {"code":404,"msg":"Not Found","data":null}.
    void SetHandler(const RequestHandler &handler);

    // The requests in the order they arrived.
    QList<STRecordedRequest> Requests() const;
    int RequestCount() const;
    int RequestsTo(const QString &path) const;
    // The JSON body of the last request to path; empty when there was none.
    QJsonObject LastBodyOf(const QString &path) const;
    // Waits, while the calling thread's events are processed, until at least count requests
    // have arrived; false when the time ran out first.
    bool WaitForRequests(int count, int timeoutMs = 10000) const;
    void ClearRequests();

private:
    // Runs on the service's thread for every request that arrives.
    STScriptedReply Answer(const STRecordedRequest &request);

    mutable QMutex m_mutex;
    QHash<QString, QQueue<STScriptedReply>> m_queuedReplies;
    QHash<QString, STScriptedReply> m_replies;
    RequestHandler m_handler;
    QList<STRecordedRequest> m_requests;

    QThread m_thread;
    CServiceListener *m_listener;
    quint16 m_port = 0;
};
