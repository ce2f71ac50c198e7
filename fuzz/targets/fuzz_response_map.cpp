// The generic answer road over any bytes: only a 200 answer hands back "data" members.
#include "CConnectProtocol.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ResponseData response;
    ResponseMap members;
    const bool parsed = TJSONResponseMapParse(
        response, members, std::string(reinterpret_cast<const char *>(data), size));
    if (!members.empty() && (!parsed || response.code != 200))
        abort();
    return 0;
}
