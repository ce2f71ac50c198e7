/*
 * Builds the signed POST that cancels a subscription and prepares its answer for the caller.
 * ParseCancelSubscribeInfo has the shape of the callback that Request takes; it replaces the
 * generic reply handling, rewrites the offer's parameters through LinkParamsQuery and then reports
 * the result itself.
 */
#include "CCancelSubscribeRequest.h"

#include "CCacheMemberData.h"
#include "KXLog.h"
#include "LanguageManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <QUrl>

namespace {

// The parameters of the account centre's address, which the offer's parameters must not repeat.
const QStringList kAccountCentreParams {"origin", "pid", "custom", "language", "signal"};

} // namespace

CCancelSubscribeRequest::CCancelSubscribeRequest(const QString &requestId,
                                                 const STCancelSubInfo &info, QObject *parent)
    : CConnectBaseRequest(requestId, CConnectServer::Unsubscribe, parent)
{
    SetInterface("/unsubscribe", "Unsubscribe", QNetworkAccessManager::PostOperation);
    m_jsonBody.insert("code", info.code);
    // Left out of the body when empty, unlike the other fields.
    if (!info.code_type.isEmpty())
        m_jsonBody.insert("code_type", info.code_type);
    m_jsonBody.insert("type", info.type);
    m_jsonBody.insert("id", info.id);
    m_jsonBody.insert("lang", LanguageManager::GetInstance()->GetLanguageName());
    m_jsonBody.insert("token", CCacheMemberData::GetInstance()->m_stMemberInfo.token);
    QJsonArray reasonIds;
    for (const int id : info.reason_ids)
        reasonIds.append(id);
    m_jsonBody.insert("reason_ids", reasonIds);
    m_jsonBody.insert("other_text", info.other_text);
    // Has to follow the insertion of the token, because the signature is computed from it.
    SignBody();
}

void CCancelSubscribeRequest::ParseCancelSubscribeInfo(const QString &,
                                                       CConnectServer::ENInterfaceIndex,
                                                       const QByteArray &reply)
{
    ConnectResponseInfo info = ParseReply(reply);
    // The index operator adds an empty entry when the answer has none, so the reported data always
    // contains "link_params".
    std::string &linkParams = info.data["link_params"];
    linkParams = LinkParamsQuery(QString::fromStdString(linkParams)).toStdString();
    EmitResult(info);
    KXLOG("[request result] %s result %d.", m_strDescription.constData(), info.code);
}

QString CCancelSubscribeRequest::LinkParamsQuery(const QString &linkParams)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(linkParams.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return QString();
    const QJsonObject params = document.object();
    QByteArrayList items;
    // The object iterates in key order: {"b":"x y","a":"1","pid":"5"} gives "a=1&b=x%20y". A value
    // that is not a string is written as an empty one.
    for (auto param = params.begin(); param != params.end(); ++param) {
        if (kAccountCentreParams.contains(param.key()))
            continue;
        items << QUrl::toPercentEncoding(param.key()) + '='
                + QUrl::toPercentEncoding(param.value().toString());
    }
    // Percent-encoding leaves plain ASCII, so the Latin-1 conversion loses nothing.
    return QString::fromLatin1(items.join('&'));
}
