// What bounds the start-up with a member on file: the three steps of its read, each timed cold in
// a process of its own. Prints "ready" with the milliseconds of the first credential store call,
// of reading and unscrambling the member data file (the first use of the key settings) and of
// reading the member from it (the streaming parse and the record).

#include "BenchSampling.h"
#include "CCredentialStore.h"
#include "CFileScrambler.h"
#include "CParseMemberInfo.h"
#include "CPathConfig.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    CPathConfig::InitWorkPath(QString());
    CParseMemberInfo::SetDataFilePath(CPathConfig::GetInfoPath(),
                                      CPathConfig::GetNonTokenInfoPath());
    const double storeMs
        = TimeMs([] { CCredentialStore::Get("KXMember bench probe", "start-up"); });
    const double fileMs = TimeMs([] {
        QByteArray payload;
        CFileScrambler::ReadFile(CPathConfig::GetInfoPath(), payload);
    });
    STMemberInfo member;
    const double readMs = TimeMs([&] { CParseMemberInfo::ReadMemberData(member); });
    std::printf("ready %.3f %.3f %.3f %d\n", storeMs, fileMs, readMs, member.permission.size());
    return 0;
}
