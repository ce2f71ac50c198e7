// The extra request headers read from any bytes as the host's "testEx.ini".
#include "CFuzzHost.h"
#include "CPublicFunction.h"

#include <QMap>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const CFuzzHost &host = CFuzzHost::Get();
    if (!host.WriteMemberFile("testEx.ini", CFuzzHost::Bytes(data, size)))
        return 0;
    QMap<QString, QString> headers;
    CPublicFunction::GetRequestHeader(host.AppPath(), headers);
    return 0;
}
