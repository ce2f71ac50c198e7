#include "CAccountSamples.h"
#include "CAccountService.h"
#include "CCacheMemberData.h"
#include "CConnectBaseRequest.h"
#include "CConnectServer.h"
#include "CFileTimes.h"
#include "CHostBundle.h"
#include "CHttpPostRequest.h"
#include "CMemberHandler.h"
#include "CMemberKeys.h"
#include "CParseMemberInfo.h"
#include "CPathConfig.h"
#include "CPublicFunction.h"
#include "CTestFiles.h"
#include "CUrlConfig.h"
#include "KXLog.h"
#include "LanguageManager.h"

#include <QChildEvent>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

// Needed for a value of this type to travel in a QVariant, which is how QTest stores the columns
// of a data table.
Q_DECLARE_METATYPE(ENUrlType)
using RequestCall = std::function<void(CMemberHandler &)>;
// Lets a data row carry the handler call itself, so one test body can serve many interfaces.
Q_DECLARE_METATYPE(RequestCall)
// The members a body must hold besides the envelope and the signature, read once it was sent.
using ExpectedMembers = std::function<QJsonObject()>;
// A function rather than a finished object: the data table is built before init and before the
// call, when the guest identifier, for example, may still have another value.
Q_DECLARE_METATYPE(ExpectedMembers)

namespace {

const QString kEmail = "ann@kxmember.test";
const QString kPassword = "secret-1";
// Ends in "/" because the expected page addresses append the page name, such as "userguide",
// directly.
const QString kAccountCentre = "https://account.kxmember.test/account-center/";
const QString kForgotPassword = "https://account.kxmember.test/reset-password/";
const QString kTerms = "https://www.kxmember.test/company/terms-conditions/";
const QString kPrivacy = "https://www.kxmember.test/company/privacy-policy/";

CCacheMemberData &Cache()
{
    return *CCacheMemberData::GetInstance();
}

// The first call makes the handler, so nothing may call this before initTestCase has put the
// service's address in place.
CMemberHandler &Handler()
{
    return *CMemberHandler::GetInstance();
}

// For signals whose first argument is a CommonResponseData; use CodeOf where it may be a plain
// number. The row must exist, so wait for the result first.
CommonResponseData ResultOf(const QSignalSpy &spy, int row = 0)
{
    return spy.at(row).at(0).value<CommonResponseData>();
}

// The code of a result signal, whether it carries a result record or a plain code first.
int CodeOf(const QVariant &first)
{
    // SignalCreateResult, for instance, starts with an int and takes the second branch, while
    // SignalResetPasswordResult starts with a record and takes the first.
    return first.userType() == qMetaTypeId<CommonResponseData>()
        ? first.value<CommonResponseData>().code
        : first.toInt();
}

// Reads the files and not the cache, so a case can tell what was really written. A failed read is
// not reported here; the caller's comparisons have to show it.
STMemberInfo StoredMember()
{
    STMemberInfo member;
    CParseMemberInfo::ReadMemberData(member);
    return member;
}

// The "signal" parameter as the account site reads it.
QString Protected(const QJsonObject &values)
{
    // QJsonObject keeps its keys sorted, so the order in which a caller lists them doesn't matter:
    // token before email still gives the text with email first. Comparing whole addresses also
    // relies on equal input giving equal encrypted text.
    return CPublicFunction::encryptByOrvanta(
        QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact)));
}

// Follows the children the handler gets: request objects, each counted when it is destroyed.
class CChildWatcher : public QObject
{
public:
    explicit CChildWatcher(QObject *watched)
    {
        // From here on the watcher sees the events of the watched object before that object does.
        watched->installEventFilter(this);
        m_watched = watched;
    }
    // Uses the plain pointer, so the watched object has to outlive the watcher.
    ~CChildWatcher() override { m_watched->removeEventFilter(this); }

    // Counts children of whatever type, and never goes down when one is destroyed.
    int Added() const { return m_destroyed.size(); }
    // Every child added since the watch began was destroyed exactly once.
    bool AllReleasedOnce() const
    {
        // A count of 0 is a child still alive. With no children at all the result is true, so
        // callers check Added() as well.
        return std::all_of(m_destroyed.begin(), m_destroyed.end(),
                           [](int count) { return count == 1; });
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (object == m_watched && event->type() == QEvent::ChildAdded) {
            // The position is remembered, not a pointer to the counter, because the vector may
            // move its elements when it grows.
            const int index = m_destroyed.size();
            m_destroyed << 0;
            // ChildAdded can arrive while the child is still being constructed, so only its
            // QObject part is used here. With the watcher as context, the connection ends when the
            // watcher does.
            connect(static_cast<QChildEvent *>(event)->child(), &QObject::destroyed, this,
                    [this, index] { ++m_destroyed[index]; });
        }
        // The event is only observed; returning true would keep it from the handler.
        return false;
    }

private:
    // Not owned.
    QObject *m_watched;
    // One entry per child in order of arrival, holding how often its destroyed signal came.
    QVector<int> m_destroyed;
};

// Looks at direct children only, not at grandchildren, and counts subclasses of T too. A child
// whose deletion is still pending counts until it is really gone.
template<typename T> int ChildrenOfType(const QObject *parent)
{
    const QObjectList children = parent->children();
    return int(std::count_if(children.begin(), children.end(),
                             [](QObject *child) { return dynamic_cast<T *>(child) != nullptr; }));
}

} // namespace

class TestHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void passwordSignInFillsTheMemberFilesAndTheCache();
    void linksAtTheMemberFilesLeaveTheirTargetsAlone();
    void benefitsReachTheSessionWhenTheMemberFileCannotBeRead_data();
    void benefitsReachTheSessionWhenTheMemberFileCannotBeRead();
    void signInBodiesCarryTheEncodedPassword_data();
    void signInBodiesCarryTheEncodedPassword();
    void storedTokenSignsInSilently();
    void expiredTokenSignsTheMemberOut();
    void missingAnswerMembersGiveTheirDefaults();
    void providerListKeepsEmptyNames_data();
    void providerListKeepsEmptyNames();
    void passwordsWithoutTheSaltAreNotSent_data();
    void passwordsWithoutTheSaltAreNotSent();
    void recordProviderAndActivityBodiesHoldTheirKeys_data();
    void recordProviderAndActivityBodiesHoldTheirKeys();
    void requestObjectCallbacksReleaseEachObjectOnce_data();
    void requestObjectCallbacksReleaseEachObjectOnce();
    void heldBackRequestsAreReleasedAtOnce();
    void pageAddresses_data();
    void pageAddresses();
    void pageWithoutLanguageCodeUsesEN();
    void signedPagesGoOnlyToHttpsAddresses_data();
    void signedPagesGoOnlyToHttpsAddresses();
    void offerParametersCannotOverrideThePageParameters();

private:
    CLocalAccountService &Service() { return m_service->Service(); }
    // Signs the sample member in by e-mail and password, as the facade would store it.
    QString SignIn();
    // The bodies of the requests to the path, in the order they arrived.
    QList<QJsonObject> BodiesOf(const QString &path) const;

    std::unique_ptr<CAccountService> m_service;
    // Kept so that cleanup can undo them. Otherwise each case would add another set, and one
    // result would reach the cache several times.
    QList<QMetaObject::Connection> m_facadeConnections;
};

