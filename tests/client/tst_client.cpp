/*
 * Drives the client against a local account service and checks the codes, maps, stored member data
 * and log lines that come out. A test scripts a reply, attaches signal spies, starts a request and
 * waits for the signal; the reported code is the service's own, or 199 for an unusable, unsigned
 * or held-back request, 500 for a time-out and 501 for a stop. Spies must be attached before the
 * request starts, or an early signal is missed. Member files and the member cache are shared by
 * the whole process, so init() clears them, and a test that changes the key file puts it back.
 */
#include "CAccountSamples.h"
#include "CAccountService.h"
#include "CCacheMemberData.h"
#include "CConnectServer.h"
#include "CConnectSupport.h"
#include "CFileSizeLimit.h"
#include "CHostBundle.h"
#include "CHttpPostRequest.h"
#include "CMemberKeys.h"
#include "CParseMemberInfo.h"
#include "CPathConfig.h"
#include "CPublicFunction.h"
#include "CTestFiles.h"
#include "KXLog.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

// Lets a scripted reply travel through a QTest data column and come back with QFETCH.
Q_DECLARE_METATYPE(STScriptedReply)

namespace {

const QString kEmail = "ann@kxmember.test";
// The digest serves both as the sample account's password in init() and as the one sent at
// sign-in; a 200 depends on the two being equal. It is computed during static initialisation,
// before main.
const QString kPasswordValue = CPublicFunction::encryptMd5("secret-1");
// How long a test waits to see that nothing more follows.
constexpr int kSettleMs = 300;
// Above the client's 20000 ms time-out.
constexpr int kTimeoutWaitMs = 30000;

QString LogText()
{
    // The whole file is read again at each call. A file that cannot be opened gives an empty text,
    // so a QTRY_VERIFY around contains() simply tries again until the line is there.
    QFile file(QString::fromStdString(KXLogging::LogFolder()) + "/KXMember.log");
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The bodies as the handler builds them; the client adds the envelope and the signature.
QJsonObject SignInBody(const QString &email = kEmail, const QString &password = kPasswordValue)
{
    return {{"email", email},
            {"password", password},
            {"information_sources", "7"},
            {"equipment_code", "PC-1"},
            {"ip", ""},
            {"lang", "English"},
            {"software_code", "guest-1"},
            {"invicode", ""}};
}

QJsonObject ReadBody(const QString &token)
{
    return {{"token", token},
            {"information_sources", "7"},
            {"equipment_code", "PC-1"},
            {"lang", "English"}};
}

QJsonObject SignUpBody(const QString &email)
{
    // Starts from the sign-in members and replaces e-mail and password, so a change to
    // SignInBody() reaches sign-ups too.
    QJsonObject body = SignInBody(email, CPublicFunction::encryptMd5("new-secret"));
    body.insert("first_name", "Bo");
    body.insert("last_name", "Lind");
    body.insert("from_language", "English");
    return body;
}

STScriptedReply Ok(const QJsonValue &data)
{
    return STScriptedReply::Json(200, "success", data);
}

ResponseMap MapOf(const QList<QVariant> &arguments)
{
    // The map is the third argument of both result signals, after the interface and the code. A
    // variant holding another type would give an empty map, not an error.
    return arguments.at(2).value<ResponseMap>();
}

// The member's text, or a null text when the map has no such member.
QString Member(const ResponseMap &map, const std::string &key)
{
    const auto found = map.find(key);
    return found == map.end() ? QString() : QString::fromStdString(found->second);
}

// The rows of signalRequestResult for one interface.
QList<QList<QVariant>> ResultsOf(const QSignalSpy &spy, int index)
{
    // One spy hears all interfaces, and answers to parallel requests may arrive in any order, so
    // tests select rows by interface instead of relying on their position.
    QList<QList<QVariant>> rows;
    for (const QList<QVariant> &row : spy) {
        if (row.at(0).toInt() == index)
            rows << row;
    }
    return rows;
}

// Their codes, in order.
QList<int> ResultCodes(const QSignalSpy &spy, int index)
{
    // Rows (A, 501), (B, 200), (A, 199) give 501, 199 for A. A comparison with a list of one code
    // therefore fails on a second result as well as on a missing one.
    QList<int> codes;
    for (const QList<QVariant> &row : ResultsOf(spy, index))
        codes << row.at(1).toInt();
    return codes;
}

STMemberInfo StoredMember()
{
    // Goes through the parser and not through the cached record. The return value is dropped here;
    // a test for which the outcome of the read matters calls the parser itself.
    STMemberInfo member;
    CParseMemberInfo::ReadHasTokenInfo(member);
    return member;
}

// Two requests signed within the same second carry equal bodies.
void WaitForFreshSecond()
{
    // At 700 ms into a second this sleeps in steps of 20 ms until the next second begins; at 500
    // ms or less it returns at once. The caller is left with roughly half a second or more to sign
    // both requests.
    while (QDateTime::currentMSecsSinceEpoch() % 1000 > 500)
        QTest::qWait(20);
}

} // namespace

// QTest runs init() and cleanup() around each data row, not just around each test function, so a
// row starts with a service and a client of its own.
class TestClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void secondSignInIsRefusedUntilTheFirstEnds_data();
    void secondSignInIsRefusedUntilTheFirstEnds();
    void unansweredRequestsTimeOutWith500AndHeldBackOnesAreReleasedAtOnce();
    void generalStopSparesSignInAndSignUp();
    void signOutReports200WhateverTheService_data();
    void signOutReports200WhateverTheService();
    void signInAnswerIsReadByKind_data();
    void signInAnswerIsReadByKind();
    void signInWritesTheMemberFileOnlyOn200_data();
    void signInWritesTheMemberFileOnlyOn200();
    void memberInformationIsReadByKind_data();
    void memberInformationIsReadByKind();
    void failedMemberInformationWritesNothing();
    void signedReadsWithARealTokenAreAccepted();
    void unsignableRequestsAreNotSentAndReport199();
    void heldBackSyncBenefitsReport199();
    void answersWhoseFileWriteFailsStillReachTheSession_data();
    void answersWhoseFileWriteFailsStillReachTheSession();
    void answerAboveTheSizeCapIsUnusable_data();
    void answerAboveTheSizeCapIsUnusable();
    void signUpAddsThePasswordOnlyOn200_data();
    void signUpAddsThePasswordOnlyOn200();
    void checkAuthJoinsTheProviders_data();
    void checkAuthJoinsTheProviders();
    void activityAnswersComeWithTheirData_data();
    void activityAnswersComeWithTheirData();
    void genericRoadPutsTheCallersRequestIdFirst_data();
    void genericRoadPutsTheCallersRequestIdFirst();
    void activityStatusTellsWhetherTheCodeIsUsable_data();
    void activityStatusTellsWhetherTheCodeIsUsable();
    void addressesFollowTheBaseAddress();

private:
    CLocalAccountService &Service() { return m_service->Service(); }
    // Signs the sample member in through the client and returns the token.
    QString SignIn();
    // The code of one answered request of the interface; the sign-in's token comes back in token.
    int Request(int index, QString &token);

