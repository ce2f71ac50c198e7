#pragma once
// Cancels the automatic subscription of a benefit (interface 9); made by the handler, which
// hands the answer to ParseCancelSubscribeInfo.

#include "CConnectBaseRequest.h"

class KXMEMBER_EXPORT CCancelSubscribeRequest : public CConnectBaseRequest
{
public:
    CCancelSubscribeRequest(const QString &requestId, const STCancelSubInfo &info, QObject *parent);

    // Parses the answer, turns its "link_params" into query text and reports it.
    void ParseCancelSubscribeInfo(const QString &requestId, CConnectServer::ENInterfaceIndex index,
                                  const QByteArray &reply);

    // The query text of the offer's parameters (the text of a JSON object), which the account
    // centre's address gets appended: names and values percent-encoded in full, and the names
    // that address sets itself left out, so the service's text can neither add nor override
    // a parameter of an address that carries the member's token. Text that is no JSON object
    // gives the empty text.
    static QString LinkParamsQuery(const QString &linkParams);
};
