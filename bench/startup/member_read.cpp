// What bounds the start-up with a member on file: the three steps of its read, each timed cold in
// a process of its own. Prints "ready" with the milliseconds of the first credential store call,
// of reading and unscrambling the member data file (the first use of the key settings) and of
// reading the member from it (the streaming parse and the record).

#include "CCredentialStore.h"
#include "CFileScrambler.h"
#include "CParseMemberInfo.h"
#include "CPathConfig.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

template<typename Step> double TimedMs(Step step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    CPathConfig::InitWorkPath(QString());
    CParseMemberInfo::SetDataFilePath(CPathConfig::GetInfoPath(),
                                      CPathConfig::GetNonTokenInfoPath());
    const double storeMs
        = TimedMs([] { CCredentialStore::Get("KXMember bench probe", "start-up"); });
    const double fileMs = TimedMs([] {
        QByteArray payload;
        CFileScrambler::ReadFile(CPathConfig::GetInfoPath(), payload);
    });
    STMemberInfo member;
    const double readMs = TimedMs([&] { CParseMemberInfo::ReadMemberData(member); });
    std::printf("ready %.3f %.3f %.3f %d\n", storeMs, fileMs, readMs, member.permission.size());
    return 0;
}
