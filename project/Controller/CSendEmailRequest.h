#pragma once
// Sends a verification code to an e-mail address (interface 8); made by the handler.

#include "CConnectBaseRequest.h"

class KXMEMBER_EXPORT CSendEmailRequest : public CConnectBaseRequest
{
public:
    CSendEmailRequest(const QString &requestId, const QString &email, int type, QObject *parent);
};
