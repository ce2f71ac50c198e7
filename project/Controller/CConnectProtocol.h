#pragma once
// The account service's wire rules shared by the service client and the request objects:
// the request envelope, the signature and the two ways of reading an answer.

#include "kxmember_export.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <string>
#include <unordered_map>

// Local result codes added to the service's own.
enum ENLocalResultCode { NoUsableAnswer = 199, RequestTimedOut = 500, RequestCancelled = 501 };

// Target of the generic parser; callers preset code to 199.
struct ResponseData
{
    int code = NoUsableAnswer;
    std::string msg;
};

using ResponseMap = std::unordered_map<std::string, std::string>;

// Inserts "source_site", "operating_system" and "operating_type".
KXMEMBER_EXPORT void AddSourceSite(QJsonObject &body, const QString &sourceSite);

// Inserts "timestamp" and "sign" for the current time; false (body unchanged) when the
// signature suffix is not configured, so the request must not be sent.
KXMEMBER_EXPORT bool AddApiSign(QJsonObject &body);

// The generic answer road: false when the answer is not JSON (nothing changed).
KXMEMBER_EXPORT bool TJSONResponseMapParse(ResponseData &response, ResponseMap &data,
                                           const std::string &answer);

// Helpers of the client and the request objects beside the wire functions above.
namespace KXProtocol {

// AddApiSign at a given time, so a signature can be checked against a fixed one.
KXMEMBER_EXPORT bool AddApiSignAt(QJsonObject &body, qint32 secondsSinceEpoch);

// The document road: 199 when the answer is no JSON object, else its integral "code" or 0.
// The parsed object is handed back for the caller to read.
KXMEMBER_EXPORT int ReadAnswerDocument(const QByteArray &answer, QJsonObject &object);

// A member of an answer object read as text: the empty text when missing or not a string.
KXMEMBER_EXPORT QString AnswerText(const QJsonObject &object, const QString &key);
// A member sent as decimal text, converted: 0 when empty or not a number.
KXMEMBER_EXPORT int AnswerNumber(const QJsonObject &object, const QString &key);

} // namespace KXProtocol