void TestHandler::initTestCase()
{
    CHostBundle::StartLibrary();
    QVERIFY2(CTestCertificates::Trusted().IsValid(),
             qPrintable(CTestCertificates::Trusted().ErrorText()));

    // The handler takes the service's address once, when it is made.
    m_service = std::make_unique<CAccountService>();
    QVERIFY(m_service->IsListening());
    // The five values are filled in by one arg() call, which replaces all markers in a single
    // pass, so a percent sign inside an address is not taken for a marker.
    const QString urls
        = QString("[UrlFormal]\nAccountCenter=%1\nForgotpsw=%2\nTerm=%3\n"
                  "Policy=%4\nAccountInterface=%5\n")
              .arg(kAccountCentre, kForgotPassword, kTerms, kPrivacy, m_service->BaseUrl());
    QVERIFY(CHostBundle::WriteResource("conf/url_config.ini", urls.toUtf8()));
    CUrlConfig::InitServerType(UrlFormal, QString());
    // Confirms that the written file is in effect before the handler reads the address from it.
    QCOMPARE(CUrlConfig::GetUrl(AccountInterface), m_service->BaseUrl());

    // Fixed values the body checks look for: the product id is sent as "information_sources", the
    // computer id as "equipment_code" and the guest identifier as "software_code".
    Cache().m_strProductID = "7";
    Cache().m_strComputerID = "PC-1";
    Cache().m_strGuestUuid = "guest-1";
    Cache().m_strBrand = "kxbrand";
    Cache().m_strProductName = "Studio";
    LanguageManager::GetInstance()->UpdateLanguage("English");
    m_service->Store().AddAccount(
        CAccountSamples::Member(kEmail, CPublicFunction::encryptMd5(kPassword)));
    // Made now, when the configured address is already that of the local service; the result
    // itself isn't needed.
    Handler();
}

void TestHandler::init()
{
    // The guest report reads the real guest identifier into the cache.
    Cache().m_strGuestUuid = "guest-1";
    // Files and cache are cleared separately, because removing the files does not by itself empty
    // the record already held in memory.
    CParseMemberInfo::RemoveMemberData();
    CParseMemberInfo::RemoveNonTokenInfo();
    Cache().m_stMemberInfo = STMemberInfo();
    Cache().m_nMemberState = 0;
    // The starting point of each case is overseas without the brand switch, for which a password
    // is sent as its plain MD5 value. Cases that need something else set it themselves.
    CCacheMemberData::s_isOverseas = true;
    Cache().m_bPZBrand = false;
    // What the facade does with the results that change the member.
    m_facadeConnections = {
        connect(&Handler(), &CMemberHandler::SignalLoginResult, &Cache(),
                &CCacheMemberData::SlotLoginResult),
        connect(&Handler(), &CMemberHandler::SignalMemberInfoResult, &Cache(),
                &CCacheMemberData::SlotMemberInfoResult),
        connect(&Handler(), &CMemberHandler::SignalLogoutResult, &Cache(),
                &CCacheMemberData::SlotLogoutResult),
    };
}

void TestHandler::cleanup()
{
    // Done before the stop signals, so that the results of stopped requests no longer change the
    // cache.
    for (const QMetaObject::Connection &connection : qAsConst(m_facadeConnections))
        disconnect(connection);
    // Nothing of one test may answer into the next.
    emit Handler().SignalStopRequest();
    emit Handler().SignalStopLoginOrRegister();
    // The request objects go through the event loop and not inside the emit, so their number is
    // polled until it reaches 0.
    QTRY_COMPARE(ChildrenOfType<CConnectBaseRequest>(&Handler()), 0);
    // Cleared only once the request objects are gone, so that a late request doesn't turn up in
    // the next case's records.
    Service().ClearReplies();
    Service().ClearRequests();
}

// Gives the new token, or an empty string when the call is refused, no answer comes within 20
// seconds or the code isn't 200; callers must check for empty. It also leaves a /login request in
// the service's records, which later checks have to allow for.
QString TestHandler::SignIn()
{
    QSignalSpy results(&Handler(), &CMemberHandler::SignalLoginResult);
    if (!Handler().LogIn(kEmail, kPassword, QString(), QString()) || !results.wait(20000)
        || results.at(0).at(0).toInt() != 200)
        return QString();
    return results.at(0).at(1).toString();
}

QList<QJsonObject> TestHandler::BodiesOf(const QString &path) const
{
    QList<QJsonObject> bodies;
    for (const STRecordedRequest &request : m_service->Service().Requests()) {
        if (request.path != path)
            continue;
        // Other methods carry their values in the query, which is turned into an object below so
        // that callers can treat both alike: "status=1" becomes a member "status" with the text
        // "1".
        if (request.method == "POST") {
            bodies << request.JsonBody();
            continue;
        }
        QJsonObject members;
        // Decoded fully, so that callers compare with plain text. Of a key that occurs twice, the
        // last value stays.
        for (const auto &item : request.query.queryItems(QUrl::FullyDecoded))
            members.insert(item.first, item.second);
        bodies << members;
    }
    return bodies;
}

void TestHandler::passwordSignInFillsTheMemberFilesAndTheCache()
{
    const QString token = SignIn();
    QVERIFY(!token.isEmpty());
    QCOMPARE(Cache().m_stMemberInfo.token, token);
    QCOMPARE(Cache().m_stMemberInfo.email, kEmail);
    QCOMPARE(Cache().m_nMemberState, 1);
    QVERIFY(Handler().IsTokenExist());

    QSignalSpy memberInfo(&Handler(), &CMemberHandler::SignalMemberInfoResult);
    Handler().RefreshMemberInfo();
    QVERIFY(memberInfo.wait(20000));
    QCOMPARE(memberInfo.at(0).at(0).toInt(), 200);
    // The profile first, then the benefits, both with the member's token; the photo the profile
    // names may be fetched in between.
    QList<STRecordedRequest> requests = Service().Requests();
    requests.erase(std::remove_if(requests.begin(), requests.end(),
                                  [](const STRecordedRequest &request) {
                                      return request.path == CAccountSamples::PhotoPath();
                                  }),
                   requests.end());
    QCOMPARE(requests.at(requests.size() - 2).path, QString("/info"));
    QCOMPARE(requests.last().path, QString("/permissions"));
    QCOMPARE(BodiesOf("/permissions").last().value("token").toString(), token);

    const STMemberInfo stored = StoredMember();
    QCOMPARE(stored.token, token);
    QCOMPARE(stored.permission.size(), CAccountSamples::Benefits().size());
    QCOMPARE(stored.permission.at(0).name, QString("Studio Pro"));
    QVERIFY(!stored.member_name.isEmpty());
    QCOMPARE(Cache().m_stMemberInfo.permission, stored.permission);
    QCOMPARE(Cache().m_stMemberInfo.member_name, stored.member_name);
    QCOMPARE(Handler().GetMemberInfo(), &Cache().m_stMemberInfo);

    QSignalSpy offers(&Handler(), &CMemberHandler::SignalSkuResult);
    Handler().RefreshLicenseInfo();
    QVERIFY(offers.wait(20000));
    QCOMPARE(offers.at(0).at(0).toInt(), 200);
    NonTokenCache offersFile;
    QVERIFY(CParseMemberInfo::ReadNonTokenInfo(offersFile));
    QCOMPARE(offersFile.license.size(), CAccountSamples::Catalog().offers.size());

    QSignalSpy coupons(&Handler(), &CMemberHandler::SignalGetCouponCountResult);
    Handler().GetCouponCount(1);
    QVERIFY(coupons.wait(20000));
    QCOMPARE(coupons.at(0), QVariantList({200, 2}));
    QCOMPARE(BodiesOf("/my-coupon-count").last().value("status").toString(), QString("1"));

    QSignalSpy signOut(&Handler(), &CMemberHandler::SignalLogoutResult);
    Handler().LogOut(true);
    QVERIFY(signOut.wait(5000));
    QCOMPARE(signOut.at(0).at(0).toInt(), 200);
    QTRY_COMPARE(BodiesOf("/logout").size(), 1);
    QCOMPARE(BodiesOf("/logout").at(0).value("token").toString(), token);
    QVERIFY(!m_service->Store().AccountForToken(token));
    QVERIFY(!Handler().IsTokenExist());
}