    std::unique_ptr<CAccountService> m_service;
    // Declared after the service, so it is also destroyed before it; cleanup() keeps the same
    // order.
    std::unique_ptr<CConnectServer> m_client;
    // The sample account as the store returned it, with the member id that the tests expect to
    // find in the stored record.
    STSampleAccount m_account;
};

void TestClient::initTestCase()
{
    CHostBundle::StartLibrary();
    // Checked once, up front: when initTestCase() fails, QTest skips the tests and the reason is
    // printed a single time.
    QVERIFY2(CTestCertificates::Trusted().IsValid(),
             qPrintable(CTestCertificates::Trusted().ErrorText()));
}

void TestClient::init()
{
    m_service = std::make_unique<CAccountService>();
    QVERIFY(m_service->IsListening());
    // Put straight into the store, so SignIn() finds an account without a sign-up that would count
    // as a request.
    m_account = m_service->Store().AddAccount(CAccountSamples::Member(kEmail, kPasswordValue));
    m_client = std::make_unique<CConnectServer>();
    // The "us" given here comes back as source_site, which the last two tests look for.
    m_client->SetUrlInfo(m_service->BaseUrl(), "us");

    // These values outlive a test, in files and in a singleton. Left in place, they could satisfy
    // a comparison in the next test although its own request wrote nothing.
    CParseMemberInfo::RemoveMemberData();
    CParseMemberInfo::RemoveNonTokenInfo();
    CCacheMemberData::GetInstance()->m_stMemberInfo = STMemberInfo();
    CCacheMemberData::GetInstance()->SetHeadPhotoUrl(QString());
}

void TestClient::cleanup()
{
    // The transports are children of the client and go with it, so requests still open are dropped
    // while their service exists.
    m_client.reset();
    m_service.reset();
}

QString TestClient::SignIn()
{
    QSignalSpy results(m_client.get(), &CConnectServer::SignalLoginResult);
    QJsonObject body = SignInBody();
    // An empty text stands for a refused start, no signal within the time limit, or a code other
    // than 200. The order matters: at(0) is reached only after wait() has seen a row.
    if (!m_client->LogIn(body, false) || !results.wait(kTimeoutWaitMs)
        || results.at(0).at(0).toInt() != 200)
        return QString();
    return results.at(0).at(1).toString();
}

void TestClient::secondSignInIsRefusedUntilTheFirstEnds_data()
{
    QTest::addColumn<STScriptedReply>("reply");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<int>("code");

    // The delay of 300 ms keeps the first sign-in open while the second is attempted.
    QTest::newRow("answered") << Ok(QJsonObject {{"token", "t-1"}}).Delayed(300) << false << 200;
    QTest::newRow("refused by the service")
        << STScriptedReply::Json(409, "wrong password").Delayed(300) << false << 409;
    // A withheld reply leaves the sign-in open until it is stopped, and 501 is the code of a stop.
    // Without the stop this row would run into the time-out and report 500.
    QTest::newRow("cancelled") << STScriptedReply::Withheld() << true << 501;
}

void TestClient::secondSignInIsRefusedUntilTheFirstEnds()
{
    QFETCH(STScriptedReply, reply);
    QFETCH(bool, stop);
    QFETCH(int, code);
    // A queued reply serves one request. The third sign-in below gets the service's own answer
    // again, which is why it can expect 200 after a refusal or a stop.
    Service().QueueReply("/login", reply);
    QSignalSpy results(m_client.get(), &CConnectServer::SignalLoginResult);
    // A slot connected directly runs before the flag clears.
    bool isRefusedInSlot = false;
    const QMetaObject::Connection inSlot
        = connect(m_client.get(), &CConnectServer::SignalLoginResult, this, [&] {
              QJsonObject again = SignInBody();
              isRefusedInSlot = !m_client->LogIn(again, false);
          });

    QJsonObject first = SignInBody();
    QVERIFY(m_client->LogIn(first, true));
    QVERIFY(Service().WaitForRequests(1));
    QJsonObject second = SignInBody();
    QVERIFY(!m_client->LogIn(second, false));
    // The stop for sign-in and sign-up is a signal of the client which the test emits itself;
    // StopRequest() leaves these two running.
    if (stop)
        emit m_client->SignalStopLoginOrRegisterRequest();

    QTRY_COMPARE(results.count(), 1);
    QCOMPARE(results.at(0).at(0).toInt(), code);
    // The third argument repeats the flag passed to LogIn. The first attempt passed true and the
    // refused ones false, so this also tells whose result arrived.
    QCOMPARE(results.at(0).at(2).toBool(), true);
    QVERIFY(isRefusedInSlot);
    // Taken off before the third sign-in, whose result would otherwise run the lambda again and
    // attempt one more.
    disconnect(inSlot);
    QTest::qWait(kSettleMs);
    // After the pause a single request shows that neither the second attempt nor the one from the
    // slot reached the service.
    QCOMPARE(Service().RequestCount(), 1);

    // The flag is clear again: the next sign-in goes to the service.
    QJsonObject third = SignInBody();
    QVERIFY(m_client->LogIn(third, false));
    QTRY_COMPARE(results.count(), 2);
    QCOMPARE(results.at(1).at(0).toInt(), 200);
}

