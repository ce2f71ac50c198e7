#pragma once
// Checks a stored sign-in token with the account service (interface 16); made by the handler.

#include "CConnectBaseRequest.h"

class KXMEMBER_EXPORT CCheckLoginRequest : public CConnectBaseRequest
{
public:
    CCheckLoginRequest(const QString &requestId, const QString &token, QObject *parent);
};
