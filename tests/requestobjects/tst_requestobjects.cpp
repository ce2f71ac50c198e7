/*
 * Runs the account request objects against a local service that records what they send, and checks
 * both the wire format and the outcome they report. A request goes out through Request(); its
 * answer comes back as signalRequestResult on the shared CConnectSupport object, where
 * CHandlerStandIn records it and releases the request. Requests with their own parser get it as a
 * callback, and the parser cases feed it raw replies without any network. The login cache, brand
 * and variant flags and key settings are process-wide, so init() prepares a fresh service, account
 * and token for each case and cleanup() puts the shared state back.
 */
#include "CAccountSamples.h"
#include "CAccountService.h"
#include "CBindAccountRequest.h"
#include "CCacheMemberData.h"
#include "CCancelSubscribeRequest.h"
#include "CCheckLoginRequest.h"
#include "CCheckScanStateRequest.h"
#include "CConnectSupport.h"
#include "CGetQuestionRequest.h"
#include "CHostBundle.h"
#include "CMemberKeys.h"
#include "CPublicFunction.h"
#include "CSendEmailRequest.h"
#include "KXFoundation/CSingleton.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QUrlQuery>
#include <QtTest>

#include <atomic>
#include <thread>

// The reason ids are columns of type QVector<int> in the test tables below, and Qt Test stores
// column values by meta type.
Q_DECLARE_METATYPE(QVector<int>)

namespace {

// Sign-in address of the account init() creates; the check-login case expects it back in the
// answer.
const QString kEmail = "ann@kxmember.test";
// The brand rows of the password table expect this text in front of the password, so it has to
// equal the salt setting in the key file.
const QString kSalt = "Qw3nRbK7xTz2LcVa9M";
// Above the requests' 20000 ms time-out.
constexpr int kTimedOutMs = 25000;

// A missing key gives a null QString, which QCOMPARE treats as equal to an empty one. A case that
// must tell the two apart has to count the key itself.
QString Data(const ConnectResponseInfo &info, const std::string &key)
{
    const auto found = info.data.find(key);
    return found == info.data.end() ? QString() : QString::fromStdString(found->second);
}

// The members a request carried: a POST's JSON body, or a GET's query items as texts.
QJsonObject Members(const STRecordedRequest &request)
{
    if (request.method == "POST")
        return request.JsonBody();
    QJsonObject members;
    // Decoded names and values are compared, so percent-encoding does not show here. A name that
    // occurs twice keeps its last value, since insert() overwrites.
    for (const auto &item : request.query.queryItems(QUrl::FullyDecoded))
        members.insert(item.first, item.second);
    return members;
}

// Plays the request handler's part: takes every answer and releases its request object, as the
// handler's callbacks do.
class CHandlerStandIn : public QObject
{
public:
    // One recorded answer. The object pointer serves as an identity to compare with: after
    // SendAndRelease the request is already destroyed, so it must not be dereferenced.
    struct STResult
    {
        QString requestId;
        int index;
        ConnectResponseInfo info;
        QObject *object;
    };

    CHandlerStandIn()
    {
        connect(CConnectSupport::Instance(), &CConnectSupport::signalRequestResult, this,
                [this](const QString &requestId, int index, const ConnectResponseInfo &info,
                       QObject *object) {
                    m_results.append({requestId, index, info, object});
                    // Deferred deletion is needed because the signal can arrive while a method of
                    // the request is still running, as when ParseCancelSubscribeInfo is called
                    // directly. Deleting at once would destroy the object under that method.
                    object->deleteLater();
                });
    }

    int ResultsFor(const QObject *object) const
    {
        return int(
            std::count_if(m_results.cbegin(), m_results.cend(),
                          [object](const STResult &result) { return result.object == object; }));
    }

    QList<STResult> m_results;
};

// A test-local user of the singleton template, so its guard can be raced without moving a
// library object to another thread.
class CCountedSingleton : public KXFoundation::CSingleton<CCountedSingleton>
{
    // The constructor is private, so the template base needs friendship to create the instance.
    friend class KXFoundation::CSingleton<CCountedSingleton>;

public:
    static std::atomic<int> s_constructions;

private:
    // Counts how often the guard let a construction through; the counter is atomic because a
    // failing guard would run this on several threads at once.
    CCountedSingleton() { ++s_constructions; }
};
std::atomic<int> CCountedSingleton::s_constructions {0};

} // namespace

