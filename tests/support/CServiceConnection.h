#pragma once
// One TLS connection of the local account service: reads its requests and answers them in order,
// keeping the connection alive until the client or the service closes it. A child of the
// listener; owns its socket and releases itself when the socket closes.

#include "CHttpRequestReader.h"
#include "CTestCertificates.h"
#include "LocalServiceRecords.h"

#include <QObject>

class QSslSocket;

class CServiceConnection : public QObject
{
    Q_OBJECT

public:
    CServiceConnection(qintptr descriptor, const STServerIdentity &identity,
                       const ServiceResponder &responder, QObject *parent);

private slots:
    void SlotReadyRead();

private:
    void ServeNext();
    bool IsServing() const;
    void Answer(const STRecordedRequest &request);
    void Send(const STScriptedReply &reply, bool close);

    QSslSocket *m_socket;
    ServiceResponder m_responder;
    CHttpRequestReader m_reader;
    // A reply is delayed or withheld: later requests on this connection wait behind it, so the
    // replies keep the order of the requests.
    bool m_waiting = false;
};
