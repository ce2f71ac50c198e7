/*
 * Signs request bodies and reads answers in two ways. The generic parser flattens the string
 * members of "data" into a map, while the document reader hands back the whole object for
 * AnswerText and AnswerNumber. They differ on an object without a usable "code": the first leaves
 * the caller's preset, the second returns 0.
 */
#include "CConnectProtocol.h"

#include "CMemberKeys.h"
#include "CPublicFunction.h"

#include <QDateTime>
#include <QJsonDocument>

#include <rapidjson/document.h>

#include <cmath>
#include <limits>
#include <unordered_set>

void AddSourceSite(QJsonObject &body, const QString &sourceSite)
{
    body.insert("source_site", sourceSite);
    body.insert("operating_system", "mac");
    body.insert("operating_type", "app");
}

bool AddApiSign(QJsonObject &body)
{
    return KXProtocol::AddApiSignAt(body, qint32(QDateTime::currentSecsSinceEpoch()));
}

namespace KXProtocol {

bool AddApiSignAt(QJsonObject &body, qint32 secondsSinceEpoch)
{
    const std::optional<QByteArray> suffix = CMemberKeys::Value(ENMemberKey::SignSuffix);
    if (!suffix)
        return false;
    // A body without a token signs the empty text. With token "ab" and time 1000 the hashed text
    // is "ab1000" followed by the suffix, and the same 1000 is sent as "timestamp".
    const QString token = body.value("token").toString();
    const QString seconds = QString::number(secondsSinceEpoch);
    body.insert("timestamp", secondsSinceEpoch);
    body.insert("sign", CPublicFunction::encryptSha1(token + seconds + QString::fromUtf8(*suffix)));
    return true;
}

} // namespace KXProtocol

bool TJSONResponseMapParse(ResponseData &response, ResponseMap &data, const std::string &answer)
{
    rapidjson::Document document;
    // Iterative, so no nesting depth in an answer can exhaust the stack.
    document.Parse<rapidjson::kParseIterativeFlag>(answer.data(), answer.size());
    if (document.HasParseError())
        return false;
    if (!document.IsObject())
        return true;

    const auto code = document.FindMember("code");
    // Only a JSON integer counts; "200" as text leaves the preset code, and the data is then not
    // read.
    if (code != document.MemberEnd() && code->value.IsInt())
        response.code = code->value.GetInt();
    const auto msg = document.FindMember("msg");
    if (msg != document.MemberEnd() && msg->value.IsString())
        response.msg = msg->value.GetString();
    if (response.code != 200)
        return true;

    const auto members = document.FindMember("data");
    if (members == document.MemberEnd() || !members->value.IsObject())
        return true;
    std::unordered_set<std::string> seen;
    for (const auto &member : members->value.GetObject()) {
        const std::string name = member.name.GetString();
        // The first member of a name decides: in {"a":1,"a":"x"} the number marks the name as
        // seen, so the later text is skipped too.
        if (seen.insert(name).second && member.value.IsString())
            data.emplace(name, member.value.GetString());
    }
    return true;
}

namespace KXProtocol {

int ReadAnswerDocument(const QByteArray &answer, QJsonObject &object)
{
    const QJsonDocument document = QJsonDocument::fromJson(answer);
    if (!document.isObject())
        return NoUsableAnswer;
    object = document.object();
    const QJsonValue code = object.value("code");
    const double number = code.toDouble();
    // The range test comes before the cast, since converting a double outside int's range is
    // undefined. 200.0 gives 200; 200.5, 3000000000 and the text "200" all give 0.
    const bool integral = code.isDouble() && std::floor(number) == number
            && number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
    return integral ? int(number) : 0;
}

QString AnswerText(const QJsonObject &object, const QString &key)
{
    return object.value(key).toString();
}

int AnswerNumber(const QJsonObject &object, const QString &key)
{
    // A member sent as a JSON number reads as empty text and so gives 0; "12" gives 12 and "12a"
    // gives 0.
    return AnswerText(object, key).toInt();
}

} // namespace KXProtocol