// One slow test for every road's time-out, all waiting in parallel, and for the release of a
// request that the duplicate filter kept back.
void TestClient::unansweredRequestsTimeOutWith500AndHeldBackOnesAreReleasedAtOnce()
{
    // SetReply stays in force for all requests to the path until ClearReplies(), unlike
    // QueueReply.
    for (const char *path : {"/login", "/get-activity-info", "/permissions"})
        Service().SetReply(path, STScriptedReply::Withheld());
    QSignalSpy logins(m_client.get(), &CConnectServer::SignalLoginResult);
    QSignalSpy results(m_client.get(), &CConnectServer::signalRequestResult);
    QSignalSpy withData(m_client.get(), &CConnectServer::signalRequestResultWithData);

    QJsonObject signIn = SignInBody();
    QVERIFY(m_client->LogIn(signIn, false));
    QJsonObject activity {{"information_sources", "7"}, {"activity_identifier", "spring"}};
    m_client->GetActivityInfo("act-1", activity);
    // An object of its own with equal members and the same request id. This interface goes out
    // without a signature, so the two bodies match without WaitForFreshSecond().
    QJsonObject sameActivity {{"information_sources", "7"}, {"activity_identifier", "spring"}};
    m_client->GetActivityInfo("act-1", sameActivity);
    // Two and not three: the sign-in and the first activity request. The duplicate does not reach
    // the service.
    QVERIFY(Service().WaitForRequests(2));
    // The held-back duplicate has no outcome of its own; its transport goes at once.
    QTRY_COMPARE(m_client->findChildren<CHttpPostRequest *>().size(), 2);
    QVERIFY(LogText().contains("[request held back] Get Activity Info."));
    // Blocks in a local loop, in which the other two time out.
    QJsonObject benefits = ReadBody("t-1");
    QVERIFY(!m_client->RequestPermissionInfoSync(benefits));

    // The sign-in and the activity request were started before the blocking call, so their clocks
    // ran on while it waited. The test takes about one time-out of 20 seconds instead of three.
    QTRY_COMPARE_WITH_TIMEOUT(logins.count(), 1, kTimeoutWaitMs);
    // The arguments of a failed sign-in: the code, no token, the flag passed to LogIn, and 1,
    // which the client also reports when an answer lacks the password flag.
    QCOMPARE(logins.at(0), QVariantList({500, QString(), false, 1}));
    QTRY_COMPARE(ResultCodes(results, CConnectServer::ActivityInfo), QList<int>({500}));
    QCOMPARE(MapOf(ResultsOf(results, CConnectServer::ActivityInfo).at(0)),
             ResponseMap({{"requestId", "act-1"}}));
    // No answer means no data, so the time-out comes through the plain signal with just the
    // request id in its map.
    QCOMPARE(withData.count(), 0);
    // The blocking read reports 199 when its time runs out, whereas the other two report 500.
    QCOMPARE(ResultCodes(results, CConnectServer::Permissions), QList<int>({199}));

    // Log texts are matched letter for letter, so a change to the client's wording has to be made
    // here too.
    QTRY_VERIFY(LogText().contains("login error:time out."));
    QTRY_VERIFY(LogText().contains("[request timeouot] Get Activity Info."));
    QTRY_VERIFY(LogText().contains("sync get request member info result:0."));

    QTRY_VERIFY(m_client->findChildren<CHttpPostRequest *>().isEmpty());
    QCOMPARE(ResultCodes(results, CConnectServer::ActivityInfo), QList<int>({500}));
    // One sign-in, one activity request and one benefits request; the duplicate was not sent later
    // either.
    QCOMPARE(Service().RequestCount(), 3);

    // With the withheld replies gone, a complete sign-in shows that the time-outs left nothing
    // behind that blocks the next one.
    Service().ClearReplies();
    QVERIFY(!SignIn().isEmpty());
}

void TestClient::generalStopSparesSignInAndSignUp()
{
    for (const char *path : {"/login", "/register", "/my-coupon-count", "/get-activity-info"})
        Service().SetReply(path, STScriptedReply::Withheld());
    QSignalSpy logins(m_client.get(), &CConnectServer::SignalLoginResult);
    QSignalSpy results(m_client.get(), &CConnectServer::signalRequestResult);
    QSignalSpy withData(m_client.get(), &CConnectServer::signalRequestResultWithData);

    QJsonObject signIn = SignInBody();
    QVERIFY(m_client->LogIn(signIn, false));
    QJsonObject signUp = SignUpBody("bo@kxmember.test");
    m_client->CreateAccount(signUp);
    QJsonObject coupons = ReadBody("t-1");
    m_client->GetCouponCount(coupons);
    QJsonObject activity {{"information_sources", "7"}, {"activity_identifier", "spring"}};
    m_client->GetActivityInfo("act-1", activity);
    // The stop is meant to hit open requests, so all four must have arrived first.
    QVERIFY(Service().WaitForRequests(4));

    m_client->StopRequest();
    // The two results are those of the coupon count and the activity; their order is left open by
    // looking each up by interface.
    QTRY_COMPARE(results.count(), 2);
    QCOMPARE(ResultCodes(results, CConnectServer::CouponCount), QList<int>({501}));
    QCOMPARE(ResultCodes(results, CConnectServer::ActivityInfo), QList<int>({501}));
    QCOMPARE(MapOf(ResultsOf(results, CConnectServer::ActivityInfo).at(0)),
             ResponseMap({{"requestId", "act-1"}}));
    // Gives a wrongly stopped sign-in or sign-up time to report. Unchanged counts afterwards show
    // that both are still running.
    QTest::qWait(kSettleMs);
    QCOMPARE(logins.count(), 0);
    QCOMPARE(results.count(), 2);
    QCOMPARE(withData.count(), 0);

    // Ends both remaining requests. The sign-in reports through SignalLoginResult and the sign-up
    // through signalRequestResult, so each is looked for in its own spy.
    emit m_client->SignalStopLoginOrRegisterRequest();
    QTRY_COMPARE(logins.count(), 1);
    QCOMPARE(logins.at(0).at(0).toInt(), 501);
    QCOMPARE(logins.at(0).at(1).toString(), QString());
    QTRY_COMPARE(ResultCodes(results, CConnectServer::Register), QList<int>({501}));
    QTRY_VERIFY(LogText().contains("login error:cancel."));
    QTRY_VERIFY(LogText().contains("[request cancel] Register."));
}

void TestClient::signOutReports200WhateverTheService_data()
{
    QTest::addColumn<bool>("notify");
    QTest::addColumn<bool>("failing");

    // There is no row for "not told, failing": without a request, a failing service makes no
    // difference.
    QTest::newRow("not told") << false << false;
    QTest::newRow("told, answered") << true << false;
    QTest::newRow("told, failing") << true << true;
}

void TestClient::signOutReports200WhateverTheService()
{
    QFETCH(bool, notify);
    QFETCH(bool, failing);
    if (failing)
        Service().SetReply("/logout", STScriptedReply::HttpError(502, "Bad Gateway"));
    QSignalSpy signOuts(m_client.get(), &CConnectServer::SignalLogoutResult);
    QSignalSpy results(m_client.get(), &CConnectServer::signalRequestResult);

    // Issued directly by the store, since a sign-in through the client would add to the request
    // count checked at the end.
    const QString token = m_service->Store().IssueToken(m_account.memberId);
    QJsonObject body {
        {"email", kEmail}, {"token", token}, {"information_sources", "7"}, {"lang", "English"}};
    m_client->LogOut(body, notify);
    // LogOut returns before it reports; the result arrives from the event loop even when no
    // request is sent.
    QCOMPARE(signOuts.count(), 0);
    QTRY_COMPARE(signOuts.count(), 1);
    QCOMPARE(signOuts.at(0).at(0).toInt(), 200);

    if (notify) {
        // The signal says 200 in both cases, so the service's real code can be seen only in the
        // log.
        const QString outcome = failing ? "502" : "200";
        QTRY_VERIFY(LogText().contains("[request result] Logout result " + outcome + "."));
        // The body above has no operating_system; the client adds it on the way out.
        QCOMPARE(Service().Requests().at(0).JsonBody().value("operating_system").toString(),
                 QString("mac"));
        // An answered sign-out withdraws the token from the store. The scripted 502 replaces that
        // handling, so the token still leads to an account exactly when failing is true.
        QCOMPARE(m_service->Store().AccountForToken(token).has_value(), failing);
    } else {
        QTest::qWait(kSettleMs);
    }
    QCOMPARE(Service().RequestCount(), notify ? 1 : 0);
    // Sign-out has a signal of its own and must not show up in the general one.
    QCOMPARE(results.count(), 0);
}