// Links planted in the data folder before a sign-in, pointing at files of the user's.
void TestHandler::linksAtTheMemberFilesLeaveTheirTargetsAlone()
{
    QTemporaryDir home;
    const QByteArray victim = "the user's own file\n";
    const QStringList files = {CPathConfig::GetInfoPath(), CPathConfig::GetNonTokenInfoPath()};
    for (const QString &file : files) {
        const QString target = home.filePath(QFileInfo(file).fileName());
        QVERIFY(CTestFiles::WriteAll(target, victim));
        QVERIFY(QFile::link(target, file));
    }

    QVERIFY(!SignIn().isEmpty());
    QSignalSpy memberInfo(&Handler(), &CMemberHandler::SignalMemberInfoResult);
    Handler().RefreshMemberInfo();
    QVERIFY(memberInfo.wait(20000));
    QSignalSpy offers(&Handler(), &CMemberHandler::SignalSkuResult);
    Handler().RefreshLicenseInfo();
    QVERIFY(offers.wait(20000));
    QCOMPARE(Cache().m_stMemberInfo.permission.size(), CAccountSamples::Benefits().size());
    QSignalSpy signOut(&Handler(), &CMemberHandler::SignalLogoutResult);
    Handler().LogOut(true);
    QVERIFY(signOut.wait(5000));

    for (const QString &file : files)
        QCOMPARE(CTestFiles::ReadAll(home.filePath(QFileInfo(file).fileName())), victim);
    QVERIFY(!QFileInfo(files.at(0)).isSymLink() && !QFileInfo::exists(files.at(0)));
    NonTokenCache stored;
    QVERIFY(CParseMemberInfo::ReadNonTokenInfo(stored));
    QCOMPARE(stored.license.size(), CAccountSamples::Catalog().offers.size());
}

void TestHandler::benefitsReachTheSessionWhenTheMemberFileCannotBeRead_data()
{
    CTestFiles::AddUnreadableRows();
}

// Whenever the service answered, the session has the answer's data, whatever became of the file.
void TestHandler::benefitsReachTheSessionWhenTheMemberFileCannotBeRead()
{
    QFETCH(QString, unreadable);
    if (CTestFiles::IsReadAnyway(unreadable))
        QSKIP("root reads a file of any mode");
    const QString dataFile = CPathConfig::GetInfoPath();
    CTestFiles::RemoveUnreadable(dataFile);
    QVERIFY(!SignIn().isEmpty());
    QVERIFY(CTestFiles::MakeUnreadable(dataFile, unreadable));
    const QString logPath = QString::fromStdString(KXLogging::LogFolder()) + "/KXMember.log";
    const int logStart = CTestFiles::ReadAll(logPath).size();

    QSignalSpy memberInfo(&Handler(), &CMemberHandler::SignalMemberInfoResult);
    QVERIFY(Handler().RefreshPermissionInfoSync());
    QTRY_COMPARE(memberInfo.size(), 1);
    QCOMPARE(memberInfo.at(0).at(0).toInt(), 200);
    QCOMPARE(Cache().m_stMemberInfo.permission.size(), CAccountSamples::Benefits().size());
    QCOMPARE(Cache().m_stMemberInfo.email, kEmail);
    QVERIFY(CTestFiles::ReadAll(logPath).mid(logStart).contains(
        "member data file unreadable, left as it is; kept for this session: " + dataFile.toUtf8()));

    CTestFiles::RemoveUnreadable(dataFile);
}

void TestHandler::signInBodiesCarryTheEncodedPassword_data()
{
    QTest::addColumn<bool>("overseas");
    QTest::addColumn<bool>("brand");
    QTest::addColumn<bool>("signUp");
    QTest::addColumn<QString>("password");

    // Has to be the same text as PasswordSalt in the bundle's keys.ini. With the brand switch on
    // it goes in front of the password before encoding, so the salt and "secret-1" are encoded as
    // one string.
    const QString salt = "Qw3nRbK7xTz2LcVa9M";
    QTest::newRow("overseas") << true << false << false << CPublicFunction::encryptMd5(kPassword);
    // The domestic sign-in differs from the overseas one in the encoding itself, not only in the
    // salt.
    QTest::newRow("domestic") << false << false << false << CPublicFunction::encryptJson(kPassword);
    QTest::newRow("overseas, brand switch")
        << true << true << false << CPublicFunction::encryptMd5(salt + kPassword);
    QTest::newRow("domestic, brand switch")
        << false << true << false << CPublicFunction::encryptJson(salt + kPassword);
    // Sign-up uses MD5 in the domestic case as well; only the domestic sign-in uses encryptJson.
    QTest::newRow("domestic sign-up")
        << false << false << true << CPublicFunction::encryptMd5(kPassword);
    QTest::newRow("domestic sign-up, brand switch")
        << false << true << true << CPublicFunction::encryptMd5(salt + kPassword);
}

void TestHandler::signInBodiesCarryTheEncodedPassword()
{
    QFETCH(bool, overseas);
    QFETCH(bool, brand);
    QFETCH(bool, signUp);
    QFETCH(QString, password);
    // Replaces the defaults from init for this row; the next init puts them back.
    CCacheMemberData::s_isOverseas = overseas;
    Cache().m_bPZBrand = brand;
    // Stored before the request, which has to pick the code up and put it into its body as
    // "invicode".
    Cache().SetInvicodeMap("MISSION-1", MissionLoginOrRegister);

    const QString path = signUp ? "/register" : "/login";
    if (signUp) {
        // The service keeps its accounts from row to row, so each sign-up needs an address of its
        // own: the first sign-up row uses bo-1, the second bo-2.
        static int s_signUps = 0;
        const QString email = QString("bo-%1@kxmember.test").arg(++s_signUps);
        QSignalSpy created(&Handler(), &CMemberHandler::SignalCreateResult);
        Handler().CreateAccount(email, kPassword, "Bo", "Lind", QString());
        QVERIFY(created.wait(20000));
        QCOMPARE(created.at(0), QVariantList({200, QString()}));
        // The answer's account goes into the member data file with the value that was sent.
        const STMemberInfo stored = StoredMember();
        QCOMPARE(stored.email, email);
        QCOMPARE(stored.psw, password);
        QVERIFY(!stored.token.isEmpty());
    } else {
        QSignalSpy results(&Handler(), &CMemberHandler::SignalLoginResult);
        QVERIFY(Handler().LogIn(kEmail, kPassword, QString(), QString()));
        QVERIFY(results.wait(20000));
        // The third argument tells a token sign-in from one by password;
        // storedTokenSignsInSilently expects true here.
        QCOMPARE(results.at(0).at(2).toBool(), false);
    }
    // value(0) gives an empty object when nothing was sent, so the comparisons fail instead of
    // reading past the end.
    const QJsonObject body = BodiesOf(path).value(0);
    QCOMPARE(body.value("password").toString(), password);
    QCOMPARE(body.value("invicode").toString(), QString("MISSION-1"));
    QCOMPARE(body.value("lang").toString(), QString("English"));
    QCOMPARE(body.value("information_sources").toString(), QString("7"));
    QCOMPARE(body.value("equipment_code").toString(), QString("PC-1"));
    QCOMPARE(body.value("software_code").toString(), QString("guest-1"));
    // The key itself must be absent; an empty value would not do.
    QVERIFY(!body.contains("code"));
    // The mission's code goes once.
    QCOMPARE(Cache().GetInvicodeByMissionType(MissionLoginOrRegister), QString());
}

