// Runs the credential store through one set, get, remove, get in a process of its own and
// prints each outcome, never the value: "set:1", "get:match", "remove:1", "get:empty".
// Arguments: service, key; the value comes in KX_CHILD_SECRET; the log goes to the state folder.

#include "CCredentialStore.h"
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    InitLogA("KXMember.log", nullptr);
    const QString service = args.at(1);
    const QString key = args.at(2);
    const QString secret = qEnvironmentVariable("KX_CHILD_SECRET");

    QTextStream out(stdout);
    out << "set:" << int(CCredentialStore::Set(service, key, secret)) << '\n';
    out << "get:" << Seen(CCredentialStore::Get(service, key), secret) << '\n';
    out << "remove:" << int(CCredentialStore::Remove(service, key)) << '\n';
    out << "get:" << Seen(CCredentialStore::Get(service, key), secret) << '\n';
    return 0;
}