void TestClient::signInAnswerIsReadByKind_data()
{
    QTest::addColumn<QJsonObject>("data");
    QTest::addColumn<int>("memberId");
    QTest::addColumn<int>("hasRegisterPassword");

    const QJsonObject account {{"token", "t-7"},
                               {"email", "cy@kxmember.test"},
                               {"mobile", "+15550100"},
                               {"account_url", "https://account.kxmember.test/c"}};
    // Copies the common members and lays the row's own over them; a repeated key would replace the
    // common value.
    auto with = [account](const QJsonObject &more) {
        QJsonObject data = account;
        for (auto it = more.begin(); it != more.end(); ++it)
            data.insert(it.key(), it.value());
        return data;
    };
    QTest::newRow("numbers as texts")
        << with({{"member_id", "12345"}, {"has_register_password", "1"}}) << 12345 << 1;
    // The JSON kind decides, not the value: the number 12345 is read as 0, although the text
    // "12345" gives 12345.
    QTest::newRow("member id as JSON number")
        << with({{"member_id", 12345}, {"has_register_password", "1"}}) << 0 << 1;
    // A missing flag counts as 1.
    QTest::newRow("password flag missing") << with({{"member_id", "12345"}}) << 12345 << 1;
    QTest::newRow("password flag text 0")
        << with({{"member_id", "12345"}, {"has_register_password", "0"}}) << 12345 << 0;
    // The flag is present but no text, so it is read as 0. That differs from a missing flag, which
    // gives 1.
    QTest::newRow("password flag JSON number 1")
        << with({{"member_id", "12345"}, {"has_register_password", 1}}) << 12345 << 0;
}

void TestClient::signInAnswerIsReadByKind()
{
    QFETCH(QJsonObject, data);
    QFETCH(int, memberId);
    QFETCH(int, hasRegisterPassword);
    Service().QueueReply("/login", Ok(data));
    QSignalSpy results(m_client.get(), &CConnectServer::SignalLoginResult);

    QJsonObject body = SignInBody("cy@kxmember.test", "sent-value");
    QVERIFY(m_client->LogIn(body, false));
    QTRY_COMPARE(results.count(), 1);
    // Code, token, the flag passed to LogIn and the password flag from the answer, in that order.
    QCOMPARE(results.at(0), QVariantList({200, QString("t-7"), false, hasRegisterPassword}));

    const STMemberInfo stored = StoredMember();
    QCOMPARE(stored.member_id, memberId);
    QCOMPARE(stored.email, QString("cy@kxmember.test"));
    QCOMPARE(stored.mobile, QString("+15550100"));
    QCOMPARE(stored.url, QString("https://account.kxmember.test/c"));
    // The answer carries no password; the stored one is taken from the body that was sent.
    QCOMPARE(stored.psw, QString("sent-value"));
    QCOMPARE(stored.token, QString("t-7"));
}

void TestClient::signInWritesTheMemberFileOnlyOn200_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("scripted");
    QTest::addColumn<int>("code");

    // An empty script means that none is queued and the service answers from its store.
    QTest::newRow("right password") << kPasswordValue << QByteArray() << 200;
    QTest::newRow("wrong password") << CPublicFunction::encryptMd5("guess") << QByteArray() << 409;
    // HTTP 200 with a body that is no JSON: the client reports its own 199 and not the service's
    // code.
    QTest::newRow("answer not JSON") << kPasswordValue << QByteArray("<html>busy</html>") << 199;
}

void TestClient::signInWritesTheMemberFileOnlyOn200()
{
    QFETCH(QString, password);
    QFETCH(QByteArray, scripted);
    QFETCH(int, code);
    if (!scripted.isEmpty())
        Service().QueueReply("/login", STScriptedReply::Raw(200, scripted));
    // An older member is written first, so a failed sign-in that cleared or overwrote the file
    // would be noticed; an empty file could not show that.
    STMemberInfo earlier;
    earlier.email = "old@kxmember.test";
    earlier.token = "old-token";
    earlier.member_id = 5;
    QVERIFY(CParseMemberInfo::WirteAccountInfo(earlier));
    QSignalSpy results(m_client.get(), &CConnectServer::SignalLoginResult);

    QJsonObject body = SignInBody(kEmail, password);
    QVERIFY(m_client->LogIn(body, false));
    QTRY_COMPARE(results.count(), 1);
    QCOMPARE(results.at(0).at(0).toInt(), code);

    const STMemberInfo stored = StoredMember();
    if (code == 200) {
        QCOMPARE(stored.email, kEmail);
        QCOMPARE(stored.member_id, int(m_account.memberId));
        QCOMPARE(stored.token, results.at(0).at(1).toString());
        QCOMPARE(stored.psw, password);
        // The token read back belongs to the same account in the service's store, so the file
        // holds a token that can be used for later reads.
        QCOMPARE(m_service->Store().AccountForToken(stored.token)->memberId, m_account.memberId);
    } else {
        QCOMPARE(results.at(0).at(1).toString(), QString());
        QCOMPARE(results.at(0).at(3).toInt(), 1);
        QCOMPARE(stored.email, earlier.email);
        QCOMPARE(stored.token, earlier.token);
        QCOMPARE(stored.member_id, earlier.member_id);
    }
}

void TestClient::memberInformationIsReadByKind_data()
{
    QTest::addColumn<QJsonValue>("vipType");
    QTest::addColumn<QJsonValue>("productVipType");
    QTest::addColumn<bool>("isMemberVip");
    QTest::addColumn<bool>("isProductVip");

    QTest::newRow("texts 2") << QJsonValue("2") << QJsonValue("2") << true << true;
    // As at sign-in, the text counts and the number does not: a JSON 2 leaves both flags false.
    QTest::newRow("JSON numbers 2") << QJsonValue(2) << QJsonValue(2) << false << false;
    // Different values for the two members show that each flag is read from its own.
    QTest::newRow("texts 1 and 2") << QJsonValue("1") << QJsonValue("2") << false << true;
}

