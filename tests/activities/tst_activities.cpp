/*
 * Drives the facade's five activity calls against a local account service and checks the value
 * returned at once and the signal that follows. A refused call returns its reason and sends
 * nothing; an accepted one returns ActivityOk and reports later, together with the name or invite
 * code it was started with. Facade, handler, cache and service are shared by all tests, so init
 * and cleanup reset the sign-in, the scripted replies and the recorded requests between them. The
 * last test follows the codes kept for a later sign-in or purchase page.
 */
#include "CAccountSamples.h"
#include "CAccountService.h"
#include "CCacheMemberData.h"
#include "CMemberHandler.h"
#include "CMemberManager.h"
#include "CPublicFunction.h"
#include "CUrlOpener.h"
#include "KXLog.h"

#include <QFile>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QtTest>

#include <functional>
#include <memory>

using ActivityCall = std::function<ENActivityRelatedErrorType(CMemberManager &)>;
// Lets QtTest store the calls in a data column. It has to stand at global scope, before the first
// use of the type in a table.
Q_DECLARE_METATYPE(ActivityCall)

namespace {

const QString kEmail = "ann@kxmember.test";
const QString kPassword = "secret-1";
const QString kInviteAddress = "https://www.kxmember.test/invite?from=app";
// Above the client's 20000 ms time-out.
constexpr int kTimeoutWaitMs = 30000;

// The paths behind the calls of StartAllFive. Tests script a reply for each of them; a path left
// out would get the service's real answer.
const QStringList kActivityPaths = {"/gen-invite-code", "/get-activity-info", "/get-activity-data",
                                    "/receive-reward", "/activity-report-data"};

// The library's single cache, which the tests write to directly to set up a signed-in or
// signed-out member.
CCacheMemberData &Cache()
{
    return *CCacheMemberData::GetInstance();
}

CMemberHandler &Handler()
{
    return *CMemberHandler::GetInstance();
}

QString LogPath()
{
    return QString::fromStdString(KXLogging::LogFolder()) + "/KXMember.log";
}

// Gives 0 while there is no log file, so a comparison of two sizes also works before the first
// line is written. A new QFile each time reads the present size.
qint64 LogSize()
{
    return QFile(LogPath()).size();
}

QString LogText()
{
    QFile file(LogPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The result type is the first argument of all five signals. The row must exist, so callers wait
// for the count first.
ENActivityRelatedErrorType TypeOf(const QSignalSpy &spy, int row = 0)
{
    return spy.at(row).at(0).value<ENActivityRelatedErrorType>();
}

// The five activity signals of the facade, heard together.
struct STActivitySpies
{
    // A spy records only what is emitted after it is made, so this is created before the calls
    // under test.
    explicit STActivitySpies(CMemberManager *facade)
        : created(facade, &CMemberManager::SignalCreateInvicodeResult)
        , activity(facade, &CMemberManager::SignalGetActivityResult)
        , memberActivity(facade, &CMemberManager::SignalGetActivityForCurMemberResult)
        , award(facade, &CMemberManager::SignalReceiveAwardResult)
        , mission(facade, &CMemberManager::SignalReportMissionResult)
    { }

    // A total of 5 may also be one signal twice and another not at all, so CheckAllFive looks at
    // each count as well.
    int Count() const
    {
        return created.count() + activity.count() + memberActivity.count() + award.count()
            + mission.count();
    }

    QSignalSpy created;
    QSignalSpy activity;
    QSignalSpy memberActivity;
    QSignalSpy award;
    QSignalSpy mission;
};

} // namespace

// The service is started once for the whole run here, because the facade is a single instance that
// keeps working with it.
class TestActivities : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void refusedCallsSendAndLogNothing_data();
    void refusedCallsSendAndLogNothing();
    void acceptedCallsAnswerWithTheirNameOrCode();
    void unsignedInviteCodeNeedsNoSignIn();
    void answerCodesMapToTheirTypes_data();
    void answerCodesMapToTheirTypes();
    void cancelledRequestsFailWithTheirNameOrCode();
    void timedOutRequestsFailWithTheirNameOrCode();
    void twoAwardsAreToldApartByTheirCodes();
    void missionCodesGoWithTheNextSignInAndPurchasePageOnce();

private:
    CLocalAccountService &Service() { return m_service->Service(); }
    // The member as the cache holds a confirmed sign-in, with a token the service issued.
    void SignIn();
    // Starts all five activity requests as the signed-in member.
    void StartAllFive(const QString &strInvicode);
    // The default wait is shorter than the client's time-out of 20000 ms, so a request that merely
    // times out does not pass as an answered one.
    void CheckAllFive(const STActivitySpies &spies, ENActivityRelatedErrorType type,
                      const QString &strInvicode, int timeoutMs = 10000);

    std::unique_ptr<CAccountService> m_service;
    // Lives as long as the test object, so the facade has its host in every test.
    QObject m_host;
    CMemberManager *m_pFacade = nullptr;
    // The sample member's id, from which SignIn has a new token issued.
    qint64 m_memberId = 0;
};

void TestActivities::initTestCase()
{
    // Comes before the facade is created and initialised, since InitData sends its first requests
    // right away.
    m_service = CAccountService::StartInBundle();
    QVERIFY(m_service);
    m_memberId
        = m_service->Store()
              .AddAccount(CAccountSamples::Member(kEmail, CPublicFunction::encryptMd5(kPassword)))
              .memberId;
    m_pFacade = CMemberManager::GetInstance(&m_host);
    // What InitData starts has ended, and logged, before any test counts requests or lines.
    QSignalSpy providers(&Handler(), &CMemberHandler::SignalCheckThirdPartyAuthResult);
    // Both spies stand before InitData, so an early result is still counted.
    QSignalSpy guest(&Handler(), &CMemberHandler::SignalRecordGuestInfoResult);
    m_pFacade->InitData("p7", "kxbrand", "Studio", true);
    QTRY_COMPARE(providers.count(), 1);
    QTRY_COMPARE(guest.count(), 1);
}

void TestActivities::init()
{
    // Each test begins signed out; one that needs the member calls SignIn itself.
    Cache().m_stMemberInfo = STMemberInfo();
    Cache().m_nMemberState = 0;
    Service().ClearRequests();
}

void TestActivities::cleanup()
{
    // Running requests are stopped first and the events handled here, so their late signals do not
    // reach the spies of the next test. Only then are the replies and the record cleared.
    emit Handler().SignalStopRequest();
    QCoreApplication::processEvents();
    Service().ClearReplies();
    Service().ClearRequests();
}

void TestActivities::SignIn()
{
    // Fills the cache without sending "/login", so the request count stays at 0. The token comes
    // from the service's store because signed requests have to be accepted with it.
    Cache().m_stMemberInfo.email = kEmail;
    Cache().m_stMemberInfo.token = m_service->Store().IssueToken(m_memberId);
    Cache().m_nMemberState = 1;
}

void TestActivities::StartAllFive(const QString &strInvicode)
{
    // A failed comparison leaves only this helper. The calling test goes on and fails in
    // CheckAllFive, where fewer than five signals arrive.
    QCOMPARE(m_pFacade->CreateInvicode("spring", kInviteAddress, true), ActivityOk);
    QCOMPARE(m_pFacade->GetActivityInfo("spring"), ActivityOk);
    QCOMPARE(m_pFacade->GetActivityInfoForCurMember(strInvicode), ActivityOk);
    QCOMPARE(m_pFacade->ReceiveAward(strInvicode), ActivityOk);
    QCOMPARE(m_pFacade->ReportMission(strInvicode), ActivityOk);
}

void TestActivities::CheckAllFive(const STActivitySpies &spies, ENActivityRelatedErrorType type,
                                  const QString &strInvicode, int timeoutMs)
{
    // Waits for the total first, since the five answers may come in any order.
    QTRY_COMPARE_WITH_TIMEOUT(spies.Count(), 5, timeoutMs);
    QCOMPARE(spies.created.count(), 1);
    QCOMPARE(TypeOf(spies.created), type);
    QCOMPARE(spies.created.at(0).at(1).toString(), QString("spring"));
    QCOMPARE(spies.activity.count(), 1);
    QCOMPARE(TypeOf(spies.activity), type);
    QCOMPARE(spies.activity.at(0).at(1).toString(), QString("spring"));
    QCOMPARE(spies.memberActivity.count(), 1);
    QCOMPARE(TypeOf(spies.memberActivity), type);
    QCOMPARE(spies.memberActivity.at(0).at(1).toString(), strInvicode);
    QCOMPARE(spies.award.count(), 1);
    // Award and mission signals have just the type and the code, so the whole list is compared.
    // The other three carry data as well, and only their first two arguments are looked at.
    QCOMPARE(spies.award.at(0), QVariantList({QVariant::fromValue(type), strInvicode}));
    QCOMPARE(spies.mission.count(), 1);
    QCOMPARE(spies.mission.at(0), QVariantList({QVariant::fromValue(type), strInvicode}));
}

void TestActivities::refusedCallsSendAndLogNothing_data()
{
    QTest::addColumn<ActivityCall>("call");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<int>("type");

    // The code is looked at before the sign-in, the name before the sign-in too.
    QTest::newRow("member's activity, empty code, signed out")
        << ActivityCall([](CMemberManager &f) { return f.GetActivityInfoForCurMember(""); })
        << false << int(ActivityEmptyInvicode);
    QTest::newRow("award, empty code, signed out")
        << ActivityCall([](CMemberManager &f) { return f.ReceiveAward(""); }) << false
        << int(ActivityEmptyInvicode);
    QTest::newRow("mission, empty code, signed out")
        << ActivityCall([](CMemberManager &f) { return f.ReportMission(""); }) << false
        << int(ActivityEmptyInvicode);
    QTest::newRow("award, empty code, signed in")
        << ActivityCall([](CMemberManager &f) { return f.ReceiveAward(""); }) << true
        << int(ActivityEmptyInvicode);
    // With a code given, the sign-in is the next thing to fail.
    QTest::newRow("member's activity, signed out")
        << ActivityCall([](CMemberManager &f) { return f.GetActivityInfoForCurMember("INV-1"); })
        << false << int(ActivityNotLoggedIn);
    QTest::newRow("award, signed out")
        << ActivityCall([](CMemberManager &f) { return f.ReceiveAward("INV-1"); }) << false
        << int(ActivityNotLoggedIn);
    QTest::newRow("mission, signed out")
        << ActivityCall([](CMemberManager &f) { return f.ReportMission("INV-1"); }) << false
        << int(ActivityNotLoggedIn);
    // The last argument asks for a signed request, and that is what needs the sign-in; the
    // unsigned form is accepted when signed out.
    QTest::newRow("signed invite code, signed out") << ActivityCall([](CMemberManager &f) {
        return f.CreateInvicode("spring", kInviteAddress, true);
    }) << false << int(ActivityNotLoggedIn);
    QTest::newRow("invite code, empty name, signed out") << ActivityCall([](CMemberManager &f) {
        return f.CreateInvicode("", kInviteAddress, true);
    }) << false << int(ActivityEmptyName);
    QTest::newRow("activity information, empty name")
        << ActivityCall([](CMemberManager &f) { return f.GetActivityInfo(""); }) << true
        << int(ActivityEmptyName);
}

void TestActivities::refusedCallsSendAndLogNothing()
{
    QFETCH(ActivityCall, call);
    QFETCH(bool, signedIn);
    QFETCH(int, type);
    if (signedIn)
        SignIn();
    STActivitySpies spies(m_pFacade);
    // Taken right before the call, so nothing logged during the set-up is counted.
    const qint64 logSize = LogSize();

    QCOMPARE(int(call(*m_pFacade)), type);
    // There is no event to wait for when nothing should happen. The 300 ms give a request or
    // signal sent by mistake the time to show up.
    QTest::qWait(300);
    QCOMPARE(Service().RequestCount(), 0);
    QCOMPARE(spies.Count(), 0);
    QCOMPARE(LogSize(), logSize);
}

void TestActivities::acceptedCallsAnswerWithTheirNameOrCode()
{
    SignIn();
    STActivitySpies spies(m_pFacade);
    QCOMPARE(m_pFacade->CreateInvicode("spring", kInviteAddress, true), ActivityOk);
    // The other calls need the invite code from this answer, so it is awaited before they start.
    QTRY_COMPARE(spies.created.count(), 1);
    const QVariantList created = spies.created.at(0);
    QCOMPARE(TypeOf(spies.created), ActivityOk);
    QCOMPARE(created.at(1).toString(), QString("spring"));
    const QString code = created.at(2).toString();
    // The store must know the code, which shows that it was created by the service and handed on
    // unchanged.
    QVERIFY(m_service->Store().InviteCode(code));
    QCOMPARE(QUrlQuery(QUrl(created.at(3).toString())).queryItemValue("invite_code"), code);
    QCOMPARE(Service().LastBodyOf("/gen-invite-code").value("token").toString(),
             Cache().m_stMemberInfo.token);

    QCOMPARE(m_pFacade->GetActivityInfo("spring"), ActivityOk);
    QCOMPARE(m_pFacade->GetActivityInfoForCurMember(code), ActivityOk);
    QCOMPARE(m_pFacade->ReceiveAward(code), ActivityOk);
    QCOMPARE(m_pFacade->ReportMission(code), ActivityOk);
    // The first signal plus one for each of the four calls above makes five.
    QTRY_COMPARE(spies.Count(), 5);
    // Leaves out the third argument, the answer's data, which is parsed separately below.
    QCOMPARE(spies.activity.at(0).mid(0, 2),
             QVariantList({QVariant::fromValue(ActivityOk), QString("spring")}));
    QCOMPARE(spies.memberActivity.at(0).mid(0, 2),
             QVariantList({QVariant::fromValue(ActivityOk), code}));
    QCOMPARE(spies.award.at(0), QVariantList({QVariant::fromValue(ActivityOk), code}));
    QCOMPARE(spies.mission.at(0), QVariantList({QVariant::fromValue(ActivityOk), code}));
    // The answer's data is handed on as it came; the member's activity knows the code's name.
    const QJsonObject activity = QJsonDocument::fromJson(spies.activity.at(0).at(2).toByteArray())
                                     .object()
                                     .value("data")
                                     .toObject();
    QCOMPARE(activity.value("activity_identifier").toString(), QString("spring"));
    const QJsonObject memberActivity
        = QJsonDocument::fromJson(spies.memberActivity.at(0).at(2).toByteArray())
              .object()
              .value("data")
              .toObject();
    QCOMPARE(memberActivity.value("invite_code").toString(), code);
    QCOMPARE(memberActivity.value("activity_identifier").toString(), QString("spring"));
    // The award has to have reached the store and not only produced a signal.
    QVERIFY(m_service->Store().InviteCode(code)->rewardReceived);
}

void TestActivities::unsignedInviteCodeNeedsNoSignIn()
{
    STActivitySpies spies(m_pFacade);
    QCOMPARE(m_pFacade->CreateInvicode("spring", kInviteAddress, false), ActivityOk);
    QTRY_COMPARE(spies.created.count(), 1);
    QCOMPARE(TypeOf(spies.created), ActivityOk);
    QVERIFY(m_service->Store().InviteCode(spies.created.at(0).at(2).toString()));
    const QJsonObject body = Service().LastBodyOf("/gen-invite-code");
    // The members are absent altogether, not sent with empty values.
    QVERIFY(!body.contains("token"));
    QVERIFY(!body.contains("sign"));
    QCOMPARE(body.value("activity_identifier").toString(), QString("spring"));
}

void TestActivities::answerCodesMapToTheirTypes_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("type");
    // Builds an answer such as {"code":481,"msg":"m"} and names the row after the code.
    const auto row = [](int code, ENActivityRelatedErrorType type) {
        QTest::addRow("%d", code) << QJsonDocument(QJsonObject {{"code", code}, {"msg", "m"}})
                                         .toJson(QJsonDocument::Compact)
                                  << int(type);
    };
    row(200, ActivityOk);
    row(481, ActivityCode481);
    // The codes between 481 and 492 are not all mapped: 482, 485, 487, 488 and 491 count as a
    // plain failure, so a new code in this range needs its own row.
    row(482, ActivityFailed);
    row(483, ActivityCode483);
    row(484, ActivityCode484);
    row(485, ActivityFailed);
    row(486, ActivityCode486);
    row(487, ActivityFailed);
    row(488, ActivityFailed);
    row(489, ActivityCode489);
    row(490, ActivityCode490);
    row(491, ActivityFailed);
    row(492, ActivityCode492);
    // A 401 from the service is a plain failure as well. ActivityNotLoggedIn is what a call
    // returns at once when the cache has no signed-in member.
    row(401, ActivityFailed);
    row(500, ActivityFailed);
    QTest::newRow("not JSON (199)") << QByteArray("<html>busy</html>") << int(ActivityFailed);
    QTest::newRow("no code") << QByteArray(R"({"msg":"m"})") << int(ActivityFailed);
}