// Each private slot is one case run by Qt Test; a slot ending in _data fills the table for the
// slot of the same name, which then runs once per row with init() and cleanup() around each row.
class TestRequestObjects : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sendEmailPostsTheTypeAsTextToBothAddresses();
    void cancelSubscribeSendsSignedBodyWithReasonArray_data();
    void cancelSubscribeSendsSignedBodyWithReasonArray();
    void checkLoginReadsTheStoredSignInWithASignedGet();
    void checkScanStateKeepsTheAnswersOwnRequestId();
    void bindAccountSendsOnlyGivenFieldsAndTheEncodedPassword_data();
    void bindAccountSendsOnlyGivenFieldsAndTheEncodedPassword();
    void getQuestionStoresTheReasonsThroughItsParseCallback();
    void stopCancelsARunningRequestWith501();
    void withheldReplyTimesOutWith500AndHeldBackDuplicateIsReleasedAtOnce();
    void requestThatCannotBeCompletedIsNotSentAndAnswers199_data();
    void requestThatCannotBeCompletedIsNotSentAndAnswers199();

    void convertPasswordEncodesByVariantAndBrand_data();
    void convertPasswordEncodesByVariantAndBrand();
    void parseCancelSubscribeInfoRewritesLinkParams_data();
    void parseCancelSubscribeInfoRewritesLinkParams();
    void linkParamsCannotAddOrOverrideParametersOfTheAddress();
    void parseQuestionInfoReadsReasonsOfEveryParsedObject_data();
    void parseQuestionInfoReadsReasonsOfEveryParsedObject();
    void singletonIsMadeOnceUnderContention();

private:
    // Sends the request and waits until the stand-in released it; false when it was not.
    bool SendAndRelease(CConnectBaseRequest *request,
                        const CConnectBaseRequest::ParseCallback &callback = {});
    // Calls first(), which needs a non-empty list, so the cases check the number of results
    // beforehand. The reference stays good only while no further result is appended.
    const CHandlerStandIn::STResult &OnlyResult() const { return m_handler->m_results.first(); }
    STRecordedRequest OnlyRequest() const { return m_service->Service().Requests().first(); }
    void ReplaceKeySetting(const QByteArray &line);

    // The service listens on its own address per case, so requests recorded in one case cannot be
    // counted in the next.
    std::unique_ptr<CAccountService> m_service;
    std::unique_ptr<CHandlerStandIn> m_handler;
    STSampleAccount m_account;
    // Issued for m_account and also placed in the login cache, where requests that take no token
    // argument find it.
    QString m_token;
    // The key file as it was before the first case; key removal starts from this copy and
    // cleanup() writes it back.
    QByteArray m_keysFile;
};

void TestRequestObjects::initTestCase()
{
    // Comes before the resource path below is asked for and before any case reads settings from
    // the bundle.
    CHostBundle::Init();
    QVERIFY2(CTestCertificates::Trusted().IsValid(),
             qPrintable(CTestCertificates::Trusted().ErrorText()));
    QFile keys(CHostBundle::MemberResources() + "conf/keys.ini");
    QVERIFY(keys.open(QIODevice::ReadOnly));
    m_keysFile = keys.readAll();
    // Arrives in request bodies as information_sources, which the send-code case expects to be the
    // text "7".
    CCacheMemberData::GetInstance()->m_strProductID = "7";
}

void TestRequestObjects::init()
{
    m_service = std::make_unique<CAccountService>();
    QVERIFY(m_service->IsListening());
    // The account is stored with the MD5 form of its password. It has to exist before the next
    // line, because the token is issued for its member id.
    m_account = m_service->Store().AddAccount(
        CAccountSamples::Member(kEmail, CPublicFunction::encryptMd5("secret-1")));
    m_token = m_service->Store().IssueToken(m_account.memberId);
    // Must follow the creation of the service, whose address is new in each case. The "us" comes
    // back as source_site in the bodies.
    CConnectSupport::Instance()->SetUrlInfo(m_service->BaseUrl().toUtf8(), "us");
    // The unsubscribe request is built without a token, yet its body must carry this one, so it
    // has to be in the cache before a case sends it.
    CCacheMemberData::GetInstance()->m_stMemberInfo.token = m_token;
    m_handler = std::make_unique<CHandlerStandIn>();
}

void TestRequestObjects::cleanup()
{
    m_handler.reset();
    m_service.reset();
    // Cases change these flags freely and leave them changed, also when they fail halfway.
    // Resetting them here keeps the MD5 form of passwords in force for the cases that expect it,
    // such as the account binding.
    CCacheMemberData::s_isOverseas = true;
    CCacheMemberData::GetInstance()->m_bPZBrand = false;
    // The file is written before the keys are reset, as in ReplaceKeySetting, so that keys read
    // afterwards come from the complete file.
    QVERIFY(CHostBundle::WriteResource("conf/keys.ini", m_keysFile));
    CMemberKeys::Reset();
}

bool TestRequestObjects::SendAndRelease(CConnectBaseRequest *request,
                                        const CConnectBaseRequest::ParseCallback &callback)
{
    // The object may be deleted while the wait runs, so its end is watched through a QPointer,
    // which turns null, and never through the raw pointer.
    const QPointer<CConnectBaseRequest> pointer(request);
    // Set up before Request(), so that a release during that call would be counted too.
    QSignalSpy destroyed(request, &QObject::destroyed);
    request->Request(callback);
    return QTest::qWaitFor([&] { return pointer.isNull(); }, 20000) && destroyed.count() == 1;
}