void TestClient::memberInformationIsReadByKind()
{
    QFETCH(QJsonValue, vipType);
    QFETCH(QJsonValue, productVipType);
    QFETCH(bool, isMemberVip);
    QFETCH(bool, isProductVip);
    Service().QueueReply("/info",
                         Ok(QJsonObject {{"vip_type", vipType},
                                         {"vip_type_of_product", productVipType},
                                         {"first_name", "Dee"},
                                         {"email", "dee@kxmember.test"},
                                         {"notice_email", "news@kxmember.test"},
                                         {"mobile", "+15550111"},
                                         {"head_photo", "https://cdn.test/dee.png"}}));
    // A reference to the cached record, not a copy: the assignments below change what the client
    // finds when it completes the answer.
    STMemberInfo &cached = CCacheMemberData::GetInstance()->m_stMemberInfo;
    cached.token = "t-8";
    cached.psw = "stored-value";
    cached.member_id = 77;
    cached.url = "https://account.kxmember.test/d";
    QSignalSpy results(m_client.get(), &CConnectServer::signalRequestResult);

    QJsonObject body = ReadBody("t-8");
    m_client->RequestBaseInfo(body);
    QTRY_COMPARE(results.count(), 1);
    QCOMPARE(results.at(0).at(0).toInt(), int(CConnectServer::MemberInfo));
    QCOMPARE(results.at(0).at(1).toInt(), 200);
    // The signal brings no member data along; receivers have to read the stored member.
    QVERIFY(MapOf(results.at(0)).empty());

    const STMemberInfo stored = StoredMember();
    QCOMPARE(stored.is_member_vip, isMemberVip);
    QCOMPARE(stored.is_product_vip, isProductVip);
    QCOMPARE(stored.member_name, QString("Dee"));
    QCOMPARE(stored.email, QString("dee@kxmember.test"));
    QCOMPARE(stored.notify_email, QString("news@kxmember.test"));
    QCOMPARE(stored.mobile, QString("+15550111"));
    // What the answer does not carry comes from the cached record.
    QCOMPARE(stored.member_id, 77);
    QCOMPARE(stored.token, QString("t-8"));
    QCOMPARE(stored.psw, QString("stored-value"));
    QCOMPARE(stored.url, QString("https://account.kxmember.test/d"));
    // The photo address is looked up in the cache and not in the stored record.
    QCOMPARE(CCacheMemberData::GetInstance()->GetHeadPhotoUrl(),
             QString("https://cdn.test/dee.png"));
}

void TestClient::failedMemberInformationWritesNothing()
{
    // init() left this empty, and an empty value could not tell an untouched address from a
    // cleared one.
    CCacheMemberData::GetInstance()->SetHeadPhotoUrl("https://cdn.test/kept.png");
    QSignalSpy results(m_client.get(), &CConnectServer::signalRequestResult);

    QJsonObject body = ReadBody("unknown-token");
    m_client->RequestBaseInfo(body);
    QTRY_COMPARE(results.count(), 1);
    QCOMPARE(results.at(0).at(1).toInt(), 401);
    STMemberInfo stored;
    // init() removed the member data, so a successful read here would mean that the refused
    // request had written some.
    QVERIFY(!CParseMemberInfo::ReadHasTokenInfo(stored));
    QCOMPARE(CCacheMemberData::GetInstance()->GetHeadPhotoUrl(),
             QString("https://cdn.test/kept.png"));
}

// The service refuses a wrong signature with 4001; these reads pass its check.
void TestClient::signedReadsWithARealTokenAreAccepted()
{
    const QString token = SignIn();
    QVERIFY(!token.isEmpty());
    // One offer from an earlier answer. The final count must equal the catalogue's, so the new
    // offers have to replace this one and not join it.
    NonTokenCache earlierOffers;
    earlierOffers.license.append(STLicenseInfo());
    QVERIFY(CParseMemberInfo::WirteNonTokenInfo(earlierOffers));
    QSignalSpy results(m_client.get(), &CConnectServer::signalRequestResult);

    QJsonObject info = ReadBody(token);
    m_client->RequestBaseInfo(info);
    QTRY_COMPARE(results.count(), 1);
    QJsonObject benefits = ReadBody(token);
    m_client->RequestPermissionInfoAsync(benefits);
    QJsonObject offers = ReadBody(token);
    m_client->RequestLisenceInfo(offers);
    QJsonObject coupons = ReadBody(token);
    coupons.insert("status", 1);
    m_client->GetCouponCount(coupons);
    // The last three requests run in parallel and are awaited together; no order among their
    // results is assumed.
    QTRY_COMPARE(results.count(), 4);
    for (const QList<QVariant> &row : qAsConst(results))
        QCOMPARE(row.at(1).toInt(), 200);
    QCOMPARE(ResultCodes(results, CConnectServer::CouponCount), QList<int>({200}));
    // Values in the map are texts, so the count is compared with "2".
    QCOMPARE(Member(MapOf(ResultsOf(results, CConnectServer::CouponCount).at(0)), "count"),
             QString("2"));
    QJsonObject syncBenefits = ReadBody(token);
    // Blocks until the answer has been handled and returns true on success, so the stored data can
    // be read right after it.
    QVERIFY(m_client->RequestPermissionInfoSync(syncBenefits));

    const STMemberInfo stored = StoredMember();
    QCOMPARE(stored.member_name, m_account.firstName);
    QVERIFY(stored.is_member_vip);
    // The benefits were read twice, first in the background and then by waiting. A size equal to
    // the sample's shows that the second answer did not add to the first.
    QCOMPARE(stored.permission.size(), CAccountSamples::Benefits().size());
    NonTokenCache storedOffers;
    QVERIFY(CParseMemberInfo::ReadNonTokenInfo(storedOffers));
    QCOMPARE(storedOffers.license.size(), CAccountSamples::Catalog().offers.size());
    QCOMPARE(CCacheMemberData::GetInstance()->GetHeadPhotoUrl(), m_account.headPhoto);

    QTRY_VERIFY(LogText().contains("[request result] Get permissions result 200."));
    const QString log = LogText();
    QVERIFY(log.contains("[request start] Query basic member information."));
    QVERIFY(log.contains("login start."));
    QVERIFY(log.contains("login result:200."));
    // Token, password digest and signature must stay out of the log. The lines found just before
    // show that it was really written and not merely empty.
    QVERIFY(!log.contains(token));
    QVERIFY(!log.contains(kPasswordValue));
    QVERIFY(!log.contains("sign="));
}

