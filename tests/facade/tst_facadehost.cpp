// A process's whole life with the facade: the host program beside this test starts it in a
// fresh process per case, against the local account service and the session's Secret Service,
// and journals what the host sees.

#include "CAccountSamples.h"
#include "CAccountService.h"
#include "CHostBundle.h"
#include "CParseMemberInfo.h"
#include "CPublicFunction.h"
#include "CTestCertificates.h"
#include "KXLog.h"
#include "LanguageManager.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The service's sample account and the host's environment both take these two values, so the
// sign-in the host attempts matches an account the service knows.
const QString kEmail = "host@kxmember.test";
const QString kPassword = "secret-1";
// Keys of the prompts; the host shows the English table's text of each.
const QString kExpired = "Login has expired. Please login again.";
const QString kPasswordChanged = "Your password has been changed. Please login again.";
// Limit for one host run. The longest run time a case asks for is 3000 ms, which leaves the rest
// for start-up and shutdown.
constexpr int kHostTimeoutMs = 30000;

QString EnglishText(const QString &key)
{
    LanguageManager::GetInstance()->UpdateLanguage("English");
    return LanguageManager::GetInstance()->GetValue(key);
}

// A fresh process must not wait on the machine's network: reachability asks the loopback
// name, the public-IP lookup fails at once.
const char *const kNetworkSettings = "[Reachability]\nFirstHost=localhost\nSecondHost=localhost\n"
                                     "[Geolocation]\nHost=127.0.0.1:1\nTimeoutMs=1000\n";

// One journal line as ParseLine splits it.
struct STHostEvent
{
    QString kind; // "event" or "prompt"
    QString name; // the signal, or the dialog's class
    QString text; // the signal's arguments, or the dialog's message
    // Stays -1 when the line carried no "state=" word.
    int state = -1;
    // The time as the host wrote it; it is meaningful only against other times of the same
    // journal, such as the "language-set" info.
    qint64 atMs = 0;
};

// What one host process left behind. After a run that hung, crashed or never started it keeps its
// defaults, so a case checks exitCode before it reads the rest.
struct STHostRun
{
    int exitCode = -1;
    // In the order the host printed them, which IndexOf relies on.
    QList<STHostEvent> lines;
    // The "info" lines by key; a key printed twice keeps its last value.
    QMap<QString, QString> infos;

    QList<STHostEvent> Events(const QString &name) const
    {
        QList<STHostEvent> found;
        for (const STHostEvent &line : lines) {
            if (line.kind == "event" && line.name == name)
                found << line;
        }
        return found;
    }
    QList<STHostEvent> Prompts() const
    {
        QList<STHostEvent> found;
        for (const STHostEvent &line : lines) {
            if (line.kind == "prompt")
                found << line;
        }
        return found;
    }
    // The position of the first line of that kind and name; -1 when there is none.
    int IndexOf(const QString &kind, const QString &name = QString()) const
    {
        for (int i = 0; i < lines.size(); ++i) {
            if (lines.at(i).kind == kind && (name.isEmpty() || lines.at(i).name == name))
                return i;
        }
        // -1 is smaller than each real position, so a "comes before" comparison also holds when
        // the left line is absent. Check the number of lines first, as storedCheckRefused does.
        return -1;
    }
};

// For example "event 1520 error 401 state=0" gives kind "event", atMs 1520, name "error", text
// "401" and state 0.
STHostEvent ParseLine(const QString &line)
{
    STHostEvent parsed;
    const QStringList words = line.split(' ');
    // value() returns an empty string past the end, so a short line gives empty fields instead of
    // an index error.
    parsed.kind = words.value(0);
    parsed.atMs = words.value(1).toLongLong();
    parsed.name = words.value(2);
    QStringList rest = words.mid(3);
    // Only the last word of an event is taken as the state; a prompt whose message ends in such a
    // word keeps it in its text.
    if (parsed.kind == "event" && !rest.isEmpty() && rest.last().startsWith("state=")) {
        parsed.state = rest.takeLast().mid(6).toInt();
    }
    // The line was split at single spaces, so joining with one space restores the message's own
    // spacing, doubled spaces included.
    parsed.text = rest.join(' ').trimmed();
    return parsed;
}

// The path is worked out in the test process, so the host's lines are found only while both
// processes resolve the same log folder.
QString LogFile()
{
    return QString::fromStdString(KXLogging::LogFolder()) + "/KXMember.log";
}

