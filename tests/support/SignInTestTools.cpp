#include "SignInTestTools.h"

#include "CCacheMemberData.h"
#include "CFileScrambler.h"
#include "CHttpPostRequest.h"
#include "CMemberHandler.h"
#include "CPathConfig.h"
#include "LanguageManager.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

namespace SignInTestTools {

CCacheMemberData &Cache()
{
    return *CCacheMemberData::GetInstance();
}

void SetProductIdentity(const QString &computerId, const QString &brand)
{
    Cache().m_strProductID = "7";
    Cache().m_strComputerID = computerId;
    Cache().m_strBrand = brand;
    Cache().m_strProductName = "Studio";
}

CMemberHandler &Handler()
{
    return *CMemberHandler::GetInstance();
}

bool NoRequestInFlight()
{
    return Handler().findChildren<CHttpPostRequest *>().isEmpty();
}

QString LastAccount()
{
    QByteArray payload;
    // The file is stored scrambled, so it has to be restored before the JSON can be parsed.
    if (!CFileScrambler::ReadFile(CPathConfig::GetLastLoginEmailInfo(), payload))
        return QString();
    return QJsonDocument::fromJson(payload).object().value("lastLoginUser").toString();
}

QString Tr(const QString &key)
{
    return LanguageManager::GetInstance()->GetValue(key);
}

bool IsMarked(const QWidget *widget)
{
    // A property that was never set reads as false.
    return widget->property("error").toBool();
}

} // namespace SignInTestTools
