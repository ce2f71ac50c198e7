// The cancellation answer over any bytes, and the offer parameters it carries read on their own:
// none of the account centre's own parameters may come through.
#include "CCancelSubscribeRequest.h"
#include "CFuzzHost.h"

#include <QUrlQuery>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CFuzzHost::Get();
    const QByteArray bytes = CFuzzHost::Bytes(data, size);
    CCancelSubscribeRequest request("fuzz", STCancelSubInfo(), nullptr);
    request.ParseCancelSubscribeInfo("fuzz", CConnectServer::Unsubscribe, bytes);

    const QUrlQuery query(CCancelSubscribeRequest::LinkParamsQuery(QString::fromUtf8(bytes)));
    for (const char *own : {"origin", "pid", "custom", "language", "signal"}) {
        if (query.hasQueryItem(own))
            abort();
    }
    return 0;
}
