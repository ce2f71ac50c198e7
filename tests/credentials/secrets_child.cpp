// Works the secrets in a process of its own and prints what it saw of them, never their values
// ("match", "other" or "empty"). A fresh process shows what outlives the one that wrote, and a
// test can give it a bus that is absent or silent.
//   store <service> <key>              set, get, remove, get KX_CHILD_SECRET in the store
//   write <data file> <offers file>    write the account (secrets KX_CHILD_PSW, KX_CHILD_TOKEN),
//                                      profile and benefits, then read back
//   read <data file> <offers file>     read back only
//   rewrite <data file> <offers file>  read, then write back the account with the profile, the
//                                      profile and the benefits, as the service's answers do

#include "CCredentialStore.h"
#include "CHostBundle.h"
#include "CParseMemberInfo.h"
#include "KXLog.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

QString Seen(const QString &read, const QString &expected)
{
    if (read.isEmpty())
        return "empty";
    return read == expected ? "match" : "other";
}

void WorkTheStore(const QString &service, const QString &key, QTextStream &out)
{
    const QString secret = qEnvironmentVariable("KX_CHILD_SECRET");
    out << "set:" << int(CCredentialStore::Set(service, key, secret)) << '\n';
    out << "get:" << Seen(CCredentialStore::Get(service, key), secret) << '\n';
    out << "remove:" << int(CCredentialStore::Remove(service, key)) << '\n';
    out << "get:" << Seen(CCredentialStore::Get(service, key), secret) << '\n';
}

void WorkTheMemberFile(bool write, const QString &dataFile, const QString &offersFile,
                       QTextStream &out)
{
    CParseMemberInfo::SetDataFilePath(dataFile, offersFile);
    STMemberInfo written;
    written.email = "child@example.com";
    written.psw = qEnvironmentVariable("KX_CHILD_PSW");
    written.token = qEnvironmentVariable("KX_CHILD_TOKEN");
    written.member_name = "Child";
    written.permission.append(STPermissionInfo());
    if (write) {
        out << "written:"
            << int(CParseMemberInfo::WirteAccountInfo(written)
                   && CParseMemberInfo::WirteBaseInfo(written)
                   && CParseMemberInfo::WirtePermissionInfo(written.permission))
            << '\n';
    }
    STMemberInfo read;
    out << "read:" << int(CParseMemberInfo::ReadHasTokenInfo(read)) << '\n';
    out << "psw:" << Seen(read.psw, written.psw) << '\n';
    out << "token:" << Seen(read.token, written.token) << '\n';
}

void RewriteTheMemberFile(const QString &dataFile, const QString &offersFile, QTextStream &out)
{
    CParseMemberInfo::SetDataFilePath(dataFile, offersFile);
    STMemberInfo read;
    out << "rewritten:"
        << int(CParseMemberInfo::ReadHasTokenInfo(read)
               && CParseMemberInfo::WirteAccountAndBaseInfo(read)
               && CParseMemberInfo::WirteBaseInfo(read)
               && CParseMemberInfo::WirtePermissionInfo(read.permission))
        << '\n';
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    CHostBundle::Init();
    InitLogA("KXMember.log", nullptr);
    QTextStream out(stdout);
    const QString command = args.at(1);
    if (command == "store")
        WorkTheStore(args.at(2), args.at(3), out);
    else if (command == "write" || command == "read")
        WorkTheMemberFile(command == "write", args.at(2), args.at(3), out);
    else if (command == "rewrite")
        RewriteTheMemberFile(args.at(2), args.at(3), out);
    else
        return 2;
    return 0;
}
