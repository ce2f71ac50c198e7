#pragma once
// What the local account service records of a request and what it answers with; the test
// scripts replies and reads requests through CLocalAccountService.

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <optional>

// One request as it reached the service.
struct STRecordedRequest
{
    QByteArray method; // "GET", "POST", ...
    QString path; // decoded, without the query
    QUrlQuery query; // the query items of the request line
    QMap<QByteArray, QByteArray> headers; // names in lower case, repeated headers joined by ", "
    QByteArray body;

    // The header's value, the name in any case; empty when the request had none.
    QByteArray Header(const QByteArray &name) const;
    // The body read as a JSON object; empty when it is not one.
    QJsonObject JsonBody() const;
};

// One reply of the service. A withheld reply is never sent: its connection stays open, unanswered,
// until the client gives up or the service stops.
struct STScriptedReply
{
    int httpStatus = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    int delayMs = 0;
    bool withheld = false;

    // The service's answer envelope {"code":code,"msg":msg,"data":data} with HTTP status 200;
    // an undefined data leaves "data" out.
    static STScriptedReply Json(int code, const QString &msg = QString(),
                                const QJsonValue &data = QJsonValue());
    // The envelope with the HTTP status as its code too, and "data" null.
    static STScriptedReply HttpError(int httpStatus, const QString &msg);
    static STScriptedReply Raw(int httpStatus, const QByteArray &body);
    static STScriptedReply Withheld();
    // The same reply, sent delayMs after the request arrived.
    STScriptedReply Delayed(int delayMs) const;
};

// Answers requests that no scripted reply covers; std::nullopt leaves the request to the
// unknown-path reply. Runs on the service's thread.
using RequestHandler = std::function<std::optional<STScriptedReply>(const STRecordedRequest &)>;

// What a connection of the service asks for the reply to each request it reads.
using ServiceResponder = std::function<STScriptedReply(const STRecordedRequest &)>;
