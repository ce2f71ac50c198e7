// The offers file, "non_token_data.json", read from any bytes, raw and scrambled. What was read
// must survive being written back.
#include "CFuzzHost.h"
#include "CParseMemberInfo.h"
#include "CPathConfig.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CFuzzHost::Get();
    NonTokenCache read;
    const auto readFile = [&read] {
        read = NonTokenCache();
        return CParseMemberInfo::ReadNonTokenInfo(read);
    };
    if (!CFuzzHost::ReadRawAndScrambled(CPathConfig::GetNonTokenInfoPath(),
                                        CFuzzHost::Bytes(data, size), readFile))
        return 0;
    NonTokenCache again;
    if (!CParseMemberInfo::WirteNonTokenInfo(read) || !CParseMemberInfo::ReadNonTokenInfo(again)
        || again != read)
        abort();
    return 0;
}
