// The server type read from any bytes as the host's "temp.dat".
#include "CFuzzHost.h"
#include "CPublicFunction.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const CFuzzHost &host = CFuzzHost::Get();
    if (host.WriteMemberFile("temp.dat", CFuzzHost::Bytes(data, size)))
        CPublicFunction::GetServerType(host.AppPath());
    return 0;
}