// Counts occurrences, not lines, and gives 0 when the file can't be opened. Callers take the count
// before a run and subtract it, because earlier runs may have left the same text.
int LogLinesWith(const QString &text)
{
    QFile file(LogFile());
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return QString::fromUtf8(file.readAll()).count(text);
}

} // namespace

class TestFacadeHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void storedMemberIsCheckedOnceInTheNextProcess();
    void storedCheckRefused_data();
    void storedCheckRefused();
    void visitorFetchesTheOffersOnce();
    void languageBeforeInitDataLoadsTheLatestOnce();
    void productIdOfOnlyLettersPNeverStarts();
    void initDataOnlyOnTheMainThreadAndOnce();
    void parentRules();
    void parentDiesDuringAPrompt();
    void refusedServiceAddressReachesTheLog();

private:
    // Not const, which is why RequestsTo reaches the service through m_service.
    CLocalAccountService &Service() { return m_service->Service(); }
    STHostRun RunHost(const QString &scenario, int runMs = 0);
    // The member a signed-in host left behind, with a token the service knows.
    bool StoreMember();
    QList<STRecordedRequest> RequestsTo(const QString &path) const;

    std::unique_ptr<CAccountService> m_service;
    // The account as the store returned it; StoreMember needs its memberId to issue a token.
    STSampleAccount m_account;
    // Deleted together with the test object, so the certificate file inside outlives each host
    // that reads it.
    QTemporaryDir m_folder;
    QString m_caFile;
};

void TestFacadeHost::initTestCase()
{
    m_service = CAccountService::StartInBundle();
    QVERIFY(m_service);
    // Written before the first host starts, since each host process begins with these settings.
    QVERIFY(CHostBundle::WriteResource("conf/network.ini", kNetworkSettings));
    m_account = m_service->Store().AddAccount(
        CAccountSamples::Member(kEmail, CPublicFunction::encryptMd5(kPassword)));
    QVERIFY(m_folder.isValid());
    m_caFile = m_folder.filePath("ca.pem");
    QFile ca(m_caFile);
    // The local QFile closes when the function returns, so the certificate is completely written
    // before a host opens it.
    QVERIFY(ca.open(QIODevice::WriteOnly));
    ca.write(CTestCertificates::Trusted().CaCertificate().toPem());
}

// Runs before each case and each data row. A member record left by an earlier host would otherwise
// turn the next visitor into a stored member.
void TestFacadeHost::init()
{
    CParseMemberInfo::RemoveMemberData();
    Service().ClearReplies();
    Service().ClearRequests();
}

// Starts the host with the scenario as its argument and blocks until it ends. This thread runs no
// event loop meanwhile, so the service must be able to answer without it.
STHostRun TestFacadeHost::RunHost(const QString &scenario, int runMs)
{
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KX_HOST_CA_FILE", m_caFile);
    environment.insert("KX_HOST_EMAIL", kEmail);
    environment.insert("KX_HOST_PASSWORD", kPassword);
    environment.insert("KX_HOST_RUN_MS", QString::number(runMs));
    host.setProcessEnvironment(environment);
    // The host's error output goes straight to the test's own, which leaves standard output to the
    // journal.
    host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    host.start(QCoreApplication::applicationDirPath() + "/facade_host", {scenario});
    STHostRun run;
    // Also taken when the program can't be started. The second wait lets the killed process end
    // before QProcess is destroyed, and the default run returned here fails the exitCode check.
    if (!host.waitForFinished(kHostTimeoutMs) || host.exitStatus() != QProcess::NormalExit) {
        host.kill();
        host.waitForFinished();
        return run;
    }
    run.exitCode = host.exitCode();
    const QStringList lines = QString::fromUtf8(host.readAllStandardOutput()).split('\n');
    for (const QString &line : lines) {
        // Lines with none of the three prefixes are dropped, such as the empty one after the last
        // line break.
        if (line.startsWith("info ")) {
            const QStringList words = line.split(' ');
            run.infos.insert(words.value(1), words.mid(2).join(' '));
        } else if (line.startsWith("event ") || line.startsWith("prompt ")) {
            run.lines << ParseLine(line);
        }
    }
    return run;
}

// Gives the next host a stored sign-in without running a "signin" host first. The password is
// stored as its MD5 value, like the one in the service's account.
bool TestFacadeHost::StoreMember()
{
    STMemberInfo member;
    member.email = kEmail;
    member.psw = CPublicFunction::encryptMd5(kPassword);
    member.token = m_service->Store().IssueToken(m_account.memberId);
    member.member_id = int(m_account.memberId);
    return CParseMemberInfo::WirteAccountInfo(member);
}