// Every one of the five signals maps the same answer alike.
void TestActivities::answerCodesMapToTheirTypes()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, type);
    SignIn();
    // The reply's own status is 200 in every row, so only the code inside the body decides the
    // type.
    for (const QString &path : kActivityPaths)
        Service().SetReply(path, STScriptedReply::Raw(200, answer));
    STActivitySpies spies(m_pFacade);
    // "INV-1" is not in the store, which does not matter because the scripted reply is given
    // before the service looks at the request.
    StartAllFive("INV-1");
    CheckAllFive(spies, ENActivityRelatedErrorType(type), "INV-1");
}

void TestActivities::cancelledRequestsFailWithTheirNameOrCode()
{
    SignIn();
    for (const QString &path : kActivityPaths)
        Service().SetReply(path, STScriptedReply::Withheld());
    STActivitySpies spies(m_pFacade);
    QSignalSpy handlerActivity(&Handler(), &CMemberHandler::SignalGetActivityInfoResult);
    StartAllFive("INV-1");
    // All five have to be under way, or the stop would come before some of them reached the
    // service.
    QVERIFY(Service().WaitForRequests(5));

    emit Handler().SignalStopRequest();
    CheckAllFive(spies, ActivityFailed, "INV-1");
    // The information requests' cancel comes without data.
    QCOMPARE(handlerActivity.count(), 1);
    // The handler reports a cancel as code 501, which the facade turns into ActivityFailed.
    QCOMPARE(handlerActivity.at(0).at(0).value<CommonResponseData>().code, 501);
    QVERIFY(spies.activity.at(0).at(2).toByteArray().isEmpty());
    QVERIFY(spies.memberActivity.at(0).at(2).toByteArray().isEmpty());
}

