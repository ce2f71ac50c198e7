#include "CHostBundle.h"
#include "CParseMemberInfo.h"
#include "CPathConfig.h"
#include "CrashSafetyRecords.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <csignal>

class TestCrashSafety : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killedWriterLeavesWholeFiles();

private:
    static bool IsAGeneration(const STMemberInfo &read);
    static bool IsAGeneration(const NonTokenCache &read);
    void KillWriterOnce(QRandomGenerator &random);
};

void TestCrashSafety::initTestCase()
{
    CHostBundle::Init();
    CParseMemberInfo::SetDataFilePath(CPathConfig::GetInfoPath(),
                                      CPathConfig::GetNonTokenInfoPath());
}

bool TestCrashSafety::IsAGeneration(const STMemberInfo &read)
{
    for (int generation : {0, 1}) {
        const STMemberInfo expected = GenerationMember(generation);
        // An account write drops profile and benefits until the next two writes restore them.
        const bool accountOnly = read.member_name.isEmpty() && read.permission.isEmpty();
        const bool sameAccount = read.email == expected.email && read.url == expected.url
            && read.member_id == expected.member_id;
        const bool sameProfile = accountOnly || read.member_name == expected.member_name;
        const bool benefitsWhole = read.permission.isEmpty()
            || read.permission == GenerationMember(0).permission
            || read.permission == GenerationMember(1).permission;
        if (sameAccount && sameProfile && benefitsWhole)
            return true;
    }
    return false;
}

bool TestCrashSafety::IsAGeneration(const NonTokenCache &read)
{
    return read == GenerationOffers(0) || read == GenerationOffers(1);
}

void TestCrashSafety::KillWriterOnce(QRandomGenerator &random)
{
    QProcess writer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The writer never needs the credential store; an absent bus keeps it fast.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    writer.setProcessEnvironment(environment);
    writer.start(QCoreApplication::applicationDirPath() + "/member_writer", QStringList());
    QVERIFY(writer.waitForStarted(10000));
    // The writer's first output comes after its second round, so by now it has written both
    // generations once.
    QVERIFY(writer.waitForReadyRead(60000));
    // A delay of 0 to 39 ms spreads the kills over different points of the write cycle.
    QTest::qWait(int(random.bounded(40)));
    ::kill(pid_t(writer.processId()), SIGKILL);
    // The process must be gone before the files are read, or they could still change during the
    // checks.
    QVERIFY(writer.waitForFinished(10000));

    if (QFile::exists(CPathConfig::GetInfoPath())) {
        STMemberInfo member;
        QVERIFY2(CParseMemberInfo::ReadHasTokenInfo(member), "member data file torn");
        QVERIFY2(IsAGeneration(member), qPrintable(member.email));
    }
    if (QFile::exists(CPathConfig::GetNonTokenInfoPath())) {
        NonTokenCache offers;
        QVERIFY2(CParseMemberInfo::ReadNonTokenInfo(offers), "offers file torn");
        QVERIFY(IsAGeneration(offers));
    }
}

void TestCrashSafety::killedWriterLeavesWholeFiles()
{
    // The kill times come from one seed, printed so that a failure can be replayed with
    // KX_CRASH_SAFETY_SEED=<seed>.
    bool given = false;
    const quint32 seed = quint32(qEnvironmentVariable("KX_CRASH_SAFETY_SEED").toUInt(&given));
    const quint32 used = given ? seed : QRandomGenerator::global()->generate();
    qInfo("KX_CRASH_SAFETY_SEED=%u", used);
    QRandomGenerator random(used);
    for (int kill = 0; kill < 300; ++kill) {
        KillWriterOnce(random);
        if (QTest::currentTestFailed())
            QFAIL(
                qPrintable(QString("after kill %1, KX_CRASH_SAFETY_SEED=%2").arg(kill).arg(used)));
    }
}

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