QList<STRecordedRequest> TestFacadeHost::RequestsTo(const QString &path) const
{
    QList<STRecordedRequest> found;
    for (const STRecordedRequest &request : m_service->Service().Requests()) {
        if (request.path == path)
            found << request;
    }
    return found;
}

void TestFacadeHost::storedMemberIsCheckedOnceInTheNextProcess()
{
    const STHostRun signIn = RunHost("signin");
    QCOMPARE(signIn.exitCode, 0);
    QCOMPARE(signIn.Events("login").size(), 1);
    QCOMPARE(RequestsTo("/login").size(), 1);

    // Without this, the first process's /login would be counted against the second, which must
    // send none.
    Service().ClearRequests();
    const STHostRun next = RunHost("start", 3000);
    QCOMPARE(next.exitCode, 0);
    // Read back from the member files and the Secret Service, waiting for its check.
    QCOMPARE(next.infos.value("state-after-init"), QString("2"));
    QCOMPARE(RequestsTo("/check-login").size(), 1);
    QCOMPARE(RequestsTo("/login").size(), 0);
    QCOMPARE(next.Events("state").size(), 1);
    // The successful check moves the state from 2 to 1; the four requests below belong to a
    // signed-in member.
    QCOMPARE(next.Events("state").at(0).state, 1);
    for (const char *path : {"/record-time", "/info", "/my-coupon-count", "/unsubscribe-reason"})
        QVERIFY2(RequestsTo(path).size() == 1, path);
    QCOMPARE(next.Events("refresh").value(0).text, QString("true"));
    // Silent: the host hears of no sign-in.
    QVERIFY(next.Events("login").isEmpty());
    QVERIFY(next.Prompts().isEmpty());
}

// An empty prompt means that neither a prompt nor an error event may appear.
void TestFacadeHost::storedCheckRefused_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<int>("state");
    QTest::newRow("401") << 401 << kExpired << 0;
    // The member record stays on 405: the cache ends a sign-in only on 401, 409 and 410.
    QTest::newRow("405") << 405 << kPasswordChanged << 2;
    QTest::newRow("409") << 409 << kPasswordChanged << 0;
    QTest::newRow("410") << 410 << "This account doesn't exist." << 0;
    // A failing service says nothing about the sign-in, so the state stays 2 and the host is not
    // disturbed.
    QTest::newRow("500") << 500 << QString() << 2;
}

void TestFacadeHost::storedCheckRefused()
{
    QFETCH(int, code);
    QFETCH(QString, prompt);
    QFETCH(int, state);
    QVERIFY(StoreMember());
    Service().QueueReply("/check-login", STScriptedReply::Json(code, "refused"));
    const STHostRun run = RunHost("start", 2500);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(RequestsTo("/check-login").size(), 1);
    QCOMPARE(RequestsTo("/login").size(), 0);
    QCOMPARE(RequestsTo("/info").size(), 0);
    // The first report after start-up is announced even when the state stays.
    QCOMPARE(run.Events("state").size(), 1);
    QCOMPARE(run.Events("state").at(0).state, state);
    if (prompt.isEmpty()) {
        QVERIFY(run.Prompts().isEmpty());
        QVERIFY(run.Events("error").isEmpty());
        return;
    }
    QCOMPARE(run.Prompts().size(), 1);
    QCOMPARE(run.Prompts().at(0).text, EnglishText(prompt));
    QCOMPARE(run.Events("error").size(), 1);
    QCOMPARE(run.Events("error").at(0).text, QString::number(code));
    QCOMPARE(run.Events("error").at(0).state, state);
    // The error comes once the prompt has closed.
    QVERIFY(run.IndexOf("prompt") < run.IndexOf("event", "error"));
    // Announced before the prompt.
    QVERIFY(run.IndexOf("event", "state") < run.IndexOf("prompt"));
}

// init removed the member record, so the host starts with state 0 and asks for offers instead of a
// check.
void TestFacadeHost::visitorFetchesTheOffersOnce()
{
    const STHostRun run = RunHost("start", 2500);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.infos.value("state-after-init"), QString("0"));
    QCOMPARE(RequestsTo("/sku-list").size(), 1);
    QCOMPARE(RequestsTo("/check-login").size(), 0);
    QCOMPARE(RequestsTo("/login").size(), 0);
    QCOMPARE(run.Events("sku").size(), 1);
    QCOMPARE(run.Events("state").size(), 1);
    QCOMPARE(run.Events("state").at(0).state, 0);
    // A coarse timer may fire up to 5 % early.
    const qint64 afterLanguage
        = run.Events("state").at(0).atMs - run.infos.value("language-set").toLongLong();
    // 500 ms less 5 % (25 ms) is 475. Both times come from the host's journal, so the start-up
    // time of the process doesn't count.
    QVERIFY2(afterLanguage >= 475, qPrintable(QString::number(afterLanguage)));
}

