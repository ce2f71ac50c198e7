// The member data file, "data.xml", read from any bytes, raw and scrambled. What was read must
// survive being written back.
#include "CFuzzHost.h"
#include "CParseMemberInfo.h"
#include "CPathConfig.h"

#include <cstdlib>

namespace {

void WriteBackAndCompare(const STMemberInfo &read)
{
    // The base data and the permissions are written by separate calls, and the single read below
    // must return both.
    if (!CParseMemberInfo::WirteBaseInfo(read)
        || !CParseMemberInfo::WirtePermissionInfo(read.permission))
        abort();
    STMemberInfo again;
    if (!CParseMemberInfo::ReadHasTokenInfo(again))
        abort();
    if (again.permission != read.permission || again.member_name != read.member_name
        || again.is_member_vip != read.is_member_vip || again.is_product_vip != read.is_product_vip
        || again.email != read.email || again.mobile != read.mobile || again.url != read.url)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CFuzzHost::Get();
    STMemberInfo read;
    const auto readFile = [&read] {
        // The lambda runs twice for one input, so it starts from an empty record; otherwise values
        // from the raw read could linger in the scrambled one.
        read = STMemberInfo();
        return CParseMemberInfo::ReadHasTokenInfo(read);
    };
    // True speaks for the scrambled read alone, so the record compared is the one from that second
    // pass.
    if (CFuzzHost::ReadRawAndScrambled(CPathConfig::GetInfoPath(), CFuzzHost::Bytes(data, size),
                                       readFile))
        WriteBackAndCompare(read);
    CFuzzHost::ReleaseDeferred();
    return 0;
}
