/*
 * Carries one account request from its body to its reported answer. A subclass constructor names
 * the interface, fills the body and, where it signs, does so last; Request then creates a
 * transport, connects its signals and starts it. A reply goes to the given callback or through
 * ParseReply to EmitResult, while time-out and cancel go straight to EmitResult.
 */
#include "CConnectBaseRequest.h"

#include "CCacheMemberData.h"
#include "CConnectSupport.h"
#include "CHttpPostRequest.h"
#include "KXLog.h"

#include <QTimer>
#include <QUrl>

// The product id is copied into the body here, so CCacheMemberData::InitData must have run before
// a request is made.
CConnectBaseRequest::CConnectBaseRequest(const QString &requestId,
                                         CConnectServer::ENInterfaceIndex index, QObject *parent)
    : QObject(parent)
    , m_strRequestId(requestId)
    , m_eInterfaceIndex(index)
    , m_jsonBody {{"information_sources", CCacheMemberData::GetInstance()->m_strProductID}}
{
    AddSourceSite(m_jsonBody, QString::fromUtf8(CConnectSupport::Instance()->GetSourceSite()));
}

void CConnectBaseRequest::Request(const ParseCallback &callback)
{
    KXLOG("[request start] %s.", m_strDescription.constData());
    auto *transport = new CHttpPostRequest(this);
    // Signal to signal: a stop announced by CConnectSupport is passed on to this transport.
    connect(CConnectSupport::Instance(), &CConnectSupport::signalStopRequest, transport,
            &CHttpPostRequest::SignalStopRequest);
    const ReplyHandler onReply = ConnectOutcomes(transport, callback);
    // The empty reply takes the normal road: it fails to parse, so the preset code 199 is what
    // gets reported. Tying the timer to this object drops the call if the object is deleted first.
    if (!m_isSendable) {
        // Answered later, as every outcome is, never inside this call.
        QTimer::singleShot(0, this, [onReply] { onReply(QByteArray()); });
        return;
    }
    Send(*transport);
}

CConnectBaseRequest::ReplyHandler
CConnectBaseRequest::ConnectOutcomes(CHttpPostRequest *transport, const ParseCallback &callback)
{
    // Time-out and cancel bypass the callback, which therefore hears only replies, including the
    // empty one of an unsent request.
    connect(transport, &CHttpPostRequest::SignalRequestTimeout, this, [this] {
        EmitResult({RequestTimedOut, {}, {}});
        KXLOG("[request timeouot] %s.", m_strDescription.constData());
    });
    connect(transport, &CHttpPostRequest::SignalRequestCancel, this, [this] {
        EmitResult({RequestCancelled, {}, {}});
        KXLOG("[request cancel] %s.", m_strDescription.constData());
    });
    // No outcome follows and nobody will release this object: the equal request in flight
    // answers its caller.
    connect(transport, &CHttpPostRequest::SignalRequestHeldBack, this, [this] {
        KXLOG("[request held back] %s.", m_strDescription.constData());
        deleteLater();
    });
    // The callback is captured by copy, because the reply arrives after Request has returned and
    // its reference argument may be gone.
    const ReplyHandler onReply = [this, callback](const QByteArray &reply) {
        if (callback) {
            callback(m_strRequestId, m_eInterfaceIndex, reply);
            return;
        }
        const ConnectResponseInfo info = ParseReply(reply);
        EmitResult(info);
        KXLOG("[request result] %s result %d.", m_strDescription.constData(), info.code);
    };
    connect(transport, &CHttpPostRequest::SignalRequestResult, this, onReply);
    return onReply;
}

void CConnectBaseRequest::Send(CHttpPostRequest &transport) const
{
    const QUrl url(QString::fromUtf8(m_strUrl), QUrl::TolerantMode);
    if (m_nMethod == QNetworkAccessManager::GetOperation)
        transport.StartGetRequestAsync(url, m_jsonBody, m_nTimeoutMs);
    else if (m_nMethod == QNetworkAccessManager::PostOperation)
        transport.StartRequestAsync(url, m_jsonBody, m_nTimeoutMs);
}

void CConnectBaseRequest::SetInterface(const char *path, const char *description,
                                       QNetworkAccessManager::Operation method)
{
    // The base address is read now, so a later change of it does not reach this object. The path
    // brings its own leading slash.
    m_strUrl = CConnectSupport::Instance()->GetBaseUrl() + path;
    m_strDescription = description;
    m_nMethod = method;
}

void CConnectBaseRequest::SignBody()
{
    // The signature reads "token" from the body, so a token inserted after this call would not be
    // covered.
    if (!AddApiSign(m_jsonBody))
        MarkUnsendable();
}

ConnectResponseInfo CConnectBaseRequest::ParseReply(const QByteArray &reply)
{
    ResponseData response;
    ConnectResponseInfo info;
    // The return value can be ignored: on a parse failure the response keeps its preset 199 and
    // the data stays empty.
    TJSONResponseMapParse(response, info.data, std::string(reply.constData()));
    info.code = response.code;
    info.msg = response.msg;
    return info;
}

void CConnectBaseRequest::EmitResult(const ConnectResponseInfo &info)
{
    if (m_bEmitResult)
        CConnectSupport::Instance()->EmitSignalRequestResult(m_strRequestId, m_eInterfaceIndex,
                                                             info, this);
}