void TestFacadeHost::languageBeforeInitDataLoadsTheLatestOnce()
{
    const int deferred = LogLinesWith("initdata no finish");
    const STHostRun run = RunHost("language-early");
    QCOMPARE(run.exitCode, 0);
    // One retry pending, not one per call: the start-up runs once, for the latest language.
    const QList<STRecordedRequest> offers = RequestsTo("/sku-list");
    QCOMPARE(offers.size(), 1);
    QCOMPARE(offers.at(0).query.queryItemValue("lang"), QString("English"));
    QCOMPARE(run.Events("state").size(), 1);
    // The two calls and the retry that still found no product id.
    QCOMPARE(LogLinesWith("initdata no finish") - deferred, 3);
}

void TestFacadeHost::productIdOfOnlyLettersPNeverStarts()
{
    const int deferred = LogLinesWith("initdata no finish");
    const STHostRun run = RunHost("pid-letters");
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(RequestsTo("/sku-list").size(), 0);
    QVERIFY(run.Events("state").isEmpty());
    // Only a lower limit, because the number of retries that fit into the run depends on timing.
    QVERIFY(LogLinesWith("initdata no finish") - deferred >= 3);
}

void TestFacadeHost::initDataOnlyOnTheMainThreadAndOnce()
{
    const STHostRun run = RunHost("threads");
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.infos.value("initialized-off-thread"), QString("false"));
    QCOMPARE(run.infos.value("initialized"), QString("true"));
    const QList<STRecordedRequest> offers = RequestsTo("/sku-list");
    QCOMPARE(offers.size(), 1);
    // The product of the first accepted call.
    QCOMPARE(offers.at(0).query.queryItemValue("information_sources"), QString("7"));
    // A second request of the start-up, which would also appear twice if the start-up ran twice.
    QCOMPARE(RequestsTo("/check-auth").size(), 1);
}

void TestFacadeHost::parentRules()
{
    const STHostRun run = RunHost("parents");
    QCOMPARE(run.exitCode, 0);
    // A key the host never printed reads as an empty string and fails here, with its name as the
    // message.
    for (const char *key : {"parent-null", "same-facade", "parent-first", "parent-kept",
                            "died-with-parent", "new-parent", "new-initialized-after"})
        QVERIFY2(run.infos.value(key) == "true", key);
    // A new facade accepts its own InitData.
    QCOMPARE(run.infos.value("new-initialized"), QString("false"));
}

void TestFacadeHost::parentDiesDuringAPrompt()
{
    const STHostRun run = RunHost("parent-dies");
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.infos.value("prompt-returned-facade-alive"), QString("false"));
    // The dead facade reports nothing after its prompt; the guard of the prompts is free again.
    QVERIFY(run.Events("error").isEmpty());
    QCOMPARE(run.Prompts().size(), 2);
    QCOMPARE(run.Prompts().at(0).text, EnglishText(kExpired));
    QCOMPARE(run.Prompts().at(1).text, QString("Again"));
    QCOMPARE(run.infos.value("new-initialized"), QString("false"));
    QCOMPARE(run.infos.value("new-initialized-after"), QString("true"));
    QVERIFY(run.infos.contains("done"));
}

// The address table is read before the facade names its log; the refusal is still written.
void TestFacadeHost::refusedServiceAddressReachesTheLog()
{
    QFile table(CHostBundle::MemberResources() + "conf/url_config.ini");
    QVERIFY(table.open(QIODevice::ReadOnly));
    const QByteArray shipped = table.readAll();
    table.close();
    const auto restore
        = qScopeGuard([&shipped] { CHostBundle::WriteResource("conf/url_config.ini", shipped); });
    QVERIFY(CHostBundle::WriteResource("conf/url_config.ini",
                                       "[UrlFormal]\nAccountInterface=http://127.0.0.1:1/v2\n"));
    const QString refusal = "UrlFormal/AccountInterface is not an https address, ignored: "
                            "http://127.0.0.1:1/v2";
    const int before = LogLinesWith(refusal);

    const STHostRun run = RunHost("facade-only");
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(LogLinesWith(refusal), before + 1);
}

// The test process needs no GUI of its own, as the dialogs open in the host. The application
// object made here is what applicationDirPath depends on.
QTEST_GUILESS_MAIN(TestFacadeHost)
#include "tst_facadehost.moc"
