#include "CServiceConnection.h"

#include <QHash>
#include <QSslSocket>
#include <QTimer>

namespace {

const QHash<int, QByteArray> kReasonPhrases {
    {200, "OK"},          {400, "Bad Request"},         {401, "Unauthorized"},
    {403, "Forbidden"},   {404, "Not Found"},           {500, "Internal Server Error"},
    {502, "Bad Gateway"}, {503, "Service Unavailable"},
};

QByteArray HttpResponse(const STScriptedReply &reply, bool close)
{
    return "HTTP/1.1 " + QByteArray::number(reply.httpStatus) + ' '
        + kReasonPhrases.value(reply.httpStatus, "Status") + "\r\n"
        + "Content-Type: " + reply.contentType + "\r\n"
        + "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n"
        + "Connection: " + (close ? "close" : "keep-alive") + "\r\n\r\n" + reply.body;
}

} // namespace

CServiceConnection::CServiceConnection(qintptr descriptor, const STServerIdentity &identity,
                                       const ServiceResponder &responder, QObject *parent)
    : QObject(parent)
    , m_socket(new QSslSocket(this))
    , m_responder(responder)
{
    connect(m_socket, &QSslSocket::readyRead, this, &CServiceConnection::SlotReadyRead);
    connect(m_socket, &QSslSocket::disconnected, this, &QObject::deleteLater);
    connect(m_socket, &QSslSocket::errorOccurred, this, &QObject::deleteLater);
    if (!m_socket->setSocketDescriptor(descriptor)) {
        deleteLater();
        return;
    }
    m_socket->setLocalCertificateChain(QList<QSslCertificate> {identity.certificate}
                                       + identity.chain);
    m_socket->setPrivateKey(identity.privateKey);
    // Clients of the account service prove who they are by token, not by certificate.
    m_socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    m_socket->startServerEncryption();
}

void CServiceConnection::SlotReadyRead()
{
    m_reader.Append(m_socket->readAll());
    ServeNext();
}

void CServiceConnection::ServeNext()
{
    STRecordedRequest request;
    // IsServing() is tested first, so a request arriving behind a pending reply stays in the
    // reader instead of being taken and lost.
    while (IsServing() && m_reader.TakeRequest(request))
        Answer(request);
    // Complete requests ahead of the malformed input have been answered by now; the 400 then
    // closes the connection.
    if (IsServing() && m_reader.IsBroken())
        Send(STScriptedReply::HttpError(400, "Bad Request"), true);
}

bool CServiceConnection::IsServing() const
{
    return !m_waiting && m_socket->state() == QAbstractSocket::ConnectedState;
}

void CServiceConnection::Answer(const STRecordedRequest &request)
{
    const STScriptedReply reply = m_responder(request);
    const bool close = request.Header("Connection").toLower().contains("close");
    if (reply.withheld) {
        // Nothing resets m_waiting on this path, so the connection stays silent until it is
        // closed.
        m_waiting = true;
    } else if (reply.delayMs > 0) {
        m_waiting = true;
        // With this as the context object, the timer's call is dropped if the connection is
        // deleted first.
        QTimer::singleShot(reply.delayMs, Qt::PreciseTimer, this, [this, reply, close] {
            m_waiting = false;
            Send(reply, close);
            // Requests that came in during the delay are already buffered and may bring no further
            // readyRead, so serving resumes here.
            ServeNext();
        });
    } else {
        Send(reply, close);
    }
}

void CServiceConnection::Send(const STScriptedReply &reply, bool close)
{
    m_socket->write(HttpResponse(reply, close));
    // Pending data is still written before the socket closes. The state is no longer connected, so
    // ServeNext stops taking requests.
    if (close)
        m_socket->disconnectFromHost();
}