// Takes the given bytes out of the key file and puts nothing in their place. It starts from the
// saved copy, so removals do not add up, and the argument must match the file exactly, line end
// included.
void TestRequestObjects::ReplaceKeySetting(const QByteArray &line)
{
    QByteArray keys = m_keysFile;
    keys.replace(line, QByteArray());
    QVERIFY(CHostBundle::WriteResource("conf/keys.ini", keys));
    CMemberKeys::Reset();
}

void TestRequestObjects::sendEmailPostsTheTypeAsTextToBothAddresses()
{
    // The type goes in as the number 5 and has to appear in the body as the text "5".
    auto *request = new CSendEmailRequest(QString(), m_account.noticeEmail, 5, m_handler.get());
    QVERIFY(SendAndRelease(request));

    QCOMPARE(m_handler->m_results.size(), 1);
    QCOMPARE(OnlyResult().info.code, 200);
    QCOMPARE(OnlyResult().index, int(CConnectServer::SendCode));
    const STRecordedRequest sent = OnlyRequest();
    QCOMPARE(sent.method, QByteArray("POST"));
    QCOMPARE(sent.path, QString("/send-code"));
    const QJsonObject body = sent.JsonBody();
    // QJsonObject::keys() is sorted, so this compares the complete set of members: one too many
    // fails just as one missing does. The last argument is false for this unsigned request and
    // true for the signed ones.
    QCOMPARE(body.keys(),
             CAccountService::BodyKeys({"send_email", "email", "type", "lang"}, false));
    QCOMPARE(body.value("type"), QJsonValue("5"));
    QCOMPARE(body.value("send_email"), QJsonValue(m_account.noticeEmail));
    QCOMPARE(body.value("email"), QJsonValue(m_account.noticeEmail));
    QCOMPARE(body.value("lang"), QJsonValue("English"));
    QCOMPARE(body.value("information_sources"), QJsonValue("7"));
    QCOMPARE(body.value("source_site"), QJsonValue("us"));
    // Shows that the service acted on the request and issued a code, beyond merely receiving it.
    QVERIFY(!m_service->Store().LastCode(m_account.noticeEmail).isEmpty());
}

void TestRequestObjects::cancelSubscribeSendsSignedBodyWithReasonArray_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("codeType");
    QTest::addColumn<QVector<int>>("reasonIds");
    QTest::addColumn<bool>("withCode");

    // The ids 3, 1 are deliberately out of order: the array comparison is sensitive to order, so a
    // request that sorted them would fail.
    QTest::newRow("e-mail code on the card")
        << 1 << 101 << QString() << QVector<int> {3, 1} << true;
    QTest::newRow("text-message code on a child row")
        << 2 << 102 << "sms" << QVector<int> {2} << true;
    // An empty choice must still send reason_ids, as an empty array.
    QTest::newRow("no reasons chosen") << 1 << 101 << QString() << QVector<int>() << true;
    QTest::newRow("empty code still sent") << 1 << 101 << QString() << QVector<int> {3} << false;
}

void TestRequestObjects::cancelSubscribeSendsSignedBodyWithReasonArray()
{
    QFETCH(int, type);
    QFETCH(int, id);
    QFETCH(QString, codeType);
    QFETCH(QVector<int>, reasonIds);
    QFETCH(bool, withCode);
    // The code is issued to the address the code type stands for: no type means the notice e-mail,
    // "sms" the mobile number.
    const QString receiver = codeType.isEmpty() ? m_account.noticeEmail : m_account.mobile;
    const QString code = m_service->Store().IssueCode(receiver);
    const STCancelSubInfo info {type,     id,        withCode ? code : QString(),
                                codeType, reasonIds, "too many windows"};

    auto *request = new CCancelSubscribeRequest(QString(), info, m_handler.get());
    QVERIFY(
        SendAndRelease(request,
                       [request](const QString &requestId, CConnectServer::ENInterfaceIndex index,
                                 const QByteArray &reply) {
                           request->ParseCancelSubscribeInfo(requestId, index, reply);
                       }));

    QCOMPARE(m_handler->m_results.size(), 1);
    const ConnectResponseInfo &answer = OnlyResult().info;
    // The service checks the signature first, then the code.
    QCOMPARE(answer.code, withCode ? 200 : 421);
    if (withCode) {
        QCOMPARE(Data(answer, "name"), QString("Stay with us"));
        QCOMPARE(Data(answer, "coupon_text"), QString("20% off your next year"));
        // The offer's parameters reach the handler as ready query text with the names in key
        // order.
        QCOMPARE(Data(answer, "link_params"), QString("coupon_id=C20&source=unsubscribe"));
    }

    const QJsonObject body = OnlyRequest().JsonBody();
    // code is expected even in the row where it is empty, while code_type may appear only when a
    // type was given.
    QStringList keys {"code", "type", "id", "lang", "token", "reason_ids", "other_text"};
    if (!codeType.isEmpty())
        keys << "code_type";
    QCOMPARE(body.keys(), CAccountService::BodyKeys(keys, true));
    QCOMPARE(body.value("type"), QJsonValue(type));
    QCOMPARE(body.value("id"), QJsonValue(id));
    QJsonArray expectedIds;
    for (const int reason : reasonIds)
        expectedIds.append(reason);
    QCOMPARE(body.value("reason_ids"), QJsonValue(expectedIds));
    QCOMPARE(body.value("token"), QJsonValue(m_token));
    // Part of the signed form; it has to be a JSON number, unlike the text-valued type of the
    // send-code request.
    QVERIFY(body.value("timestamp").isDouble());
    QCOMPARE(body.value("code"), QJsonValue(info.code));
}

