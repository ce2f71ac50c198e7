// The offers answer over any bytes: its offers go to the offers file, which must read them back.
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
    NonTokenCache offers;
    parseLicenseInfo(offers.license, answer);
    NonTokenCache read;
    if (!CParseMemberInfo::WirteNonTokenInfo(offers) || !CParseMemberInfo::ReadNonTokenInfo(read))
        abort();
    return 0;
}
