/*
 * Builds replies by value and reads recorded requests. Json and HttpError go through Raw, and
 * Delayed changes a copy, so calls can be chained.
 */
#include "LocalServiceRecords.h"

#include <QJsonDocument>

QByteArray STRecordedRequest::Header(const QByteArray &name) const
{
    return headers.value(name.toLower());
}

QJsonObject STRecordedRequest::JsonBody() const
{
    return QJsonDocument::fromJson(body).object();
}

STScriptedReply STScriptedReply::Json(int code, const QString &msg, const QJsonValue &data)
{
    QJsonObject envelope {{"code", code}, {"msg", msg}};
    // Inserting an undefined value removes the key, while the default, a null value, is sent as
    // null.
    envelope.insert("data", data);
    return Raw(200, QJsonDocument(envelope).toJson(QJsonDocument::Compact));
}

STScriptedReply STScriptedReply::HttpError(int httpStatus, const QString &msg)
{
    STScriptedReply reply = Json(httpStatus, msg);
    // Json sets status 200, so the status is replaced afterwards: 404 then stands in both places.
    reply.httpStatus = httpStatus;
    return reply;
}

STScriptedReply STScriptedReply::Raw(int httpStatus, const QByteArray &body)
{
    STScriptedReply reply;
    reply.httpStatus = httpStatus;
    reply.body = body;
    return reply;
}

STScriptedReply STScriptedReply::Withheld()
{
    STScriptedReply reply;
    reply.withheld = true;
    return reply;
}

STScriptedReply STScriptedReply::Delayed(int delayMs) const
{
    STScriptedReply reply = *this;
    reply.delayMs = delayMs;
    return reply;
}
