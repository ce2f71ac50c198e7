// Start-up: a host's start with the member library against an empty QApplication start, each a
// fresh process, timed from its launch to its first turn of the event loop. The public IP lookup
// of InitData goes to a closed loopback port, so it fails at once and sends nothing out.

#include "BenchNetwork.h"
#include "BenchSampling.h"
#include "CBenchReport.h"
#include "CChildProcess.h"
#include "CMemberSamples.h"
#include "CParseMemberInfo.h"
#include "CPathConfig.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kRounds = 31;
constexpr int kWarmUp = 3;
constexpr int kBenefits = 500;
constexpr double kTargetAddedMs = 25;

// The child's "ready" line split into its numbers; a child that failed ends the benchmark.
QList<QByteArray> RunReady(const QString &name, double &readyMs)
{
    const STChildRun run = CChildProcess::Run(CPathConfig::GetAppPath() + name);
    if (!run.ok || run.readyMs == 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(name));
        std::exit(1);
    }
    readyMs = run.readyMs;
    return run.readyLine.split(' ');
}

void Measure(CBenchReport &report, const QString &condition)
{
    QVector<double> libraryMs;
    const STSideBySide samples = SampleSideBySide(
        kRounds, kWarmUp,
        [&] {
            double readyMs = 0;
            libraryMs.append(RunReady("host_start", readyMs).value(2).toDouble());
            return readyMs;
        },
        [] {
            double readyMs = 0;
            RunReady("empty_app", readyMs);
            return readyMs;
        });
    const double added = Median(samples.subject) - Median(samples.reference);
    report.Series("host start, " + condition, samples.subject);
    report.Series("  of which the library's steps, in-process", libraryMs.mid(kWarmUp));
    report.Series("empty QApplication start", samples.reference);
    report.Note("  host start / empty start", Median(samples.subject) / Median(samples.reference),
                "x");
    report.Below("added, " + condition, added, "ms", kTargetAddedMs);
}

// The member read's steps, each cold in a process of its own, in the order InitData takes them.
void MeasureMemberRead(CBenchReport &report)
{
    QVector<double> storeMs;
    QVector<double> fileMs;
    QVector<double> readMs;
    Sample(kRounds, kWarmUp, [&] {
        double readyMs = 0;
        const QList<QByteArray> parts = RunReady("member_read", readyMs);
        storeMs.append(parts.value(1).toDouble());
        fileMs.append(parts.value(2).toDouble());
        readMs.append(parts.value(3).toDouble());
        return readyMs;
    });
    report.Series("  its first credential store call, cold", storeMs.mid(kWarmUp));
    report.Series("  reading the file and its keys, cold", fileMs.mid(kWarmUp));
    report.Series("  reading the member (stream parse, record)", readMs.mid(kWarmUp));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    CPathConfig::InitWorkPath(QString());
    CParseMemberInfo::SetDataFilePath(CPathConfig::GetInfoPath(),
                                      CPathConfig::GetNonTokenInfoPath());
    if (!WriteLocalNetworkSettings(CPathConfig::GetAppPath() + "../Resources/Member/")) {
        std::fprintf(stderr, "network.ini not written\n");
        return 1;
    }

    CBenchReport report("Start-up: launch to first event-loop turn, each run a new process",
                        {"URL table, English language table, member cache InitData",
                         "public IP lookup pointed at a closed loopback port"});
    CParseMemberInfo::RemoveMemberData();
    Measure(report, "no member on file");
    const STMemberInfo member = CMemberSamples::MemberWithBenefits(kBenefits);
    CParseMemberInfo::WirteAccountInfo(member);
    CParseMemberInfo::WirteBaseInfo(member);
    CParseMemberInfo::WirtePermissionInfo(member.permission);
    Measure(report, QString("member with %1 benefits").arg(kBenefits));
    MeasureMemberRead(report);
    CParseMemberInfo::RemoveMemberData();
    return 0;
}
