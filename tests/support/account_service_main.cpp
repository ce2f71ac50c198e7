// kx-account-service: the local account service as a program of its own, for trying a host or
// the library by hand. Makes a fresh test CA, serves on 127.0.0.1 with a demo member, writes the
// CA certificate for the client to trust and runs until SIGTERM or SIGINT.
//
// Prints on stdout, one per line: "email <address>", "password <text>" (throwaway demo data,
// new every run; the service expects its lower-case hex MD5, as an overseas client without the
// brand switch sends it; with --domestic the form a domestic client sends), one
// "url <key>=<address>" per key of a url_config.ini group naming the service and the pages it
// serves itself (the account centre, the password reset, the terms, the privacy policy), then
// "base-url https://127.0.0.1:<port>" once it listens.

#include "CAccountSamples.h"
#include "CAccountService.h"
#include "CPublicFunction.h"
#include "CTestCertificates.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QUuid>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int s_signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(s_signalPipe[0], &byte, 1);
}

// SIGTERM and SIGINT end the event loop through a socket pair, the one thing a handler may touch.
bool QuitOnSignals(QCoreApplication &app)
{
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, s_signalPipe) != 0)
        return false;
    auto *notifier = new QSocketNotifier(s_signalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0;
}

int Fail(const QString &message)
{
    fprintf(stderr, "kx-account-service: %s\n", message.toUtf8().constData());
    return 1;
}

void PrintLine(const QString &line)
{
    printf("%s\n", line.toUtf8().constData());
    fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "The local account service for trying the member library.\n"
        "\n"
        "To point a host bundle at it, in <bundle>/Contents/Resources/Member/:\n"
        "  conf/url_config.ini  the printed \"url\" lines, without \"url \", in the group of\n"
        "                       the bundle's server type: [UrlTest] when temp.dat holds 0 or\n"
        "                       no number, [UrlPre] for 1, [UrlFormal] for any other number\n"
        "                       or without temp.dat. A group empties the keys it leaves out.\n"
        "  conf/network.ini     keep the network probes on this machine:\n"
        "                       [Reachability] FirstHost=localhost, SecondHost=localhost;\n"
        "                       [Geolocation] Host=127.0.0.1:9.\n"
        "  conf/keys.ini        the same values as the file --keys names.\n"
        "Have the host trust the CA certificate written to --ca-file (the example hosts take\n"
        "--ca-file too); verification stays on. Sign in with the printed e-mail and password.");
    parser.addHelpOption();
    const QCommandLineOption port("port", "Port on 127.0.0.1 (0: one the system picks).", "N", "0");
    const QCommandLineOption caFile("ca-file", "Where to write the test CA certificate (PEM).",
                                    "path");
    const QCommandLineOption keys("keys", "The keys.ini shared with the library.", "path",
                                  KX_DEFAULT_KEYS_FILE);
    const QCommandLineOption domestic(
        "domestic", "Keep the demo member's password in the form a domestic client sends.");
    parser.addOptions({port, caFile, keys, domestic});
    parser.process(app);

    bool portOk = false;
    const uint portNumber = parser.value(port).toUInt(&portOk);
    if (!portOk || portNumber > 65535)
        return Fail("--port needs a number from 0 to 65535");
    if (!parser.isSet(caFile))
        return Fail("--ca-file is required");
    const std::optional<STServiceKeys> serviceKeys = STServiceKeys::FromFile(parser.value(keys));
    if (!serviceKeys)
        return Fail("no sign suffix and cipher key in " + parser.value(keys));

    CTestCertificates certificates;
    const STServerIdentity identity
        = certificates.IssueServerIdentity({"IP:127.0.0.1", "DNS:localhost"});
    if (identity.IsNull())
        return Fail(certificates.ErrorText());
    QFile ca(parser.value(caFile));
    const QByteArray pem = certificates.CaCertificate().toPem();
    if (!ca.open(QIODevice::WriteOnly | QIODevice::Truncate) || ca.write(pem) != pem.size())
        return Fail("cannot write " + ca.fileName());
    ca.close();

    CAccountService service(identity, *serviceKeys, quint16(portNumber));
    if (!service.IsListening())
        return Fail(QString("cannot listen on 127.0.0.1:%1").arg(portNumber));
    if (!QuitOnSignals(app))
        return Fail("cannot watch SIGTERM and SIGINT");

    const QString email = "demo@kxmember.test";
    const QString password = QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QString sentPassword = parser.isSet(domestic) ? CPublicFunction::encryptJson(password)
                                                        : CPublicFunction::encryptMd5(password);
    STSampleAccount member = CAccountSamples::Member(email, sentPassword);
    // Every page the windows open is one of the service's own.
    member.accountUrl = service.OwnPages().accountCentre;
    member.benefits = service.WithOwnShop(member.benefits);
    STCatalog catalog = service.Store().Catalog();
    catalog.offers = service.WithOwnShop(catalog.offers);
    service.Store().SetCatalog(catalog);
    service.Store().AddAccount(member);
    PrintLine("email " + email);
    PrintLine("password " + password);
    for (const QString &line : service.UrlGroup(service.OwnPages()))
        PrintLine("url " + line);
    PrintLine("base-url " + service.BaseUrl());
    return app.exec();
}