void TestRequestObjects::checkLoginReadsTheStoredSignInWithASignedGet()
{
    auto *request = new CCheckLoginRequest("silent", m_token, m_handler.get());
    // No callback is given, so the members of the answer arrive unchanged in the result's data, as
    // texts: the numeric member id is compared in its decimal form.
    QVERIFY(SendAndRelease(request));

    QCOMPARE(m_handler->m_results.size(), 1);
    QCOMPARE(OnlyResult().requestId, QString("silent"));
    QCOMPARE(OnlyResult().index, int(CConnectServer::CheckLogin));
    const ConnectResponseInfo &answer = OnlyResult().info;
    QCOMPARE(answer.code, 200);
    QCOMPARE(Data(answer, "email"), kEmail);
    QCOMPARE(Data(answer, "member_id"), QString::number(m_account.memberId));
    QCOMPARE(Data(answer, "account_url"), m_account.accountUrl);

    const STRecordedRequest sent = OnlyRequest();
    QCOMPARE(sent.method, QByteArray("GET"));
    // A GET carries everything in its query, the signature members included, and must leave the
    // body empty.
    QVERIFY(sent.body.isEmpty());
    const QJsonObject query = Members(sent);
    QCOMPARE(query.keys(), CAccountService::BodyKeys({"token"}, true));
    QCOMPARE(query.value("token"), QJsonValue(m_token));
}

void TestRequestObjects::checkScanStateKeepsTheAnswersOwnRequestId()
{
    const QString state = m_service->Store().OpenSignIn("L1", "wechatofficial").state;
    // Marking the sign-in as scanned before asking is what makes is_scan_code read "1" while
    // is_timeout stays "0".
    QVERIFY(m_service->Store().MarkScanned("L1"));
    auto *request = new CCheckScanStateRequest("qr-page", state, m_handler.get());
    QVERIFY(SendAndRelease(request));

    QCOMPARE(m_handler->m_results.size(), 1);
    // Two ids meet here: the caller's tag "qr-page" names the result, while the answer has a
    // requestId member of its own, "L1". Neither may overwrite the other.
    QCOMPARE(OnlyResult().requestId, QString("qr-page"));
    const ConnectResponseInfo &answer = OnlyResult().info;
    QCOMPARE(answer.code, 200);
    QCOMPARE(Data(answer, "requestId"), QString("L1"));
    QCOMPARE(Data(answer, "is_scan_code"), QString("1"));
    QCOMPARE(Data(answer, "is_timeout"), QString("0"));
    const QJsonObject body = OnlyRequest().JsonBody();
    QCOMPARE(body.keys(), CAccountService::BodyKeys({"state"}, false));
    QCOMPARE(body.value("state"), QJsonValue(state));
}

void TestRequestObjects::bindAccountSendsOnlyGivenFieldsAndTheEncodedPassword_data()
{
    QTest::addColumn<bool>("byMobile");
    QTest::addColumn<QString>("password");

    QTest::newRow("e-mail, no password") << false << QString();
    QTest::newRow("e-mail with password") << false << "new-pass";
    QTest::newRow("mobile with password") << true << "new-pass";
}

