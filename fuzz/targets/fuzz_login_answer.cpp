// The sign-in and member-information answers over any bytes, through the client's own readers:
// a 200 writes the account and the profile, which must read back.
#include "CConnectServer.h"
#include "CFuzzHost.h"
#include "CParseMemberInfo.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CFuzzHost::Get();
    static CConnectServer *client = new CConnectServer();
    const QByteArray answer = CFuzzHost::Bytes(data, size);
    const int login = client->ParseLoginResult(answer, QString(), true);
    const int profile = client->ParseBaseInfoResult(answer);
    STMemberInfo read;
    if ((login == 200 || profile == 200) && !CParseMemberInfo::ReadHasTokenInfo(read))
        abort();
    return 0;
}