void TestHandler::storedTokenSignsInSilently()
{
    const QString token = SignIn();
    QVERIFY(!token.isEmpty());
    // Taken before the check, to compare what the check may rewrite with what it must keep.
    const STMemberInfo signedIn = StoredMember();

    // The stored-sign-in check rewrites the account from the answer, keeping the secrets.
    QSignalSpy checked(&Handler(), &CMemberHandler::SignalCheckLoginResult);
    Handler().CheckLogin(QString(), token);
    QVERIFY(checked.wait(20000));
    QCOMPARE(ResultOf(checked).code, 200);
    // The empty tag given to CheckLogin comes back unchanged, so a caller can match the result to
    // its call.
    QCOMPARE(ResultOf(checked).requestTag, QString());
    QCOMPARE(BodiesOf("/check-login").at(0).value("token").toString(), token);
    const STMemberInfo rewritten = StoredMember();
    QCOMPARE(rewritten.email, kEmail);
    // The address now comes from the check's answer, which proves that the record was really
    // rewritten.
    QCOMPARE(rewritten.url, QString("https://account.kxmember.test/center"));
    QCOMPARE(rewritten.member_id, signedIn.member_id);
    QCOMPARE(rewritten.token, token);
    QCOMPARE(rewritten.psw, signedIn.psw);

    // An empty token sends the stored one, with the stored password value.
    QSignalSpy results(&Handler(), &CMemberHandler::SignalLoginResult);
    QVERIFY(Handler().LogInByToken(QString()));
    QVERIFY(results.wait(20000));
    QCOMPARE(results.at(0).at(0).toInt(), 200);
    QCOMPARE(results.at(0).at(2).toBool(), true);
    // The first /login is the one from SignIn, so the token sign-in is the last.
    const QJsonObject body = BodiesOf("/login").last();
    QCOMPARE(body.value("token").toString(), token);
    QCOMPARE(body.value("password").toString(), CPublicFunction::encryptMd5(kPassword));
    // Unlike a sign-in by password, this one carries no invite code key at all.
    QVERIFY(!body.contains("invicode"));
    QCOMPARE(Cache().m_nMemberState, 1);
}

void TestHandler::expiredTokenSignsTheMemberOut()
{
    const QString token = SignIn();
    QVERIFY(!token.isEmpty());
    // Expires the token at the service only, so the client still believes in its sign-in and sends
    // it.
    m_service->Store().ExpireToken(token);

    // The check of an expired sign-in writes nothing and hands on the service's message.
    const QByteArray before = CTestFiles::ReadAll(CPathConfig::GetInfoPath());
    QSignalSpy checked(&Handler(), &CMemberHandler::SignalCheckLoginResult);
    Handler().CheckLogin("check-1", token);
    QVERIFY(checked.wait(20000));
    QCOMPARE(ResultOf(checked).code, 401);
    // The tag comes back with a refusal too, not only with a success.
    QCOMPARE(ResultOf(checked).requestTag, QString("check-1"));
    QVERIFY(!ResultOf(checked).message.isEmpty());
    QCOMPARE(CTestFiles::ReadAll(CPathConfig::GetInfoPath()), before);

    QSignalSpy memberInfo(&Handler(), &CMemberHandler::SignalMemberInfoResult);
    Handler().RefreshMemberInfo();
    QVERIFY(memberInfo.wait(20000));
    QCOMPARE(memberInfo.at(0).at(0).toInt(), 401);
    // The benefits are not asked for after a refused profile.
    QCOMPARE(BodiesOf("/permissions").size(), 0);
    // init connects the profile result to the cache, but not the result of CheckLogin, so the
    // sign-out seen here follows from the refused profile. Cache and file both lose the token.
    QCOMPARE(Cache().m_nMemberState, 0);
    QVERIFY(Cache().m_stMemberInfo.token.isEmpty());
    QVERIFY(StoredMember().token.isEmpty());
}

void TestHandler::missingAnswerMembersGiveTheirDefaults()
{
    // A success whose data object has no members, so each value a result carries has to come from
    // the handler's defaults.
    const STScriptedReply empty = STScriptedReply::Json(200, "success", QJsonObject());
    for (const char *path : {"/my-coupon-count", "/check-tourists-login", "/check-state",
                             "/auth-bind-email", "/send-sms-code", "/reset-password"})
        Service().SetReply(path, empty);
    Service().SetReply(
        "/check-auth",
        STScriptedReply::Json(200, "success",
                              QJsonObject {{"provider", QJsonArray {"google", "", "apple"}}}));
    // All spies stand ready before the first call. The requests then overlap, and as each result
    // has its own spy, the order of the answers doesn't matter.
    QSignalSpy coupons(&Handler(), &CMemberHandler::SignalGetCouponCountResult);
    QSignalSpy account(&Handler(), &CMemberHandler::SignalCheckAccountResult);
    QSignalSpy scan(&Handler(), &CMemberHandler::SignalCheckScanStateResult);
    QSignalSpy bind(&Handler(), &CMemberHandler::SignalBindAccountResult);
    QSignalSpy sms(&Handler(), &CMemberHandler::SignalSendSMSCodeResult);
    QSignalSpy password(&Handler(), &CMemberHandler::SignalResetPasswordResult);
    QSignalSpy providers(&Handler(), &CMemberHandler::SignalCheckThirdPartyAuthResult);

    Handler().GetCouponCount(1);
    Handler().CheckAccountForGuest("poll-1", "code-1");
    Handler().CheckScanState("scan-1", "state-1");
    Handler().BindAccount("bind-1", "state-1", "bo@kxmember.test", QString(), QString(), "123456");
    Handler().SendSMSCode("5550100", 11);
    Handler().ResetPassword(QString(), "new-secret", 2);
    Handler().CheckThirdPartyAuth("auth-1");

    QTRY_COMPARE(coupons.count(), 1);
    // A missing count is 0, while the code stays 200: a lacking member doesn't turn the answer
    // into a failure.
    QCOMPARE(coupons.at(0), QVariantList({200, 0}));
    QTRY_COMPARE(account.count(), 1);
    QCOMPARE(ResultOf(account).requestTag, QString("poll-1"));
    // mid(1) leaves out the result record already checked above: three empty texts and a 2 remain.
    QCOMPARE(account.at(0).mid(1), QVariantList({QString(), QString(), QString(), 2}));
    QTRY_COMPARE(scan.count(), 1);
    QCOMPARE(ResultOf(scan).requestTag, QString("scan-1"));
    // Both numbers of a scan state fall back to 2.
    QCOMPARE(scan.at(0).mid(1), QVariantList({2, 2}));
    QTRY_COMPARE(bind.count(), 1);
    QCOMPARE(ResultOf(bind).requestTag, QString("bind-1"));
    // Here the missing number becomes -1, unlike the 0 and 2 of the other interfaces, so the
    // defaults can't be merged into one.
    QCOMPARE(bind.at(0).mid(1), QVariantList({QString(), -1}));
    QTRY_COMPARE(sms.count(), 1);
    QCOMPARE(ResultOf(sms).code, 200);
    QCOMPARE(ResultOf(sms).requestTag, QString());
    QTRY_COMPARE(password.count(), 1);
    QCOMPARE(ResultOf(password).requestTag, QString());
    QTRY_COMPARE(providers.count(), 1);
    QCOMPARE(ResultOf(providers).requestTag, QString("auth-1"));
    // The empty name keeps its place between the others; dropping it would shorten the list from
    // three to two.
    QCOMPARE(providers.at(0).at(1).toStringList(), QStringList({"google", "", "apple"}));

    const QJsonObject reset = BodiesOf("/reset-password").value(0);
    // An empty current password is left out of the body altogether.
    QVERIFY(!reset.contains("current_password"));
    QCOMPARE(reset.value("password").toString(), CPublicFunction::encryptMd5("new-secret"));
    // Numbers travel as text: the 2 of the call arrives as "2", and likewise the 11 of the code
    // request as "11".
    QCOMPARE(reset.value("has_register_password").toString(), QString("2"));
    const QJsonObject code = BodiesOf("/send-sms-code").value(0);
    QCOMPARE(code.value("type").toString(), QString("11"));
    // This interface names the product id "pid", where sign-in bodies say "information_sources".
    QCOMPARE(code.value("pid").toString(), QString("7"));
}