void TestRequestObjects::bindAccountSendsOnlyGivenFieldsAndTheEncodedPassword()
{
    QFETCH(bool, byMobile);
    QFETCH(QString, password);
    const QString state = m_service->Store().OpenSignIn("L2", "wechatofficial").state;
    // Neither address belongs to the account from init(), so the lookup at the end finds what this
    // binding created.
    const QString address = byMobile ? "+15550199" : "bind@kxmember.test";
    const QString code = m_service->Store().IssueCode(address);

    auto *request
        = new CBindAccountRequest("bind", state, byMobile ? QString() : address,
                                  byMobile ? address : QString(), password, code, m_handler.get());
    QVERIFY(SendAndRelease(request));

    QCOMPARE(m_handler->m_results.size(), 1);
    const ConnectResponseInfo &answer = OnlyResult().info;
    QCOMPARE(answer.code, 200);
    QVERIFY(!Data(answer, "token").isEmpty());
    QCOMPARE(Data(answer, "has_register_password"), QString(password.isEmpty() ? "0" : "1"));

    const QJsonObject body = OnlyRequest().JsonBody();
    QStringList keys {"state", byMobile ? "mobile" : "email", "code"};
    if (!password.isEmpty())
        keys << "password";
    QCOMPARE(body.keys(), CAccountService::BodyKeys(keys, false));
    if (!password.isEmpty()) {
        QCOMPARE(body.value("password"), QJsonValue(CPublicFunction::encryptMd5(password)));
        // Searches the raw bytes, so the plain password would be found in whichever member it
        // turned up.
        QVERIFY(!OnlyRequest().body.contains(password.toUtf8()));
        // The service stores the value as sent, so the account holds the encoded form and not an
        // encoding of it.
        QCOMPARE(m_service->Store().FindAccount(address)->password,
                 CPublicFunction::encryptMd5(password));
    }
}

void TestRequestObjects::getQuestionStoresTheReasonsThroughItsParseCallback()
{
    // Emptied first, so that reasons left by an earlier case cannot pass for the ones fetched
    // here.
    CCacheMemberData::GetInstance()->SetQuestionInfo({});
    auto *request = new CGetQuestionRequest(QString(), m_handler.get());
    QVERIFY(
        SendAndRelease(request,
                       [request](const QString &requestId, CConnectServer::ENInterfaceIndex index,
                                 const QByteArray &reply) {
                           request->ParseQuestionInfo(requestId, index, reply);
                           request->deleteLater();
                       }));

    QVERIFY(m_handler->m_results.isEmpty());
    const QVector<STReasonInfo> &reasons = CCacheMemberData::GetInstance()->GetQuestionInfo();
    QCOMPARE(reasons.size(), 3);
    QCOMPARE(reasons.first().text, QString("I no longer need it"));
    // First id 2 and last id 1: the list is not brought into ascending order of id.
    QCOMPARE(reasons.first().id, 2);
    QCOMPARE(reasons.last().id, 1);

    const STRecordedRequest sent = OnlyRequest();
    QCOMPARE(sent.method, QByteArray("GET"));
    QCOMPARE(sent.path, QString("/unsubscribe-reason"));
    QCOMPARE(Members(sent).keys(), CAccountService::BodyKeys({"token", "lang"}, true));
}

void TestRequestObjects::stopCancelsARunningRequestWith501()
{
    // With the answer withheld the request stays running until something else ends it.
    m_service->Service().SetReply("/check-login", STScriptedReply::Withheld());
    auto *request = new CCheckLoginRequest("silent", m_token, m_handler.get());
    const QPointer<CConnectBaseRequest> pointer(request);
    request->Request({});
    // The stop signal must meet a request under way; emitted earlier, it could come before the
    // request had reached the service.
    QVERIFY(m_service->Service().WaitForRequests(1));
    emit CConnectSupport::Instance()->signalStopRequest();

    QTRY_VERIFY(pointer.isNull());
    // A cancelled request still reports exactly one result under its own tag, so a handler waiting
    // for it gets its outcome, with empty data.
    QCOMPARE(m_handler->m_results.size(), 1);
    QCOMPARE(OnlyResult().info.code, int(RequestCancelled));
    QCOMPARE(OnlyResult().requestId, QString("silent"));
    QVERIFY(OnlyResult().info.data.empty());
}

// The one slow case: the service keeps its answer to the first request, the transport's filter
// keeps the equal second one back, which goes at once, without an outcome of its own.
void TestRequestObjects::withheldReplyTimesOutWith500AndHeldBackDuplicateIsReleasedAtOnce()
{
    m_service->Service().SetReply("/check-state", STScriptedReply::Withheld());
    // Both requests get identical arguments, which is what makes the second a duplicate of the one
    // still running.
    auto *sent = new CCheckScanStateRequest("qr-page", "S1", m_handler.get());
    auto *heldBack = new CCheckScanStateRequest("qr-page", "S1", m_handler.get());
    const QPointer<CConnectBaseRequest> sentPointer(sent);
    const QPointer<CConnectBaseRequest> heldBackPointer(heldBack);
    QSignalSpy heldBackDestroyed(heldBack, &QObject::destroyed);
    sent->Request({});
    heldBack->Request({});

    // QTRY_VERIFY waits five seconds by default, far less than the 20000 ms time-out, so passing
    // here proves that the duplicate did not simply wait for the first one to end.
    QTRY_VERIFY(heldBackPointer.isNull());
    QCOMPARE(heldBackDestroyed.count(), 1);
    QVERIFY(!sentPointer.isNull());
    // No result for the duplicate, and none yet for the first request, which must still be alive.
    QVERIFY(m_handler->m_results.isEmpty());

    QTRY_VERIFY_WITH_TIMEOUT(sentPointer.isNull(), kTimedOutMs);
    QCOMPARE(m_handler->m_results.size(), 1);
    QCOMPARE(OnlyResult().info.code, int(RequestTimedOut));
    QVERIFY(OnlyResult().info.data.empty());
    // One request in all: the duplicate never reached the service, not even after the first had
    // timed out.
    QCOMPARE(m_service->Service().RequestCount(), 1);
}

