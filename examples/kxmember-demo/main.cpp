// kxmember-demo: the console example host of the member library. Starts the member centre through
// its facade, signs a member in against the account service of the bundle's URL configuration and
// walks through the member's data; exits 0 when every step succeeded.
//
//   kxmember-demo --email ADDRESS [--ca-file PATH] < password
//
// The password is read from the first line of standard input, so it shows in no process list.

#include "CDemoHost.h"
#include "ExampleSupport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

int Fail(const QString &message)
{
    fprintf(stderr, "kxmember-demo: %s\n", message.toUtf8().constData());
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Example host of the member library; reads the password "
                                     "from standard input.");
    parser.addHelpOption();
    const QCommandLineOption email("email", "The member's e-mail address.", "address");
    const QCommandLineOption caFile(
        "ca-file", "Demo only: also trust this CA certificate (PEM), the local service's test CA.",
        "path");
    parser.addOptions({email, caFile});
    parser.process(app);

    if (!parser.isSet(email))
        return Fail("--email is required");
    if (parser.isSet(caFile) && !KXExample::TrustCaFile(parser.value(caFile)))
        return Fail("no CA certificate in " + parser.value(caFile));
    const QString password = QTextStream(stdin).readLine();
    if (password.isEmpty())
        return Fail("no password on standard input");

    CDemoHost host(parser.value(email), password);
    host.Start();
    return app.exec();
}