void TestHandler::providerListKeepsEmptyNames_data()
{
    QTest::addColumn<QJsonObject>("data");
    QTest::addColumn<QStringList>("providers");
    // Qt treats a null and an empty QString as equal, so QString() also matches a name sent as "".
    QTest::newRow("one empty name")
        << QJsonObject {{"provider", QJsonArray {""}}} << QStringList {QString()};
    // Shows that the number of empty names is kept: two must not shrink to one or to none.
    QTest::newRow("two empty names")
        << QJsonObject {{"provider", QJsonArray {"", ""}}} << QStringList {QString(), QString()};
    QTest::newRow("no providers") << QJsonObject() << QStringList();
}

// Only a missing "provider" gives no list: an empty text is one empty name.
void TestHandler::providerListKeepsEmptyNames()
{
    QFETCH(QJsonObject, data);
    QFETCH(QStringList, providers);
    // Stands in for the service's own answer until cleanup clears it.
    Service().SetReply("/check-auth", STScriptedReply::Json(200, "success", data));
    QSignalSpy results(&Handler(), &CMemberHandler::SignalCheckThirdPartyAuthResult);
    Handler().CheckThirdPartyAuth("auth-1");
    QVERIFY(results.wait(20000));
    QCOMPARE(ResultOf(results).code, 200);
    QCOMPARE(results.at(0).at(1).toStringList(), providers);
}

void TestHandler::passwordsWithoutTheSaltAreNotSent_data()
{
    QTest::addColumn<RequestCall>("call");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("signal");

    // The SIGNAL text is kept as a QByteArray because a data column stores values; the test hands
    // it to the spy as a C string.
    const QByteArray reset = SIGNAL(SignalResetPasswordResult(CommonResponseData));
    QTest::newRow("set password") << RequestCall([](CMemberHandler &h) {
        h.ResetPassword(QString(), "new-secret", 2);
    }) << "/reset-password" << reset;
    QTest::newRow("change password")
        << RequestCall([](CMemberHandler &h) { h.ResetPassword("old-secret", "new-secret", 1); })
        << "/reset-password" << reset;
    // Its result starts with a plain int and not with a record, which is why the test reads the
    // code through CodeOf.
    QTest::newRow("sign-up") << RequestCall([](CMemberHandler &h) {
        h.CreateAccount("cy@kxmember.test", "new-secret", "Cy", "Lind", QString());
    }) << "/register" << QByteArray(SIGNAL(SignalCreateResult(int, QString)));
}

// With the brand switch on, a password without its salt would not be the account's: nothing
// goes out, and the request reports 199 after the call, as every outcome does.
void TestHandler::passwordsWithoutTheSaltAreNotSent()
{
    QFETCH(RequestCall, call);
    QFETCH(QString, path);
    QFETCH(QByteArray, signal);
    const QString keysFile = CHostBundle::MemberResources() + "conf/keys.ini";
    // Kept so that the original file can be written back at the end.
    const QByteArray keys = CTestFiles::ReadAll(keysFile);
    // If the entry were missing, the replacement below would change nothing and the case would
    // prove nothing.
    QVERIFY(keys.contains("PasswordSalt="));
    QByteArray withoutSalt = keys;
    // Renames the entry and leaves its value and the rest of the file alone, so only the salt
    // can't be found.
    withoutSalt.replace("PasswordSalt=", "UnusedSalt=");
    QVERIFY(CHostBundle::WriteResource("conf/keys.ini", withoutSalt));
    // Reset after each write of the file, here and when it is restored, so that keys read earlier
    // are not used further.
    CMemberKeys::Reset();
    Cache().m_bPZBrand = true;
    Cache().m_stMemberInfo.token = "tok-1";
    QSignalSpy results(&Handler(), signal.constData());

    call(Handler());
    // Taken straight after the call, before the event loop runs; it must be 0, since the outcome
    // may come only after the call has returned.
    const int atReturn = results.count();
    const bool answered = results.wait(5000);
    // A request sent after it reaches the service and is answered, so none was sent before it.
    QSignalSpy probe(&Handler(), &CMemberHandler::SignalSendSMSCodeResult);
    Handler().SendSMSCode("5550100", 11);
    const bool probeAnswered = probe.wait(20000);

    // Restored before the first comparison of the results. A failing QCOMPARE leaves the function
    // at once and would otherwise hand the file without the salt to the later cases.
    QVERIFY(CHostBundle::WriteResource("conf/keys.ini", keys));
    CMemberKeys::Reset();
    QCOMPARE(atReturn, 0);
    QVERIFY(answered);
    QCOMPARE(results.count(), 1);
    QCOMPARE(CodeOf(results.at(0).at(0)), 199);
    QVERIFY(probeAnswered);
    QCOMPARE(BodiesOf(path).size(), 0);
    // init removed the file, so its absence shows that the refused call stored no account.
    QVERIFY(!QFile::exists(CPathConfig::GetInfoPath()));
}