void TestRequestObjects::requestThatCannotBeCompletedIsNotSentAndAnswers199_data()
{
    QTest::addColumn<QByteArray>("removedSetting");
    QTest::addColumn<bool>("signedRequest");

    // Each row takes away one setting and picks the request that depends on it: the signed
    // check-login or the binding with a password.
    QTest::newRow("signed request without the signature suffix")
        << QByteArray("SignSuffix=") << true;
    QTest::newRow("salted password without the salt") << QByteArray("PasswordSalt=") << false;
}

void TestRequestObjects::requestThatCannotBeCompletedIsNotSentAndAnswers199()
{
    QFETCH(QByteArray, removedSetting);
    QFETCH(bool, signedRequest);
    const int start = m_keysFile.indexOf(removedSetting);
    QVERIFY(start >= 0);
    // Cuts out the whole line with its line end. With the setting at 10 and the next newline at 25
    // the length is 25 - 10 + 1 = 16, bytes 10 to 25.
    ReplaceKeySetting(m_keysFile.mid(start, m_keysFile.indexOf('\n', start) - start + 1));
    // The salt is used only for the brand, so without this flag the second row would encode the
    // password normally and send the request.
    CCacheMemberData::GetInstance()->m_bPZBrand = true;
    // Confirms the starting point of both rows: without the salt the encoded password is empty,
    // while without the signature suffix it still comes out.
    QCOMPARE(CConnectSupport::ConvertPassword("new-pass").isEmpty(), !signedRequest);

    CConnectBaseRequest *request = signedRequest
        ? static_cast<CConnectBaseRequest *>(
            new CCheckLoginRequest("silent", m_token, m_handler.get()))
        : new CBindAccountRequest("bind", "S1", "bind@kxmember.test", QString(), "new-pass",
                                  "123456", m_handler.get());
    QVERIFY(SendAndRelease(request));

    QCOMPARE(m_handler->m_results.size(), 1);
    // The failure is reported the same way as an answer, so the handler learns of it and releases
    // the request even though nothing was sent.
    QCOMPARE(OnlyResult().info.code, int(NoUsableAnswer));
    QCOMPARE(m_service->Service().RequestCount(), 0);
}

void TestRequestObjects::convertPasswordEncodesByVariantAndBrand_data()
{
    QTest::addColumn<bool>("overseas");
    QTest::addColumn<bool>("brand");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expected");

    // The expected values are computed here with Qt alone, independently of the function under
    // test.
    const auto md5 = [](const QString &text) {
        return QString::fromLatin1(
            QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
    };
    const auto base64
        = [](const QString &text) { return QString::fromLatin1(text.toUtf8().toBase64()); };
    const QString password = "secret-1";
    // Written as UTF-8 bytes: c3 a4 and c3 b6 are one letter each. Encoding them as Latin-1 would
    // give one byte per letter and a different result.
    const QString accented = QString::fromUtf8("p\xc3\xa4ssw\xc3\xb6rd");
    QTest::newRow("overseas") << true << false << password << md5(password);
    // The domestic form is reversible Base64, not a hash: "secret-1" becomes "c2VjcmV0LTE=".
    QTest::newRow("domestic") << false << false << password << base64(password);
    // The salt is joined in front of the password first and the whole is then encoded; encoding
    // the parts separately would give another value.
    QTest::newRow("overseas, brand salt") << true << true << password << md5(kSalt + password);
    QTest::newRow("domestic, brand salt") << false << true << password << base64(kSalt + password);
    QTest::newRow("domestic, non-ASCII as UTF-8") << false << false << accented << base64(accented);
    QTest::newRow("overseas, non-ASCII as UTF-8") << true << false << accented << md5(accented);
}

void TestRequestObjects::convertPasswordEncodesByVariantAndBrand()
{
    QFETCH(bool, overseas);
    QFETCH(bool, brand);
    QFETCH(QString, password);
    QFETCH(QString, expected);
    CCacheMemberData::s_isOverseas = overseas;
    CCacheMemberData::GetInstance()->m_bPZBrand = brand;

    const QString value = CConnectSupport::ConvertPassword(password);
    QCOMPARE(value, expected);
    // Pins the exact form of the hash, 32 lower-case hex digits, since the receiving side compares
    // it as text.
    if (overseas)
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(value).hasMatch());
}

