// Rewrites every member file in a loop, alternating two generations, until it is killed.
// Prints "ready" once each file has been written whole.

#include "CHostBundle.h"
#include "CParseMemberInfo.h"
#include "CPathConfig.h"
#include "CrashSafetyRecords.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    CHostBundle::Init();
    CParseMemberInfo::SetDataFilePath(CPathConfig::GetInfoPath(), CPathConfig::GetNonTokenInfoPath());
    for (int round = 0;; ++round) {
        const int generation = round % 2;
        const STMemberInfo member = GenerationMember(generation);
        CParseMemberInfo::WirteAccountInfo(member);
        CParseMemberInfo::WirteBaseInfo(member);
        CParseMemberInfo::WirtePermissionInfo(member.permission);
        CParseMemberInfo::WirteNonTokenInfo(GenerationOffers(generation));
        if (round == 1) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}
