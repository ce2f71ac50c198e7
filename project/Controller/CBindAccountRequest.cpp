/*
 * Builds the JSON body of a POST request that binds an e-mail address or mobile number. All the
 * work happens in the constructor, which sets the interface, encodes the password and adds the
 * optional members that have a value.
 */
#include "CBindAccountRequest.h"

#include "CConnectSupport.h"

CBindAccountRequest::CBindAccountRequest(const QString &requestId, const QString &state,
                                         const QString &email, const QString &mobile,
                                         const QString &password, const QString &code,
                                         QObject *parent)
    : CConnectBaseRequest(requestId, CConnectServer::BindEmail, parent)
{
    SetInterface("/auth-bind-email", "Bind email/mobile", QNetworkAccessManager::PostOperation);
    m_jsonBody.insert("state", state);
    // An empty password skips the conversion, so an empty result for a given password can only
    // mean that the conversion failed.
    const QString passwordValue
        = password.isEmpty() ? QString() : CConnectSupport::ConvertPassword(password);
    // A password the service would not recognise must not be bound silently.
    if (!password.isEmpty() && passwordValue.isEmpty())
        MarkUnsendable();
    const std::pair<const char *, QString> optional[]
        = {{"email", email}, {"mobile", mobile}, {"password", passwordValue}, {"code", code}};
    // With only email and code given, the body holds state, email and code.
    for (const auto &member : optional) {
        if (!member.second.isEmpty())
            m_jsonBody.insert(member.first, member.second);
    }
}
