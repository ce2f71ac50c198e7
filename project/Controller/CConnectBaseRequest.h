#pragma once
// Base of the request objects: one request of the account service that carries its own address,
// description, method, time-out and body, sends itself once and reports its one answer through
// CConnectSupport. Made by the handler as its child; released by the handler's callbacks.

#include "CConnectServer.h"
#include "STRequestRecords.h"
#include "kxmember_export.h"

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include <functional>

class CHttpPostRequest;

class KXMEMBER_EXPORT CConnectBaseRequest : public QObject
{
public:
    // Reads the raw answer in place of the generic parse; may be empty.
    using ParseCallback = std::function<void(
        const QString &requestId, CConnectServer::ENInterfaceIndex index, const QByteArray &reply)>;

    // Starts the body with "information_sources" and the request envelope.
    CConnectBaseRequest(const QString &requestId, CConnectServer::ENInterfaceIndex index,
                        QObject *parent);

    // Sends the request; call once. The answer, time-out (500) or cancel (501) arrives as
    // CConnectSupport::signalRequestResult, or the answer goes to callback when it is given.
    // A request the transport's duplicate filter keeps back has no outcome of its own: its
    // caller hears the answer of the equal one in flight, and this object releases itself at
    // once.
    virtual void Request(const ParseCallback &callback);

protected:
    // The subclass's address (the service's base address followed by path), description and
    // method.
    void SetInterface(const char *path, const char *description,
                      QNetworkAccessManager::Operation method);
    // Adds the signature as the last step of a signed body; without the signature setting the
    // request is not sent and answers 199.
    void SignBody();
    // Leaves the request unsent: it answers 199 as a request whose reply never came.
    void MarkUnsendable() { m_isSendable = false; }

    // The generic parse of a reply, read as text up to its first NUL byte.
    static ConnectResponseInfo ParseReply(const QByteArray &reply);
    // Reports the answer through CConnectSupport while emit result is set.
    void EmitResult(const ConnectResponseInfo &info);

    QString m_strRequestId;
    CConnectServer::ENInterfaceIndex m_eInterfaceIndex;
    QByteArray m_strUrl;
    QByteArray m_strDescription;
    int m_nMethod = QNetworkAccessManager::GetOperation;
    int m_nTimeoutMs = 20000;
    bool m_bEmitResult = true;
    QJsonObject m_jsonBody;

private:
    using ReplyHandler = std::function<void(const QByteArray &reply)>;

    // Connects the transport's three outcomes and its held-back signal; the reply's handler is
    // handed back.
    ReplyHandler ConnectOutcomes(CHttpPostRequest *transport, const ParseCallback &callback);
    void Send(CHttpPostRequest &transport) const;

    bool m_isSendable = true;
};