void TestClient::unsignableRequestsAreNotSentAndReport199()
{
    const QString keysPath = CHostBundle::MemberResources() + "conf/keys.ini";
    QFile keysFile(keysPath);
    QVERIFY(keysFile.open(QIODevice::ReadOnly));
    // The original bytes are kept, since the key file belongs to resources that later tests use as
    // well.
    const QByteArray keys = keysFile.readAll();
    keysFile.close();
    // Runs on each way out, including a failed QVERIFY, which returns from the test at once. The
    // file is written before the reset, so that the keys are next taken from the restored text.
    const auto restore = qScopeGuard([&keys] {
        CHostBundle::WriteResource("conf/keys.ini", keys);
        CMemberKeys::Reset();
    });
    QByteArray withoutSuffix = keys;
    // Renaming the entry leaves the rest of the file as it was, so the missing suffix is the one
    // thing that keeps a request from being signed.
    withoutSuffix.replace("SignSuffix=", "UnusedSuffix=");
    QVERIFY(CHostBundle::WriteResource("conf/keys.ini", withoutSuffix));
    CMemberKeys::Reset();
    QSignalSpy results(m_client.get(), &CConnectServer::signalRequestResult);
    QSignalSpy withData(m_client.get(), &CConnectServer::signalRequestResultWithData);

    QJsonObject info = ReadBody("t-1");
    m_client->RequestBaseInfo(info);
    QJsonObject activity = ReadBody("t-1");
    m_client->GetActivityInfoForCurMember("act-2", activity);
    // Neither call reports before it returns; the two results come from the event loop, in the
    // order of the calls.
    QCOMPARE(results.count(), 0);
    QTRY_COMPARE(results.count(), 2);
    QCOMPARE(results.at(0).mid(0, 2), QVariantList({int(CConnectServer::MemberInfo), 199}));
    QCOMPARE(results.at(1).mid(0, 2),
             QVariantList({int(CConnectServer::ActivityInfoForMember), 199}));
    // The caller's request id is passed back even though nothing was sent, so the caller can match
    // the failure to its request.
    QCOMPARE(MapOf(results.at(1)), ResponseMap({{"requestId", "act-2"}}));

    QJsonObject benefits = ReadBody("t-1");
    QVERIFY(!m_client->RequestPermissionInfoSync(benefits));
    // The blocking read has already reported when it returns, so this count needs no waiting.
    QCOMPARE(results.count(), 3);
    QCOMPARE(results.at(2).mid(0, 2), QVariantList({int(CConnectServer::Permissions), 199}));
    QTest::qWait(kSettleMs);
    // The pause before this shows that an unsigned request is not sent late either.
    QCOMPARE(Service().RequestCount(), 0);
    QCOMPARE(withData.count(), 0);
    QVERIFY(!info.contains("sign"));
    QTRY_VERIFY(LogText().contains("[request unsigned] Query basic member information."));
}

void TestClient::heldBackSyncBenefitsReport199()
{
    // The first request has to stay open; a finished one would leave nothing for the second to
    // duplicate.
    Service().SetReply("/permissions", STScriptedReply::Withheld());
    QSignalSpy results(m_client.get(), &CConnectServer::signalRequestResult);

    // Benefits requests are signed, and the signature depends on the second. If a second ended
    // between the two calls, the bodies would differ and both would be sent.
    WaitForFreshSecond();
    QJsonObject running = ReadBody("t-1");
    m_client->RequestPermissionInfoAsync(running);
    QJsonObject same = ReadBody("t-1");
    QVERIFY(!m_client->RequestPermissionInfoSync(same));
    // Confirms the condition of the test after the fact: both calls ended up with equal bodies.
    QCOMPARE(running, same);
    // The one result belongs to the held-back read; the first request is still waiting for its
    // answer.
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.at(0).mid(0, 2), QVariantList({int(CConnectServer::Permissions), 199}));
    QVERIFY(Service().WaitForRequests(1));
    QTest::qWait(kSettleMs);
    QCOMPARE(Service().RequestCount(), 1);
}

void TestClient::answersWhoseFileWriteFailsStillReachTheSession_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("sign-in") << int(CConnectServer::Login);
    QTest::newRow("member information") << int(CConnectServer::MemberInfo);
    QTest::newRow("benefits, waited for") << int(CConnectServer::Permissions);
    QTest::newRow("offers") << int(CConnectServer::SkuList);
}

// The service's code stands and the session reads what the answer brought, not the older member
// the files still hold; the next answer writes it.
void TestClient::answersWhoseFileWriteFailsStillReachTheSession()
{
    QFETCH(int, index);
    // Not const, because Request() replaces it when the row signs in again.
    QString token = SignIn();
    QVERIFY(!token.isEmpty());
    // Written after the sign-in, so that the files hold a different member from the one the
    // answers describe. A value in the session then shows where it came from.
    STMemberInfo earlier;
    earlier.email = "old@kxmember.test";
    earlier.member_name = "Old";
    QVERIFY(CParseMemberInfo::WirteAccountAndBaseInfo(earlier));
    QVERIFY(CParseMemberInfo::WirteNonTokenInfo(NonTokenCache()));
    const QString dataFile = CPathConfig::GetInfoPath();
    const QString offersFile = CPathConfig::GetNonTokenInfoPath();
    const QByteArray dataBefore = CTestFiles::ReadAll(dataFile);
    const QByteArray offersBefore = CTestFiles::ReadAll(offersFile);

    int code = 0;
    {
        // The limit lasts as long as this object. The inner scope ends before the second request,
        // which is supposed to write normally.
        CFileSizeLimit limit(16);
        QVERIFY(limit.IsActive());
        code = Request(index, token);
    }
    QCOMPARE(code, 200);
    // Equal bytes show that the failed write left the old file whole, neither emptied nor cut
    // short.
    QCOMPARE(CTestFiles::ReadAll(dataFile), dataBefore);
    QCOMPARE(CTestFiles::ReadAll(offersFile), offersBefore);
    CCacheMemberData *cache = CCacheMemberData::GetInstance();
    // The cache's slots are called by hand with the code just received, which makes the session
    // take over the member.
    if (index == CConnectServer::Login)
        cache->SlotLoginResult(200, token, false);
    else
        cache->SlotMemberInfoResult(200);
    // A copy, so the second request cannot change what the first one left in the session.
    const STMemberInfo session = cache->m_stMemberInfo;

    QCOMPARE(Request(index, token), 200);
    // Which of the two files changes depends on the interface, so a change in either one is
    // enough.
    QVERIFY(CTestFiles::ReadAll(dataFile) != dataBefore
            || CTestFiles::ReadAll(offersFile) != offersBefore);
    STMemberInfo onDisk;
    CParseMemberInfo::ReadMemberData(onDisk);
    if (index == CConnectServer::Login || index == CConnectServer::MemberInfo) {
        QCOMPARE(session.email, kEmail);
        QCOMPARE(onDisk.email, kEmail);
    }
    if (index == CConnectServer::MemberInfo) {
        // The name must differ from "Old", which is what the file would have supplied.
        QVERIFY(session.member_name != earlier.member_name);
        QCOMPARE(session.member_name, onDisk.member_name);
    }
    if (index == CConnectServer::Permissions) {
        // Checked first, because two empty lists would compare equal and prove nothing.
        QVERIFY(!session.permission.isEmpty());
        QCOMPARE(session.permission, onDisk.permission);
    }
    if (index == CConnectServer::SkuList) {
        QVERIFY(!session.license.isEmpty());
        QCOMPARE(session.license, onDisk.license);
    }
}

