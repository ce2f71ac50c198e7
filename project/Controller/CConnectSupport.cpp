/*
 * Holds the address and source site for the request objects, passes their answers on as a signal
 * and prepares passwords for sending.
 */
#include "CConnectSupport.h"

#include "CCacheMemberData.h"
#include "CMemberKeys.h"
#include "CPublicFunction.h"

CConnectSupport::CConnectSupport()
{
    qRegisterMetaType<ConnectResponseInfo>("ConnectResponseInfo");
}

void CConnectSupport::SetUrlInfo(const QByteArray &baseUrl, const QByteArray &sourceSite)
{
    m_strBaseUrl = baseUrl;
    m_strSourceSite = sourceSite;
}

// With the switch on, a salt "ab" turns "123" into "ab123". If the setting is missing, salted
// still holds the plain password, so the result must be checked before it is used.
bool CConnectSupport::SaltPassword(const QString &password, QString &salted)
{
    salted = password;
    if (!CCacheMemberData::GetInstance()->m_bPZBrand)
        return true;
    const std::optional<QByteArray> salt = CMemberKeys::Value(ENMemberKey::PasswordSalt);
    if (salt)
        salted.prepend(QString::fromUtf8(*salt));
    return salt.has_value();
}

QString CConnectSupport::ConvertPassword(const QString &password)
{
    // Stays null on the failing path, so the unsalted text is never returned.
    QString text;
    if (!SaltPassword(password, text))
        return QString();
    return CCacheMemberData::s_isOverseas ? CPublicFunction::encryptMd5(text)
                                          : CPublicFunction::encryptJson(text);
}

void CConnectSupport::EmitSignalRequestResult(const QString &requestId, int interfaceIndex,
                                              const ConnectResponseInfo &struResponse,
                                              QObject *object)
{
    emit signalRequestResult(requestId, interfaceIndex, struResponse, object);
}