void TestRequestObjects::parseCancelSubscribeInfoRewritesLinkParams_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("linkParams");
    QTest::addColumn<QString>("name");

    // Builds an accepted answer around one link_params value. In the usual rows that value is a
    // text which itself contains JSON, so it is parsed a second time.
    const auto answer = [](const QJsonValue &linkParams) {
        QJsonObject data {{"name", "Stay with us"}, {"coupon_text", "20% off"}};
        if (!linkParams.isUndefined())
            data.insert("link_params", linkParams);
        return QJsonDocument(QJsonObject {{"code", 200}, {"msg", "ok"}, {"data", data}})
            .toJson(QJsonDocument::Compact);
    };
    // The text has b before a, but a QJsonObject keeps its names sorted, so the query reads
    // a=x&b=2.
    QTest::newRow("texts in key order") << answer(R"({"b":"2","a":"x"})") << 200 << "a=x&b=2"
                                        << "Stay with us";
    // Values are read as texts only. The number 2 yields an empty text, so the name stays with
    // nothing after its equals sign.
    QTest::newRow("number value gives an empty value")
        << answer(R"({"b":2,"a":"x"})") << 200 << "a=x&b="
        << "Stay with us";
    QTest::newRow("empty object") << answer("{}") << 200 << QString() << "Stay with us";
    // The text is not JSON, so it must not be passed on as if it were a finished query; otherwise
    // its signal parameter would reach the address.
    QTest::newRow("plain text is dropped")
        << answer("a=x&signal=forged") << 200 << QString() << "Stay with us";
    QTest::newRow("JSON array is dropped")
        << answer(R"(["a"])") << 200 << QString() << "Stay with us";
    QTest::newRow("missing member becomes empty")
        << answer(QJsonValue()) << 200 << QString() << "Stay with us";
    QTest::newRow("object instead of its text")
        << answer(QJsonObject {{"a", "x"}}) << 200 << QString() << "Stay with us";
    // With a code other than 200 even a well-formed link_params is ignored, and the code itself is
    // kept.
    QTest::newRow("refusal keeps no data")
        << QByteArray(R"({"code":421,"msg":"wrong code","data":{"link_params":"{\"a\":\"x\"}"}})")
        << 421 << QString() << QString();
    QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << 199 << QString() << QString();
    QTest::newRow("empty reply") << QByteArray() << 199 << QString() << QString();
    // The code has to be a JSON number. As the text "200" it makes the answer unusable, which
    // gives 199 and no data.
    QTest::newRow("code as text") << QByteArray(
        R"({"code":"200","data":{"name":"n","link_params":"{}"}})")
                                  << 199 << QString() << QString();
}

void TestRequestObjects::parseCancelSubscribeInfoRewritesLinkParams()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, code);
    QFETCH(QString, linkParams);
    QFETCH(QString, name);
    auto *request = new CCancelSubscribeRequest("tag", STCancelSubInfo(), m_handler.get());
    const QPointer<CConnectBaseRequest> pointer(request);

    // The empty id and the Login index are deliberately wrong: the result must carry the request's
    // own tag and the Unsubscribe index.
    request->ParseCancelSubscribeInfo(QString(), CConnectServer::Login, reply);
    // Checked without running the event loop, so the parser has to report before it returns.
    QCOMPARE(m_handler->m_results.size(), 1);
    const CHandlerStandIn::STResult &result = OnlyResult();
    QCOMPARE(result.requestId, QString("tag"));
    QCOMPARE(result.index, int(CConnectServer::Unsubscribe));
    QCOMPARE(result.object, static_cast<QObject *>(request));
    QCOMPARE(result.info.code, code);
    // The key must exist in every row, failures included. Data() could not show this, because it
    // gives an empty text for a missing key as well.
    QCOMPARE(result.info.data.count("link_params"), size_t(1));
    QCOMPARE(Data(result.info, "link_params"), linkParams);
    QCOMPARE(Data(result.info, "name"), name);
    QTRY_VERIFY(pointer.isNull());
}

// The query text goes after the account centre's own parameters and before its protected
// "signal" one; whatever the service put in the offer's parameters arrives as their values.
void TestRequestObjects::linkParamsCannotAddOrOverrideParametersOfTheAddress()
{
    // Two names collide with parameters of the address, and the other entries contain characters
    // that would split or end a query if left unencoded.
    const QJsonObject params {{"coupon_id", "C20&signal=forged"},
                              {"signal", "forged"},
                              {"pid", "99"},
                              {"note", "50% off + more #1"},
                              {"x=y&z", "1"}};
    const QString query = CCancelSubscribeRequest::LinkParamsQuery(
        QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact)));

    const QUrl address("https://account.kxmember.test/center?origin=1&pid=7&custom=us&language=EN&"
                       + query + "&signal=REAL");
    const QUrlQuery items(address);
    // allQueryItemValues returns every occurrence, so a second signal or pid would show here even
    // if it came after the real one.
    QCOMPARE(items.allQueryItemValues("signal"), QStringList {"REAL"});
    QCOMPARE(items.allQueryItemValues("pid"), QStringList {"7"});
    QCOMPARE(items.queryItemValue("coupon_id", QUrl::FullyDecoded), QString("C20&signal=forged"));
    QCOMPARE(items.queryItemValue("note", QUrl::FullyDecoded), QString("50% off + more #1"));
    QCOMPARE(items.queryItemValue("x=y&z", QUrl::FullyDecoded), QString("1"));
    // An unencoded # in the note would start the fragment and cut off everything behind it, the
    // real signal included.
    QCOMPARE(address.fragment(), QString());
    // Five parameters belong to the address: origin, pid, custom, language and signal. Of the
    // offer's five, signal and pid are left out and three remain, which makes 8.
    QCOMPARE(items.queryItems().size(), 8);
}

