/*
 * Builds a POST of the common envelope plus the state text, left unsigned, so it needs no
 * signature setting.
 */
#include "CCheckScanStateRequest.h"

CCheckScanStateRequest::CCheckScanStateRequest(const QString &requestId, const QString &state,
                                               QObject *parent)
    : CConnectBaseRequest(requestId, CConnectServer::CheckScanState, parent)
{
    SetInterface("/check-state", "Check scan state", QNetworkAccessManager::PostOperation);
    m_jsonBody.insert("state", state);
}