// The one slow test: all five wait for the time-out side by side.
void TestActivities::timedOutRequestsFailWithTheirNameOrCode()
{
    SignIn();
    for (const QString &path : kActivityPaths)
        Service().SetReply(path, STScriptedReply::Withheld());
    STActivitySpies spies(m_pFacade);
    // Started together, the five need about 20 seconds in all and not 20 seconds each.
    StartAllFive("INV-2");
    CheckAllFive(spies, ActivityFailed, "INV-2", kTimeoutWaitMs);
}

void TestActivities::twoAwardsAreToldApartByTheirCodes()
{
    SignIn();
    const QString fresh = m_service->Store().CreateInviteCode("spring").code;
    const QString received = m_service->Store().CreateInviteCode("spring").code;
    // Takes one reward directly in the store, so the facade's call for that code is the second one
    // and answers 489.
    QVERIFY(m_service->Store().ReceiveReward(received));
    QSignalSpy awards(m_pFacade, &CMemberManager::SignalReceiveAwardResult);

    QCOMPARE(m_pFacade->ReceiveAward(received), ActivityOk);
    QCOMPARE(m_pFacade->ReceiveAward(fresh), ActivityOk);
    QTRY_COMPARE(awards.count(), 2);
    // Sorted by code because the two answers may arrive in either order.
    QMap<QString, ENActivityRelatedErrorType> byCode;
    for (const QVariantList &award : qAsConst(awards))
        byCode.insert(award.at(1).toString(), award.at(0).value<ENActivityRelatedErrorType>());
    // The fallback is a type that neither check expects, so a code without a signal fails here.
    QCOMPARE(byCode.value(fresh, ActivityFailed), ActivityOk);
    QCOMPARE(byCode.value(received, ActivityFailed), ActivityCode489);
}

