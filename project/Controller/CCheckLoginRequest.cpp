/*
 * Builds a GET that carries the token to be checked, inserted before signing because the signature
 * covers it.
 */
#include "CCheckLoginRequest.h"

CCheckLoginRequest::CCheckLoginRequest(const QString &requestId, const QString &token,
                                       QObject *parent)
    : CConnectBaseRequest(requestId, CConnectServer::CheckLogin, parent)
{
    SetInterface("/check-login", "Check login", QNetworkAccessManager::GetOperation);
    m_jsonBody.insert("token", token);
    SignBody();
}
