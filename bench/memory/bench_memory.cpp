// Peak memory: the example host (sign-in, profile, benefits, offers, coupon count and sign-out
// against the local account service) against a bare Qt application doing one HTTPS GET to the
// same service. Each run is a new process; its peak resident memory is what the kernel accounted.

#include "BenchConditions.h"
#include "BenchNetwork.h"
#include "BenchSampling.h"
#include "CAccountSamples.h"
#include "CAccountService.h"
#include "CBenchReport.h"
#include "CChildProcess.h"
#include "CHostBundle.h"
#include "CPathConfig.h"
#include "CPublicFunction.h"
#include "CTestCertificates.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kRounds = 9;
constexpr int kWarmUp = 1;
const QString kEmail = QStringLiteral("bench@kxmember.test");

// Ends the process with status 1 and never returns, so callers go on without a check of their own.
void Fail(const QString &what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

bool WriteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // Comparing the byte count turns a short write into a failure as well. The folder must exist
    // already, because opening a QFile creates no directories.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(content) == content.size();
}

// Points the example's bundle at the local service, as scripts/demo does, and keeps its network
// probes on this machine.
void ConfigureExample(const QString &memberFolder, const QString &baseUrl)
{
    // File names are appended directly, so memberFolder must end in a slash. The chain stops at
    // the first file that can't be written.
    const bool written = WriteFile(memberFolder + "temp.dat", "2\n")
        && WriteFile(memberFolder + "conf/url_config.ini",
                     "[UrlFormal]\nAccountInterface=" + baseUrl.toUtf8() + "\n")
        && WriteLocalNetworkSettings(memberFolder);
    if (!written)
        Fail("the example's bundle could not be configured: " + memberFolder);
}

double PeakMb(const STChildRun &run, const QString &name)
{
    // A failed run ends the benchmark, so the peak of a process that stopped early never enters
    // the medians. The kernel's figure is in KB: 153600 becomes 150 MB.
    if (!run.ok)
        Fail(name + " failed:\n" + QString::fromUtf8(run.output));
    return run.peakRssKb / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString storeCondition = CredentialStoreCondition();
    CHostBundle::Init();
    if (!CTestCertificates::Trusted().IsValid())
        Fail(CTestCertificates::Trusted().ErrorText());
    QTemporaryDir work;
    // Both child programs get this path, so the temporary folder has to outlive the sampling.
    const QString caFile = work.filePath("ca.pem");
    if (!WriteFile(caFile, CTestCertificates::Trusted().CaCertificate().toPem()))
        Fail("the CA certificate could not be written");

    CAccountService service;
    if (!service.IsListening())
        Fail("the account service does not listen");
    // A new password for each benchmark run: the first 12 of the 32 hex digits of a random UUID.
    // The account is stored with its encryptMd5 form, while the example host is handed the plain
    // text.
    const QString password = QUuid::createUuid().toString(QUuid::Id128).left(12);
    service.Store().AddAccount(
        CAccountSamples::Member(kEmail, CPublicFunction::encryptMd5(password)));

    const QString example = QStringLiteral(KX_EXAMPLE_HOST);
    // Resolved from the example's own binary, not from this program: /build/bin/host gives
    // /build/bin/../Resources/Member/.
    const QString memberFolder = QFileInfo(example).absolutePath() + "/../Resources/Member/";
    // Needs the service to be listening, as its base URL goes into the example's settings, and
    // must come before the first child starts.
    ConfigureExample(memberFolder, service.BaseUrl());
    const QString bare = CPathConfig::GetAppPath() + "bare_https_get";

    const STSideBySide samples = SampleSideBySide(
        kRounds, kWarmUp,
        [&] {
            // Every run signs in afresh.
            QDir(memberFolder + "data").removeRecursively();
            // Only the child's peak is returned, so removing the data folder adds nothing to the
            // sample. The password travels apart from the argument list, ended by a newline.
            return PeakMb(CChildProcess::Run(example, {"--email", kEmail, "--ca-file", caFile},
                                             password.toUtf8() + "\n"),
                          "the example host");
        },
        [&] {
            // bare_https_get insists on exactly these two arguments, and exits with 1 when the
            // reply carries an error.
            return PeakMb(CChildProcess::Run(bare, {service.BaseUrl() + "/info", caFile}),
                          "the bare program");
        });

    CBenchReport report(
        "Peak memory: peak resident set of the whole process",
        {"local account service over HTTPS on 127.0.0.1, certificate verified", storeCondition});
    report.Series("example host kxmember-demo", samples.subject, "MB");
    report.Series("bare Qt application, one HTTPS GET", samples.reference, "MB");
    // The same two medians give a ratio and a difference: 90 MB against 60 MB reads as 1.5 x and
    // 30 MB added. Neither has a limit to meet.
    report.Untargeted("example host / bare application",
                      Median(samples.subject) / Median(samples.reference), "x");
    report.Untargeted("added by the library", Median(samples.subject) - Median(samples.reference),
                      "MB");
    return 0;
}
