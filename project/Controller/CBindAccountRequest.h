#pragma once
// Binds an e-mail address or mobile number to a provider sign-in (interface 28); made by the
// handler.

#include "CConnectBaseRequest.h"

class KXMEMBER_EXPORT CBindAccountRequest : public CConnectBaseRequest
{
public:
    // Empty arguments other than state are left out of the body; the password goes encoded.
    CBindAccountRequest(const QString &requestId, const QString &state, const QString &email,
                        const QString &mobile, const QString &password, const QString &code,
                        QObject *parent);
};
