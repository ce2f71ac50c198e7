/*
 * Builds the signed GET for the cancellation reasons and later puts the answered list into the
 * member cache.
 */
#include "CGetQuestionRequest.h"

#include "CCacheMemberData.h"
#include "KXLog.h"
#include "LanguageManager.h"

#include <QJsonArray>

CGetQuestionRequest::CGetQuestionRequest(const QString &requestId, QObject *parent)
    : CConnectBaseRequest(requestId, CConnectServer::CancelSubQuestion, parent)
{
    SetInterface("/unsubscribe-reason", "Get Question For CancelSub",
                 QNetworkAccessManager::GetOperation);
    // The fields go in before SignBody, so that the signature is made with them present.
    m_jsonBody.insert("token", CCacheMemberData::GetInstance()->m_stMemberInfo.token);
    m_jsonBody.insert("lang", LanguageManager::GetInstance()->GetLanguageName());
    SignBody();
}

void CGetQuestionRequest::ParseQuestionInfo(const QString &, CConnectServer::ENInterfaceIndex,
                                            const QByteArray &reply)
{
    QJsonObject answer;
    const int code = KXProtocol::ReadAnswerDocument(reply, answer);
    // Without a usable answer the cached reasons stay. Otherwise they are replaced as a whole, so
    // an answer without a "data" array stores an empty list.
    if (code != NoUsableAnswer) {
        QVector<STReasonInfo> reasons;
        const QJsonArray data = answer.value("data").toArray();
        for (const QJsonValue &element : data) {
            const QJsonObject reason = element.toObject();
            // An element that is not an object is not skipped; it is read as an empty one.
            reasons.append({KXProtocol::AnswerText(reason, "reason"), KXProtocol::AnswerNumber(reason, "id")});
        }
        // Whatever the code: the service sends the list it wants shown.
        CCacheMemberData::GetInstance()->SetQuestionInfo(reasons);
    }
    KXLOG("[request result] %s result %d.", m_strDescription.constData(), code);
}
