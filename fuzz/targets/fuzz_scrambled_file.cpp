// The scrambled-file readers over any bytes, and the writer's promise that what it writes
// reads back unchanged.
#include "CFileScrambler.h"
#include "CFuzzHost.h"
#include "CPathConfig.h"
#include "CPublicFunction.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CFuzzHost::Get();
    const QByteArray input = CFuzzHost::Bytes(data, size);
    const QString path = CPathConfig::GetLastLoginEmailInfo();

    QByteArray fromBytes;
    // The result is not checked, because arbitrary bytes may well be refused; whatever lands in
    // fromBytes is the reference for both file readers below.
    CFileScrambler::Unscramble(input, fromBytes);
    QByteArray fromFile;
    if (!CFuzzHost::WriteFile(path, input) || !CFileScrambler::ReadFile(path, fromFile)
        || fromFile != fromBytes)
        abort();
    QByteArray lastLogin;
    // The file still holds the raw input here, so this second reader must agree with the first.
    if (!CPublicFunction::GetLastLoginUserInfo(path, lastLogin) || lastLogin != fromBytes)
        abort();

    // Now the input is the plain content: the writer replaces the file, and reading it must return
    // the same bytes.
    QByteArray roundTrip;
    if (!CPublicFunction::RecordLastLoginUserInfo(path, input)
        || !CPublicFunction::GetLastLoginUserInfo(path, roundTrip) || roundTrip != input)
        abort();
    return 0;
}