void TestRequestObjects::parseQuestionInfoReadsReasonsOfEveryParsedObject_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QVector<int>>("ids");

    QTest::newRow("ids as decimal text")
        << QByteArray(R"({"code":200,"data":[{"reason":"a","id":"2"},{"reason":"b","id":"3"}]})")
        << true << QVector<int> {2, 3};
    // The id is read as a text and then converted, so a JSON number gives an empty text and from
    // that 0.
    QTest::newRow("ids as JSON numbers read 0")
        << QByteArray(R"({"code":200,"data":[{"reason":"a","id":2}]})") << true << QVector<int> {0};
    // The answer's code plays no part: any reply that parses as a JSON object replaces the list.
    QTest::newRow("refusal with a list still replaces")
        << QByteArray(R"({"code":401,"data":[{"reason":"a","id":"4"}]})") << true
        << QVector<int> {4};
    // An object in place of the array counts as an empty array, so the list is replaced by nothing
    // instead of being kept.
    QTest::newRow("data not an array empties the list")
        << QByteArray(R"({"code":200,"data":{"reason":"a","id":"4"}})") << true << QVector<int>();
    // The entry is still added, with an empty reason and id 0, so the number of reasons follows
    // the number of elements.
    QTest::newRow("element not an object reads empty")
        << QByteArray(R"({"code":200,"data":["a"]})") << true << QVector<int> {0};
    QTest::newRow("not JSON keeps the list")
        << QByteArray("{\"code\":200,") << false << QVector<int>();
    // Valid JSON, but not an object at the top, so it is treated like a reply that does not parse.
    QTest::newRow("array answer keeps the list") << QByteArray("[1,2]") << false << QVector<int>();
    QTest::newRow("empty reply keeps the list") << QByteArray() << false << QVector<int>();
}

void TestRequestObjects::parseQuestionInfoReadsReasonsOfEveryParsedObject()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, replaced);
    QFETCH(QVector<int>, ids);
    CCacheMemberData *cache = CCacheMemberData::GetInstance();
    // No row contains the id 9, so finding it afterwards proves that the list was left alone.
    cache->SetQuestionInfo({{"kept", 9}});
    CGetQuestionRequest request(QString(), nullptr);

    request.ParseQuestionInfo(QString(), CConnectServer::CancelSubQuestion, reply);
    QVERIFY(m_handler->m_results.isEmpty());
    QVector<int> cachedIds;
    for (const STReasonInfo &reason : cache->GetQuestionInfo())
        cachedIds << reason.id;
    // The ids column counts only in rows that replace the list; the others must still show the
    // single seeded entry.
    QCOMPARE(cachedIds, replaced ? ids : QVector<int> {9});
}

void TestRequestObjects::singletonIsMadeOnceUnderContention()
{
    std::atomic<bool> go {false};
    // Sized before the threads start and not resized later, so the references they hold stay
    // valid. Each thread writes only its own element, which needs no lock.
    std::vector<CCountedSingleton *> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (CCountedSingleton *&slot : seen) {
        threads.emplace_back([&go, &slot] {
            // The threads spin until the flag is set, so they call Instance() as close together as
            // possible instead of one after another as they are created.
            while (!go)
                std::this_thread::yield();
            slot = CCountedSingleton::Instance();
        });
    }
    go = true;
    // Joining comes before reading: it makes the threads' writes to seen visible here and ensures
    // that no construction is still under way.
    for (std::thread &thread : threads)
        thread.join();

    // One construction alone would not rule out a thread having received a null or unfinished
    // pointer, so the loop below compares all eight with the instance.
    QCOMPARE(CCountedSingleton::s_constructions.load(), 1);
    for (CCountedSingleton *instance : seen)
        QCOMPARE(instance, CCountedSingleton::Instance());
}

// Provides main() with an application object, which the event-loop waits and deferred deletions
// above depend on. The moc output is included after it because the Q_OBJECT class is defined in a
// source file.
QTEST_MAIN(TestRequestObjects)
#include "tst_requestobjects.moc"