void TestHandler::recordProviderAndActivityBodiesHoldTheirKeys_data()
{
    QTest::addColumn<RequestCall>("call");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("isSigned");
    QTest::addColumn<ExpectedMembers>("members");

    // Wraps members that are known in advance into the function type of the column. The copy is
    // captured, because the rows are used after this function has returned.
    const auto fixed
        = [](const QJsonObject &members) { return ExpectedMembers([members] { return members; }); };
    const QJsonObject computer {{"information_sources", "7"},
                                {"equipment_code", "PC-1"},
                                {"ip", QString()},
                                {"lang", "English"}};
    // The sign-in form is the computer's form plus two members, so a change of the common part
    // reaches both.
    QJsonObject signIn = computer;
    signIn.insert("software_code", "guest-1");
    signIn.insert("from_language", "English");
    const QJsonObject member {{"information_sources", "7"}, {"token", "tok-1"}};
    // Takes its argument by value and adds product id and token, the two members the signed bodies
    // here share.
    const auto withMember = [member](QJsonObject members) {
        for (auto value = member.begin(); value != member.end(); ++value)
            members.insert(value.key(), value.value());
        return members;
    };

    QTest::newRow("run times") << RequestCall([](CMemberHandler &h) { h.RecordDateTime(); })
                               << "/record-time" << false << ExpectedMembers([] {
                                      return QJsonObject {
                                          {"email", kEmail},
                                          {"information_sources", "7"},
                                          {"first_install", "2026-01-02 03:04:05"},
                                          {"last_uninstall", QString()},
                                          {"first_run", CPublicFunction::GetFirstRunDatetime()},
                                          {"last_run", "2026-12-27 10:00:00"},
                                          {"lang", "English"}};
                                  });
    // A function for the guest identifier: its value in the cache can change during the call, so
    // it is read afterwards.
    QTest::newRow("guest report") << RequestCall([](CMemberHandler &h) {
        h.RecordGuestInfo();
    }) << "/report-data" << false << ExpectedMembers([] {
        // The guest identifier is read or made by the report.
        return QJsonObject {{"install_time", "2026-01-02 03:04:05"},
                            {"uninstall_time", QString()},
                            {"run_time", "2026-12-27 10:00:00"},
                            {"software_code", Cache().m_strGuestUuid},
                            {"information_sources", "7"}};
    });
    QTest::newRow("sign-in code check")
        << RequestCall([](CMemberHandler &h) { h.CheckAccountForGuest("poll-1", "code-1"); })
        << "/check-tourists-login" << false
        << fixed({{"software_login_code", "code-1"},
                  {"information_sources", "7"},
                  {"lang", "English"}});
    QJsonObject provider = signIn;
    provider.insert("provider", "google");
    provider.insert("software_login_code", "code-1");
    // Expected with an empty value, where the token sign-in leaves the key out completely.
    provider.insert("invicode", QString());
    QTest::newRow("provider sign-in address") << RequestCall([](CMemberHandler &h) {
        h.GetThirdPartyAuthLoginInfo("auth-1", "google", "code-1", QString());
    }) << "/auth-login" << false << fixed(provider);
    QTest::newRow("enabled providers")
        << RequestCall([](CMemberHandler &h) { h.CheckThirdPartyAuth("auth-1"); }) << "/check-auth"
        << false << fixed(computer);
    QTest::newRow("signed invite code")
        << RequestCall([](CMemberHandler &h) {
               h.CreateInvicode("spring", "https://www.kxmember.test/invite", true);
           })
        << "/gen-invite-code" << true
        << fixed(withMember(
               {{"activity_identifier", "spring"}, {"url", "https://www.kxmember.test/invite"}}));
    // The last argument decides: with false the body has neither the signature nor the token, and
    // the other members stay the same.
    QTest::newRow("unsigned invite code") << RequestCall([](CMemberHandler &h) {
        h.CreateInvicode("spring", "https://www.kxmember.test/invite", false);
    }) << "/gen-invite-code" << false
                                          << fixed({{"information_sources", "7"},
                                                    {"activity_identifier", "spring"},
                                                    {"url", "https://www.kxmember.test/invite"}});
    QTest::newRow("activity information")
        << RequestCall([](CMemberHandler &h) { h.GetActivityInfo("spring"); })
        << "/get-activity-info" << false
        << fixed({{"information_sources", "7"}, {"activity_identifier", "spring"}});
    QTest::newRow("activity of the member")
        << RequestCall([](CMemberHandler &h) { h.GetActivityInfoForCurMember("INV-1"); })
        << "/get-activity-data" << true << fixed(withMember({{"invite_code", "INV-1"}}));
    QTest::newRow("reward") << RequestCall([](CMemberHandler &h) { h.ReceiveReward("INV-1"); })
                            << "/receive-reward" << true
                            << fixed(withMember({{"invite_code", "INV-1"}}));
    QTest::newRow("mission report")
        << RequestCall([](CMemberHandler &h) { h.ReportMission("INV-1"); })
        << "/activity-report-data" << true << fixed(withMember({{"invite_code", "INV-1"}}));
    // The only invite-code request in this table that is unsigned; its body carries no token
    // although a member is signed in.
    QTest::newRow("activity status")
        << RequestCall([](CMemberHandler &h) { h.GetActivityStatus("INV-1"); })
        << "/get-activity-status" << false
        << fixed({{"invite_code", "INV-1"}, {"information_sources", "7"}});
}

// Each body holds exactly the keys of its interface, with the values of the member cache.
void TestHandler::recordProviderAndActivityBodiesHoldTheirKeys()
{
    QFETCH(RequestCall, call);
    QFETCH(QString, path);
    QFETCH(bool, isSigned);
    QFETCH(ExpectedMembers, members);
    // Set here because init has just emptied the cached member; the expected bodies use the same
    // values.
    Cache().m_stMemberInfo.email = kEmail;
    Cache().m_stMemberInfo.token = "tok-1";
    Cache().m_strInstallDate = "2026-01-02 03:04:05";
    Cache().m_strLastRunTime = "2026-12-27 10:00:00";

    call(Handler());
    // Waits for the request only. The answer doesn't matter, and whatever is still running is
    // stopped by cleanup.
    QVERIFY(Service().WaitForRequests(1));
    const QJsonObject body = BodiesOf(path).value(0);
    const QJsonObject expected = members();
    // Compares complete lists of keys, so an extra key fails as well as a missing one. BodyKeys
    // adds the envelope and, for signed bodies, the signature.
    QCOMPARE(body.keys(), CAccountService::BodyKeys(expected.keys(), isSigned));
    // toString() gives an empty text for a JSON number, so a value sent as a number would not
    // match its expected text.
    for (auto member = expected.begin(); member != expected.end(); ++member)
        QCOMPARE(body.value(member.key()).toString(), member.value().toString());
}

void TestHandler::requestObjectCallbacksReleaseEachObjectOnce_data()
{
    QTest::addColumn<RequestCall>("call");
    QTest::addColumn<QString>("path");
    // Null for the reasons, whose answer is only stored.
    QTest::addColumn<QByteArray>("signal");

    // The cancellation needs to be answered, not to succeed: the test only requires that its code
    // isn't the 501 of a stopped request.
    const STCancelSubInfo cancel {1, 101, "000000", QString(), {3, 1}, "too dear"};
    QTest::newRow("send code") << RequestCall([](CMemberHandler &h) { h.SendEmail(kEmail, 5); })
                               << "/send-code"
                               << QByteArray(SIGNAL(SignalSendCodeResult(CommonResponseData)));
    QTest::newRow("cancel subscription")
        << RequestCall([cancel](CMemberHandler &h) { h.CancelSubscribe(cancel); }) << "/unsubscribe"
        << QByteArray(SIGNAL(SignalCancelSubscribe(CommonResponseData, QString, QString, QString)));
    // The token is read when the call runs, after the sign-in; while the table is built there is
    // no signed-in member yet.
    QTest::newRow("check login") << RequestCall([](CMemberHandler &h) {
        h.CheckLogin("c", h.GetMemberInfo()->token);
    }) << "/check-login" << QByteArray(SIGNAL(SignalCheckLoginResult(CommonResponseData)));
    QTest::newRow("scan state")
        << RequestCall([](CMemberHandler &h) { h.CheckScanState("s", "state-1"); })
        << "/check-state"
        << QByteArray(SIGNAL(SignalCheckScanStateResult(CommonResponseData, int, int)));
    QTest::newRow("bind account") << RequestCall([](CMemberHandler &h) {
        h.BindAccount("b", "state-1", "bo@kxmember.test", QString(), "pw", "1");
    }) << "/auth-bind-email"
                                  << QByteArray(SIGNAL(SignalBindAccountResult(CommonResponseData,
                                                                               QString, int)));
    QTest::newRow("cancellation reasons")
        << RequestCall([](CMemberHandler &h) { h.GetQuestionForCancelSub(); })
        << "/unsubscribe-reason" << QByteArray();
}

