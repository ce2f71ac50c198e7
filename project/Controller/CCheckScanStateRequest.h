#pragma once
// Asks whether the sign-in QR code was scanned or has expired (interface 27); made by the
// handler.

#include "CConnectBaseRequest.h"

class KXMEMBER_EXPORT CCheckScanStateRequest : public CConnectBaseRequest
{
public:
    CCheckScanStateRequest(const QString &requestId, const QString &state, QObject *parent);
};
