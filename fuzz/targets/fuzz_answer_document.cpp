// The document road over any bytes: an answer that is no JSON object reads as 199.
#include "CConnectProtocol.h"
#include "CFuzzHost.h"

#include <QJsonDocument>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray answer = CFuzzHost::Bytes(data, size);
    QJsonObject object;
    const int code = KXProtocol::ReadAnswerDocument(answer, object);
    if (!QJsonDocument::fromJson(answer).isObject() && code != NoUsableAnswer)
        abort();
    KXProtocol::AnswerText(object, "msg");
    KXProtocol::AnswerNumber(object, "code");
    return 0;
}