// Each object goes once its answer is handled, also when it ends by a stop; two requests of
// one interface share its callback.
void TestHandler::requestObjectCallbacksReleaseEachObjectOnce()
{
    QFETCH(RequestCall, call);
    QFETCH(QString, path);
    QFETCH(QByteArray, signal);
    // Signed in before the watcher starts, so that only the children of the tested call are
    // counted.
    QVERIFY(!SignIn().isEmpty());
    // Emptied first, so that filled reasons prove that the answer was handled.
    Cache().SetQuestionInfo({});
    CChildWatcher watcher(&Handler());
    std::unique_ptr<QSignalSpy> results;
    if (!signal.isNull())
        results = std::make_unique<QSignalSpy>(&Handler(), signal.constData());

    call(Handler());
    QTRY_COMPARE(watcher.Added(), 1);
    if (results) {
        QTRY_COMPARE(results->count(), 1);
        // 501 is the code of a stopped request, as the second half shows; here the request must
        // have ended by its answer.
        QVERIFY(ResultOf(*results).code != 501);
    } else {
        QTRY_COMPARE(Cache().GetQuestionInfo().size(), CAccountSamples::Catalog().reasons.size());
    }
    // The object may still exist when its result is reported, so its end is polled for.
    QTRY_VERIFY(watcher.AllReleasedOnce());

    // The service will take the request but hold back its answer, which keeps the object in flight
    // until the stop.
    Service().SetReply(path, STScriptedReply::Withheld());
    Cache().SetQuestionInfo({});
    // The service still holds the earlier requests, so the new one is recognised by the count
    // rising by one.
    const int sent = Service().RequestCount();
    call(Handler());
    // The stop is sent only after the request has arrived; otherwise it might end a request that
    // never went out.
    QVERIFY(Service().WaitForRequests(sent + 1));
    emit Handler().SignalStopRequest();
    if (results) {
        // The spy still holds the first result in row 0, so the stopped request is row 1.
        QTRY_COMPARE(results->count(), 2);
        QCOMPARE(ResultOf(*results, 1).code, 501);
    }
    QTRY_COMPARE(watcher.Added(), 2);
    QTRY_VERIFY(watcher.AllReleasedOnce());
    // A stopped request must not store reasons.
    QVERIFY(Cache().GetQuestionInfo().isEmpty());
    QCOMPARE(ChildrenOfType<CConnectBaseRequest>(&Handler()), 0);
}

void TestHandler::heldBackRequestsAreReleasedAtOnce()
{
    // Slow answers, so the equal second request finds the first in flight.
    Service().SetReply("/send-code", STScriptedReply::Json(200, "success").Delayed(1000));
    Service().SetReply("/report-data",
                       STScriptedReply::Json(200, "success", QJsonObject {{"tourists_code", "g-9"}})
                           .Delayed(1000));
    // The guest reports are objects under this client, while the e-mail requests hang directly
    // under the handler, so the two kinds are counted in different places.
    const auto *client = Handler().findChild<CConnectServer *>();
    QVERIFY(client);
    QSignalSpy codes(&Handler(), &CMemberHandler::SignalSendCodeResult);
    QSignalSpy guests(&Handler(), &CMemberHandler::SignalRecordGuestInfoResult);
    CChildWatcher watcher(&Handler());

    // The first round sends both requests; the second repeats them unchanged while the first
    // answers are still a second away.
    for (int i = 0; i < 2; ++i) {
        Handler().SendEmail(kEmail, 11);
        Handler().RecordGuestInfo();
    }
    // The second of each goes before any answer has come.
    QTRY_COMPARE(ChildrenOfType<CConnectBaseRequest>(&Handler()), 1);
    // Of two e-mail objects and two guest reports, one each remains. The watcher still says 2,
    // because it counts the e-mail objects ever added and the reports are not children of the
    // handler.
    QTRY_COMPARE(ChildrenOfType<CHttpPostRequest>(client), 1);
    QCOMPARE(watcher.Added(), 2);
    QCOMPARE(codes.count() + guests.count(), 0);

    QTRY_COMPARE(codes.count(), 1);
    QTRY_COMPARE(guests.count(), 1);
    QCOMPARE(guests.at(0), QVariantList({200, QString("g-9")}));
    // The repeated requests never reached the service.
    QCOMPARE(BodiesOf("/send-code").size(), 1);
    QCOMPARE(BodiesOf("/report-data").size(), 1);
    QTRY_COMPARE(ChildrenOfType<CHttpPostRequest>(client), 0);
    QTRY_VERIFY(watcher.AllReleasedOnce());
    // Checked again after the last release: a request held back ends without a result of its own,
    // so each signal came once for two calls.
    QCOMPARE(codes.count(), 1);
    QCOMPARE(guests.count(), 1);
}

void TestHandler::pageAddresses_data()
{
    QTest::addColumn<ENUrlType>("type");
    QTest::addColumn<QString>("memberUrl");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("expected");

    const QString acc = "https://acc.kxmember.test/acc/";
    // The order is part of the expectation, as whole addresses are compared. "custom" comes from
    // the region file and "language" from the language set for the test.
    const QString query = "?origin=1&pid=123&custom=de&language=DE";
    const QString member = Protected({{"email", kEmail}, {"token", "tok-1"}});
    const QString token = Protected({{"token", "tok-1"}});
    const QString signUp = Protected(
        {{"email", kEmail}, {"token", "tok-1"}, {"type", "register"}, {"product", "Studio"}});

    QTest::newRow("account centre")
        << PageAccountCenter << acc << QString() << acc + query + "&signal=" + member;
    // The extra parameters go between those of the page and "signal", which stays last.
    QTest::newRow("account centre with extra")
        << PageAccountCenter << acc << "a=x&b=2" << acc + query + "&a=x&b=2&signal=" + member;
    // This page has its own base address and another order of parameters, and its address carries
    // no "signal", so neither e-mail nor token.
    QTest::newRow("password reset ignores extra")
        << PagePasswordReset << acc << "a=x"
        << kForgotPassword + "?origin=1&language=DE&pid=123&custom=de";
    // Returned exactly as configured, without a query, although the member has an address of their
    // own.
    QTest::newRow("terms") << PageTerms << acc << QString() << kTerms;
    QTest::newRow("privacy") << PagePrivacyPolicy << acc << QString() << kPrivacy;
    QTest::newRow("sign-up") << PageSignUp << acc << QString() << acc + query + "&signal=" + signUp;
    // A stored address without its final "/" must not run into the page name: "acc" and "mycoupon"
    // become "acc/mycoupon".
    QTest::newRow("coupons, / added") << PageCoupons << "https://acc.kxmember.test/acc" << QString()
                                      << acc + "mycoupon" + query + "&signal=" + token;
    QTest::newRow("coupons, / kept")
        << PageCoupons << acc << QString() << acc + "mycoupon" + query + "&signal=" + token;
    // Without a stored address the configured account centre is used. The guide needs no member,
    // so "origin" and "signal" are left out.
    QTest::newRow("user guide of the account centre")
        << PageUserGuide << QString() << QString()
        << kAccountCentre + "userguide?language=DE&pid=123&custom=de";
    QTest::newRow("account information") << PageAccountInformation << acc << QString()
                                         << acc + "information" + query + "&signal=" + member;
    // A value outside the known pages gives an empty address, which callers have to expect.
    QTest::newRow("no such page") << ENUrlType(9) << acc << QString() << QString();
    // Only the base is replaced by the configured account centre; the query and "signal" stay as
    // they would be for an https address.
    QTest::newRow("service address without https")
        << PageAccountCenter << "http://acc.kxmember.test/acc/" << QString()
        << kAccountCentre + query + "&signal=" + member;
    QTest::newRow("service address of another scheme")
        << PageAccountInformation << "javascript:alert(1)//" << QString()
        << kAccountCentre + "information" + query + "&signal=" + member;
    // "%2" looks like a marker of QString::arg, so a later arg() on the address would replace it;
    // the text has to come through unchanged.
    QTest::newRow("marker-like text in the address")
        << PageAccountCenter << "https://acc.kxmember.test/%2Facc/" << QString()
        << "https://acc.kxmember.test/%2Facc/" + query + "&signal=" + member;
}