// Each mission keeps its own code until its next use: the sign-in takes only its own.
void TestActivities::missionCodesGoWithTheNextSignInAndPurchasePageOnce()
{
    // Remembered so that only lines written by this test are searched.
    const qint64 logSize = LogSize();
    m_pFacade->SetInvicodeForMission("MISSION-OLD", MissionLoginOrRegister);
    // Replaces MISSION-OLD, as both are for the same mission. MISSION-B is for the other one and
    // is kept beside it.
    m_pFacade->SetInvicodeForMission("MISSION-A", MissionLoginOrRegister);
    m_pFacade->SetInvicodeForMission("MISSION-B", MissionPurchase);
    QVERIFY(LogText().mid(int(logSize)).contains("set invicode:MISSION-A for mission:0"));
    QVERIFY(LogText().mid(int(logSize)).contains("set invicode:MISSION-B for mission:1"));

    QSignalSpy logins(&Handler(), &CMemberHandler::SignalLoginResult);
    for (int i = 0; i < 2; ++i) {
        // The first sign-in takes the code along, the second has to go without. Each is awaited
        // before the next starts, so the order of the requests is certain.
        QVERIFY(Handler().LogIn(kEmail, kPassword, QString(), QString()));
        QTRY_COMPARE(logins.count(), i + 1);
    }
    QStringList sent;
    for (const STRecordedRequest &request : Service().Requests()) {
        // Other requests may be recorded around a sign-in and are passed over.
        if (request.path == "/login")
            sent << request.JsonBody().value("invicode").toString();
    }
    // Shows three things at once: the newer code won, it was sent once, and the purchase code was
    // left alone.
    QCOMPARE(sent, QStringList({"MISSION-A", QString()}));

    QList<QUrl> pages;
    // Catches the pages in a list so that no browser opens; true tells the caller that the page
    // was opened.
    CUrlOpener::SetBrowser([&pages](const QUrl &url) {
        pages << url;
        return true;
    });
    m_pFacade->OpenLicenseUrl("https://shop.kxmember.test/buy?item=1", QString());
    m_pFacade->OpenLicenseUrl("https://shop.kxmember.test/buy?item=1", QString());
    // Reset before the checks, because a failed one leaves the function and the function set above
    // would still refer to the destroyed list.
    CUrlOpener::SetBrowser({});
    QCOMPARE(pages.size(), 2);
    // The value list must hold exactly one entry, so the code is not added twice to an address
    // that already has a query.
    QCOMPARE(QUrlQuery(pages.at(0)).allQueryItemValues("invicode"), QStringList({"MISSION-B"}));
    QVERIFY(!QUrlQuery(pages.at(1)).hasQueryItem("invicode"));
}

// Supplies main with an application object and its event loop. The moc file has to follow the
// class it was made from.
QTEST_MAIN(TestActivities)
#include "tst_activities.moc"
