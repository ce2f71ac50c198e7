/*
 * Prepares the verification-code request wholly in its constructor: it names the interface, then
 * fills the base class's JSON body.
 */
#include "CSendEmailRequest.h"

#include "LanguageManager.h"

CSendEmailRequest::CSendEmailRequest(const QString &requestId, const QString &email, int type,
                                     QObject *parent)
    : CConnectBaseRequest(requestId, CConnectServer::SendCode, parent)
{
    SetInterface("/send-code", "Send verification code", QNetworkAccessManager::PostOperation);
    // The same address goes out under both keys.
    m_jsonBody.insert("send_email", email);
    m_jsonBody.insert("email", email);
    // The service takes the purpose as text.
    m_jsonBody.insert("type", QString::number(type));
    m_jsonBody.insert("lang", LanguageManager::GetInstance()->GetLanguageName());
}
