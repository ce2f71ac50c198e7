// The offers file, "non_token_data.json", read from any bytes: scrambled, as the library writes
// it, and raw, as a damaged file may hold them. What was read must survive being written back.
#include "CFileScrambler.h"
#include "CFuzzHost.h"
#include "CParseMemberInfo.h"
#include "CPathConfig.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CFuzzHost::Get();
    const QByteArray input = CFuzzHost::Bytes(data, size);
    const QString path = CPathConfig::GetNonTokenInfoPath();

    NonTokenCache raw;
    if (CFuzzHost::WriteFile(path, input))
        CParseMemberInfo::ReadNonTokenInfo(raw);

    NonTokenCache scrambled;
    if (!CFileScrambler::WriteFile(path, input) || !CParseMemberInfo::ReadNonTokenInfo(scrambled))
        return 0;
    NonTokenCache again;
    if (!CParseMemberInfo::WirteNonTokenInfo(scrambled) || !CParseMemberInfo::ReadNonTokenInfo(again)
        || again.license != scrambled.license)
        abort();
    return 0;
}