void TestHandler::pageAddresses()
{
    QFETCH(ENUrlType, type);
    QFETCH(QString, memberUrl);
    QFETCH(QString, extra);
    QFETCH(QString, expected);
    const QString domain = QString::fromUtf8(GetAppDirPath()) + "/domain";
    // The line break must not reach the address: the expected value is "custom=de".
    QVERIFY(CTestFiles::WriteAll(domain, "de\n"));
    // The region file is the older of the two.
    CFileTimes::SetSource([domain](const QString &path) {
        return path == domain ? QDateTime::currentDateTime().addDays(-1) : QDateTime();
    });
    // The product id is set once for all cases, so it is saved here and put back after the call.
    const QString product = Cache().m_strProductID;
    Cache().m_strProductID = "123";
    LanguageManager::GetInstance()->UpdateLanguage("German");
    Cache().m_stMemberInfo.email = kEmail;
    Cache().m_stMemberInfo.token = "tok-1";
    Cache().m_stMemberInfo.url = memberUrl;

    const QString address = Handler().GetUrl(type, extra);

    // Everything shared is restored before the comparison, because a failing QCOMPARE returns at
    // once and would leave German, product 123 and the region file to the next case.
    CFileTimes::SetSource({});
    QFile::remove(domain);
    Cache().m_strProductID = product;
    LanguageManager::GetInstance()->UpdateLanguage("English");
    QCOMPARE(address, expected);
}

void TestHandler::pageWithoutLanguageCodeUsesEN()
{
    // A language the library has no code for; the address must then say EN and not leave the value
    // empty.
    LanguageManager::GetInstance()->UpdateLanguage("Klingon");
    const QString address = Handler().GetUrl(PageUserGuide);
    LanguageManager::GetInstance()->UpdateLanguage("English");
    // Product id 7 is the one from initTestCase, and "custom" is empty because pageAddresses
    // removes its region file.
    QCOMPARE(address, kAccountCentre + "userguide?language=EN&pid=7&custom=");
}

void TestHandler::signedPagesGoOnlyToHttpsAddresses_data()
{
    QTest::addColumn<QString>("accountCentre");
    QTest::addColumn<QString>("memberUrl");
    QTest::addColumn<QString>("base");

    const QString site = "https://acc.kxmember.test/acc/";
    QTest::newRow("account centre and service address over http")
        << "http://acc.kxmember.test/acc/"
        << "http://svc.kxmember.test/acc/" << QString();
    QTest::newRow("account centre over http, no service address")
        << "http://acc.kxmember.test/acc/" << QString() << QString();
    QTest::newRow("account centre without a scheme") << "acc.kxmember.test/acc/"
                                                     << "ftp://svc.kxmember.test/" << QString();
    QTest::newRow("service address over http, account centre https")
        << site << "http://svc.kxmember.test/acc/" << site;
    QTest::newRow("service address https") << "http://acc.kxmember.test/acc/" << site << site;
}

// Every page whose address carries "signal" (the member's token) is made only for an https
// address; a refused one is logged without its query. The guide carries none and stays.
void TestHandler::signedPagesGoOnlyToHttpsAddresses()
{
    QFETCH(QString, accountCentre);
    QFETCH(QString, memberUrl);
    QFETCH(QString, base);
    const QString configured = g_mapUrl.value(AccountCenter);
    g_mapUrl[AccountCenter] = accountCentre;
    Cache().m_stMemberInfo.email = kEmail;
    Cache().m_stMemberInfo.token = "tok-secret";
    Cache().m_stMemberInfo.url = memberUrl;
    const QString logPath = QString::fromStdString(KXLogging::LogFolder()) + "/KXMember.log";
    const int logStart = CTestFiles::ReadAll(logPath).size();

    QStringList addresses;
    for (ENUrlType page : {PageAccountCenter, PageSignUp, PageCoupons, PageAccountInformation})
        addresses << Handler().GetUrl(page);
    const QString guide = Handler().GetUrl(PageUserGuide);
    g_mapUrl[AccountCenter] = configured;

    const QString log = QString::fromUtf8(CTestFiles::ReadAll(logPath).mid(logStart));
    for (const QString &address : qAsConst(addresses)) {
        QCOMPARE(address.isEmpty(), base.isEmpty());
        if (!base.isEmpty())
            QVERIFY2(address.startsWith(base) && address.contains("&signal="), qPrintable(address));
    }
    QCOMPARE(log.count("address with signal refused, not an https address: "),
             base.isEmpty() ? addresses.size() : 0);
    QVERIFY(!log.contains("signal="));
    QVERIFY(!log.contains("?origin="));
    QVERIFY2(guide.startsWith(base.isEmpty() ? accountCentre : base), qPrintable(guide));
}

// The offer's parameters come from the service and are appended to an address that carries the
// member's token: they may add their own parameters, but neither split a value into further
// parameters nor replace the page's.
void TestHandler::offerParametersCannotOverrideThePageParameters()
{
    STCatalog catalog = m_service->Store().Catalog();
    // Each entry tries one thing: a value containing "&", a name equal to the protected parameter,
    // a name equal to a page parameter, and a value with a percent sign that must survive
    // encoding.
    catalog.coupon.linkParams = {
        {"coupon", "C-1&signal=forged"}, {"signal", "forged"}, {"pid", "999"}, {"note", "50% off"}};
    // The store keeps this catalogue from here on, so a case added after this one would get these
    // coupon parameters too.
    m_service->Store().SetCatalog(catalog);
    QVERIFY(!SignIn().isEmpty());
    QSignalSpy codes(&Handler(), &CMemberHandler::SignalSendCodeResult);
    // The cancellation needs a code sent to the member's address, which the test then takes from
    // the store instead of a mailbox.
    Handler().SendEmail(kEmail, 5);
    QVERIFY(codes.wait(20000));
    QCOMPARE(ResultOf(codes).code, 200);

    QSignalSpy cancelled(&Handler(), &CMemberHandler::SignalCancelSubscribe);
    Handler().CancelSubscribe({1, 101, m_service->Store().LastCode(kEmail), QString(), {1}, "x"});
    QVERIFY(cancelled.wait(20000));
    QCOMPARE(ResultOf(cancelled).code, 200);
    QCOMPARE(cancelled.at(0).at(1).toString(), catalog.coupon.name);

    // Argument 3 of the result holds the offer's parameters as one text, which goes into the
    // address unchanged, as the extra of the page.
    const QString address = Handler().GetUrl(PageAccountCenter, cancelled.at(0).at(3).toString());
    const QUrlQuery query(QUrl(address).query());
    // One "signal" in total: neither the entry of that name nor the "&signal=" inside the coupon's
    // value may add a second.
    QCOMPARE(query.allQueryItemValues("signal").size(), 1);
    // The page's own 7 stays, and the offer's 999 is dropped instead of being added as a second
    // value.
    QCOMPARE(query.allQueryItemValues("pid"), QStringList({"7"}));
    // The "&" must arrive as part of the coupon's value, so it has to be encoded in the address.
    QCOMPARE(query.queryItemValue("coupon", QUrl::FullyDecoded), QString("C-1&signal=forged"));
    QCOMPARE(query.queryItemValue("note", QUrl::FullyDecoded), QString("50% off"));
    // The remaining "signal" is the one made from the signed-in member's e-mail and token, and it
    // still closes the address.
    QVERIFY(address.endsWith(
        "&signal=" + Protected({{"email", kEmail}, {"token", Cache().m_stMemberInfo.token}})));
}

// Provides an application object without a GUI; its event loop is what the spies' wait() and the
// QTRY macros run on.
QTEST_GUILESS_MAIN(TestHandler)
#include "tst_handler.moc"
