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

QString CConnectSupport::ConvertPassword(const QString &password)
{
    QString text = password;
    if (CCacheMemberData::GetInstance()->m_bPZBrand) {
        const std::optional<QByteArray> salt = CMemberKeys::Value(ENMemberKey::PasswordSalt);
        if (!salt)
            return QString();
        text.prepend(QString::fromUtf8(*salt));
    }
    return CCacheMemberData::s_isOverseas ? CPublicFunction::encryptMd5(text)
                                          : CPublicFunction::encryptJson(text);
}

void CConnectSupport::EmitSignalRequestResult(const QString &requestId, int interfaceIndex,
                                              const ConnectResponseInfo &struResponse,
                                              QObject *object)
{
    emit signalRequestResult(requestId, interfaceIndex, struResponse, object);
}