// Sends one request and returns the code from its signal, or -1 when none arrives in time. The
// token is an input for the signed reads and an output for the sign-in.
int TestClient::Request(int index, QString &token)
{
    QSignalSpy logins(m_client.get(), &CConnectServer::SignalLoginResult);
    QSignalSpy results(m_client.get(), &CConnectServer::signalRequestResult);
    QJsonObject body = index == CConnectServer::Login ? SignInBody() : ReadBody(token);
    if (index == CConnectServer::Login) {
        m_client->LogIn(body, false);
        if (!logins.wait(kTimeoutWaitMs))
            return -1;
        token = logins.at(0).at(1).toString();
        return logins.at(0).at(0).toInt();
    }
    // An index other than Login, Permissions and MemberInfo ends in the last branch and asks for
    // the offers.
    if (index == CConnectServer::Permissions)
        m_client->RequestPermissionInfoSync(body);
    else if (index == CConnectServer::MemberInfo)
        m_client->RequestBaseInfo(body);
    else
        m_client->RequestLisenceInfo(body);
    // wait() counts only signals that come after it starts, and the blocking read has already
    // emitted when it returns. Without the check for a row, that case would sit out the full limit
    // and give -1.
    if (results.isEmpty() && !results.wait(kTimeoutWaitMs))
        return -1;
    return results.at(0).at(1).toInt();
}

void TestClient::answerAboveTheSizeCapIsUnusable_data()
{
    QTest::addColumn<int>("padding");
    QTest::addColumn<int>("code");
    // The envelope around the padding is far smaller than the kilobyte left free.
    QTest::newRow("just under the cap") << 8 * 1024 * 1024 - 1024 << 200;
    // The padding alone is 8388608 bytes, so whatever the envelope adds takes the answer over the
    // cap. The row above has 8387584 and stays below it.
    QTest::newRow("over the cap") << 8 * 1024 * 1024 << 199;
}

void TestClient::answerAboveTheSizeCapIsUnusable()
{
    QFETCH(int, padding);
    QFETCH(int, code);
    Service().SetReply("/record-time", Ok(QJsonObject {{"padding", QString(padding, 'x')}}));
    QSignalSpy results(m_client.get(), &CConnectServer::signalRequestResult);

    QJsonObject body {{"information_sources", "7"}, {"equipment_code", "PC-1"}};
    m_client->RecordDateTime(body);
    QTRY_COMPARE(results.count(), 1);
    QCOMPARE(results.at(0).mid(0, 2), QVariantList({int(CConnectServer::RecordTime), code}));
    // Checks both outcomes at once: the full padding must arrive, or, for an unusable answer, a
    // missing member gives a null text of size 0.
    QCOMPARE(Member(MapOf(results.at(0)), "padding").size(), code == 200 ? padding : 0);
}

void TestClient::signUpAddsThePasswordOnlyOn200_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<int>("code");

    QTest::newRow("new account") << "bo@kxmember.test" << 200;
    // This address belongs to the account that init() adds, so the service refuses it.
    QTest::newRow("address taken") << kEmail << 406;
}

void TestClient::signUpAddsThePasswordOnlyOn200()
{
    QFETCH(QString, email);
    QFETCH(int, code);
    QSignalSpy results(m_client.get(), &CConnectServer::signalRequestResult);

    QJsonObject body = SignUpBody(email);
    m_client->CreateAccount(body);
    QTRY_COMPARE(results.count(), 1);
    QCOMPARE(results.at(0).mid(0, 2), QVariantList({int(CConnectServer::Register), code}));
    const ResponseMap map = MapOf(results.at(0));
    if (code != 200) {
        // Nothing is passed on after a refusal, the password included.
        QVERIFY(map.empty());
        return;
    }
    const std::optional<STSampleAccount> account = m_service->Store().FindAccount(email);
    QVERIFY(account);
    // Compared with the body that was sent, since it is the client that puts the password into the
    // map.
    QCOMPARE(Member(map, "password"), body.value("password").toString());
    QCOMPARE(Member(map, "email"), email);
    QCOMPARE(Member(map, "member_id"), QString::number(account->memberId));
    // The token from the map must lead to the new account in the store, so a caller can go on with
    // it without signing in.
    QCOMPARE(m_service->Store().AccountForToken(Member(map, "token"))->memberId, account->memberId);
}

void TestClient::checkAuthJoinsTheProviders_data()
{
    QTest::addColumn<STScriptedReply>("reply");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("providers");

    QTest::newRow("two providers")
        << Ok(QJsonObject {{"provider", QJsonArray {"google", "apple"}}}) << 200 << "google;apple";
    // An empty list brings no provider member at all, the same as data that is not an object.
    QTest::newRow("empty list") << Ok(QJsonObject {{"provider", QJsonArray()}}) << 200 << QString();
    // The number becomes an empty text but keeps its place in the list, so the separator after
    // "google" remains.
    QTest::newRow("element not a text")
        << Ok(QJsonObject {{"provider", QJsonArray {"google", 5}}}) << 200 << "google;";
    QTest::newRow("data not an object") << Ok(QJsonArray {"google"}) << 200 << QString();
    // The refusal carries a provider list on purpose: with a code other than 200 it must not reach
    // the map.
    QTest::newRow("refused") << STScriptedReply::Json(
        400, "failed", QJsonObject {{"provider", QJsonArray {"google"}}})
                             << 400 << QString();
}

