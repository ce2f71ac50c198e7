#pragma once
// Fetches the reasons the cancellation questionnaire offers (interface 29); made by the handler,
// which hands the answer to ParseQuestionInfo.

#include "CConnectBaseRequest.h"

class KXMEMBER_EXPORT CGetQuestionRequest : public CConnectBaseRequest
{
public:
    CGetQuestionRequest(const QString &requestId, QObject *parent);

    // Stores the answer's reasons in the member cache; reports nothing.
    void ParseQuestionInfo(const QString &requestId, CConnectServer::ENInterfaceIndex index,
                           const QByteArray &reply);
};
