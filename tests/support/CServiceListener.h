#pragma once
// Accepts the connections of the local account service on the service's thread and gives each a
// CServiceConnection with the service's certificate. Owned by CLocalAccountService; owns the
// connections.

#include "CTestCertificates.h"
#include "LocalServiceRecords.h"

#include <QTcpServer>

class CServiceListener : public QTcpServer
{
    Q_OBJECT

public:
    CServiceListener(const STServerIdentity &identity, const ServiceResponder &responder);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    STServerIdentity m_identity;
    ServiceResponder m_responder;
};