void TestClient::checkAuthJoinsTheProviders()
{
    QFETCH(STScriptedReply, reply);
    QFETCH(int, code);
    QFETCH(QString, providers);
    Service().QueueReply("/check-auth", reply);
    QSignalSpy results(m_client.get(), &CConnectServer::signalRequestResult);

    QJsonObject body {
        {"information_sources", "7"}, {"equipment_code", "PC-1"}, {"lang", "English"}};
    m_client->CheckThirdPartyAuth("auth-1", body);
    QTRY_COMPARE(results.count(), 1);
    QCOMPARE(results.at(0).mid(0, 2), QVariantList({int(CConnectServer::CheckAuth), code}));
    ResponseMap expected {{"requestId", "auth-1"}};
    // A null text marks the rows that expect no provider member; their map holds just the request
    // id.
    if (!providers.isNull())
        expected["provider"] = providers.toStdString();
    QCOMPARE(MapOf(results.at(0)), expected);
    // The members are given as a body object, yet this interface is asked with GET.
    QCOMPARE(Service().Requests().at(0).method, QByteArray("GET"));
}

void TestClient::activityAnswersComeWithTheirData_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("code");

    // The two rows also differ in code: with 200 and with 486 alike, the data must reach the
    // caller.
    QTest::newRow("activity") << int(CConnectServer::ActivityInfo) << "/get-activity-info" << 200;
    QTest::newRow("activity for the member")
        << int(CConnectServer::ActivityInfoForMember) << "/get-activity-data" << 486;
}

void TestClient::activityAnswersComeWithTheirData()
{
    QFETCH(int, index);
    QFETCH(QString, path);
    QFETCH(int, code);
    const STScriptedReply reply
        = STScriptedReply::Json(code, "", QJsonObject {{"invite_code", "INV-1"}, {"reward", 3}});
    Service().QueueReply(path, reply);
    QSignalSpy results(m_client.get(), &CConnectServer::signalRequestResult);
    QSignalSpy withData(m_client.get(), &CConnectServer::signalRequestResultWithData);

    QJsonObject body = ReadBody("t-1");
    body.insert("invite_code", "INV-1");
    if (index == CConnectServer::ActivityInfo)
        m_client->GetActivityInfo("act-3", body);
    else
        m_client->GetActivityInfoForCurMember("act-3", body);
    QTRY_COMPARE(withData.count(), 1);
    QCOMPARE(withData.at(0).mid(0, 2), QVariantList({index, code}));
    QCOMPARE(MapOf(withData.at(0)), ResponseMap({{"requestId", "act-3"}}));
    // The fourth argument is the service's body byte for byte, so receivers can parse it
    // themselves and the number 3 keeps its JSON kind.
    QCOMPARE(withData.at(0).at(3).toByteArray(), reply.body);
    // Both bodies hold a token, but only the request for the member is signed.
    QCOMPARE(Service().Requests().at(0).JsonBody().contains("sign"),
             index == CConnectServer::ActivityInfoForMember);
    QTest::qWait(kSettleMs);
    // An answer with data is reported through one signal alone; the pause gives a second report
    // time to show up.
    QCOMPARE(results.count(), 0);
}

void TestClient::genericRoadPutsTheCallersRequestIdFirst_data()
{
    QTest::addColumn<QString>("requestId");
    QTest::addColumn<QString>("echoed");

    QTest::newRow("given") << "mine"
                           << "mine";
    // An empty id does not take the place, so the requestId from the answer comes through.
    QTest::newRow("empty") << QString() << "theirs";
}

void TestClient::genericRoadPutsTheCallersRequestIdFirst()
{
    QFETCH(QString, requestId);
    QFETCH(QString, echoed);
    Service().QueueReply("/check-tourists-login",
                         Ok(QJsonObject {{"requestId", "theirs"}, {"token", "t-9"}}));
    QSignalSpy results(m_client.get(), &CConnectServer::signalRequestResult);

    QJsonObject body {{"software_login_code", "code-1"}, {"information_sources", "7"}};
    m_client->CheckAccountForGuest(requestId, body);
    QTRY_COMPARE(results.count(), 1);
    QCOMPARE(results.at(0).mid(0, 2), QVariantList({int(CConnectServer::CheckTouristsLogin), 200}));
    // With "mine" given and "theirs" in the answer, the map holds "mine"; the other members of the
    // answer stay as they are.
    QCOMPARE(MapOf(results.at(0)),
             ResponseMap({{"requestId", echoed.toStdString()}, {"token", "t-9"}}));
}

void TestClient::activityStatusTellsWhetherTheCodeIsUsable_data()
{
    QTest::addColumn<STScriptedReply>("reply");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<int>("code");

    QTest::newRow("usable") << Ok(QJsonObject {{"status", "1"}}) << true << 200;
    QTest::newRow("used") << Ok(QJsonObject {{"status", "0"}}) << false << 200;
    // Only the text "1" makes a code usable. The number 1 gives false, while the request itself
    // still counts as answered with 200.
    QTest::newRow("status as JSON number") << Ok(QJsonObject {{"status", 1}}) << false << 200;
    QTest::newRow("invalid code") << STScriptedReply::Json(490, "invalid") << false << 490;
    QTest::newRow("not JSON") << STScriptedReply::Raw(200, "busy") << false << 199;
}

void TestClient::activityStatusTellsWhetherTheCodeIsUsable()
{
    QFETCH(STScriptedReply, reply);
    QFETCH(bool, usable);
    QFETCH(int, code);
    Service().QueueReply("/get-activity-status", reply);
    QSignalSpy results(m_client.get(), &CConnectServer::signalRequestResult);

    QJsonObject body {{"invite_code", "INV-1"}, {"information_sources", "7"}};
    // The call waits for the answer itself and emits the result before it returns, so the count on
    // the next line needs no QTRY. Its bool alone cannot tell a used code from a failed request;
    // the signal's code does.
    QCOMPARE(m_client->GetActivityStatus(body), usable);
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.at(0).mid(0, 2), QVariantList({int(CConnectServer::ActivityStatus), code}));
    QCOMPARE(Service().Requests().at(0).JsonBody().value("source_site").toString(), QString("us"));
}

void TestClient::addressesFollowTheBaseAddress()
{
    // Interface addresses are the base address from SetUrlInfo() with the path appended. The base
    // must come without a closing slash, or the result would have two.
    QCOMPARE(m_client->GetRecordInterface(), m_service->BaseUrl() + "/record-time");
    QCOMPARE(m_client->GetRecordInterfaceEx(), m_service->BaseUrl() + "/report-data");
    // The client passes its settings on to this shared instance, which hands them out as UTF-8
    // bytes.
    QCOMPARE(CConnectSupport::Instance()->GetBaseUrl(), m_service->BaseUrl().toUtf8());
    QCOMPARE(CConnectSupport::Instance()->GetSourceSite(), QByteArray("us"));
}

// Starts a QCoreApplication: the event loop that the signals and waits need, without widgets or a
// display.
QTEST_GUILESS_MAIN(TestClient)
#include "tst_client.moc"
