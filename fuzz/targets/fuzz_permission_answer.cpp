// The benefits answer over any bytes: its list is written into the member data file, which must
// then read back, the benefits unchanged by one more write.
#include "CConnectProtocol.h"
#include "CFuzzHost.h"
#include "CParseMemberInfo.h"
#include "ParseServiceAnswer.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CFuzzHost::Get();
    QJsonObject answer;
    if (KXProtocol::ReadAnswerDocument(CFuzzHost::Bytes(data, size), answer) == NoUsableAnswer)
        return 0;
    parsePermissionInfo(answer);
    STMemberInfo written;
    if (!CParseMemberInfo::ReadHasTokenInfo(written))
        abort();
    STMemberInfo again;
    if (!CParseMemberInfo::WirtePermissionInfo(written.permission)
        || !CParseMemberInfo::ReadHasTokenInfo(again) || again.permission != written.permission)
        abort();
    return 0;
}
