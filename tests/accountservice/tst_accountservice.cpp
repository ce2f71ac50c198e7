#include "CAccountSamples.h"
#include "CAccountService.h"
#include "CConnectProtocol.h"
#include "CConnectServer.h"
#include "CHostBundle.h"
#include "CMemberKeys.h"
#include "CPublicFunction.h"

#include <QJsonDocument>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

namespace {

// Written in lower case, so the sign-in row that spells the address in other case tests a real
// difference.
const QString kEmail = "ann@kxmember.test";
// Kept as plain text; requests and the sample account hold its digest from Md5.
const QString kPassword = "secret-1";

// What the client got back, read the library's two ways.
struct STAnswer
{
    // Stays empty when the request does not finish in time.
    QByteArray body;
    int code = 0; // the document road
    QJsonObject object;

    // Undefined when the answer has no "data". toArray() and toObject() then give empty values, so
    // a test fails on its comparison and not on the access.
    QJsonValue Data() const { return object.value("data"); }
    // The generic road: the text members of "data" on 200.
    ResponseMap Map() const
    {
        // The parser's own result is not looked at. An answer it takes nothing from gives an empty
        // map, which the expired-token check relies on.
        ResponseData response;
        ResponseMap map;
        TJSONResponseMapParse(response, map, body.toStdString());
        return map;
    }
    QString Text(const std::string &key) const
    {
        // An absent member and an empty one both read as an empty string. A test that has to tell
        // them apart must look at object or Data().
        const ResponseMap map = Map();
        const auto found = map.find(key);
        return found == map.end() ? QString() : QString::fromStdString(found->second);
    }
};

// Sends the members as the library's transport does: a POST as compact JSON, a GET as query
// items (text as it is, any other value as its integer).
STAnswer Send(const QString &baseUrl, const QString &path, bool post, const QJsonObject &members,
              const QSslConfiguration &tls = QSslConfiguration::defaultConfiguration())
{
    // The path is appended as it stands, so it has to begin with a slash.
    QUrl url(baseUrl + path);
    if (!post) {
        QUrlQuery query;
        for (auto it = members.begin(); it != members.end(); ++it) {
            // toInt() gives 0 for anything that is not a number, so a list or a boolean would go
            // out as 0 in a GET. A number such as "status" 1 becomes status=1, and the time stamp
            // 1700000000 still fits an int.
            const QJsonValue value = it.value();
            query.addQueryItem(
                it.key(), value.isString() ? value.toString() : QString::number(value.toInt()));
        }
        url.setQuery(query);
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setSslConfiguration(tls);
    // The reply is a child of this manager, so both are gone when Send returns. That is why the
    // body is read into the answer before the end.
    QNetworkAccessManager manager;
    QNetworkReply *reply = post
        ? manager.post(request, QJsonDocument(members).toJson(QJsonDocument::Compact))
        : manager.get(request);
    // Set up before the event loop turns again, so a quick answer cannot slip by between the
    // request and the wait.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    STAnswer answer;
    // An HTTP error status also ends with finished and still has its body read. Only 20 seconds
    // without an end leave the body empty, and the caller's check of the code then fails.
    if (finished.wait(20000))
        answer.body = reply->readAll();
    reply->deleteLater();
    // The code is taken from the JSON document in the body, not from the HTTP status. A body that
    // is not JSON gives NoUsableAnswer, as the scripted reply "not json" shows.
    answer.code = KXProtocol::ReadAnswerDocument(answer.body, answer.object);
    return answer;
}

// The body as the library completes it: product id, envelope and, for a signed interface, the
// signature over its token.
QJsonObject Completed(QJsonObject body, bool sign)
{
    // The body came in by value, so the caller's object stays without envelope and signature and
    // can be used for several requests.
    body.insert("information_sources", "7");
    AddSourceSite(body, "us");
    // The signature comes last because it covers the token, which must already be in the body.
    // Putting in another token afterwards makes the service answer SignError.
    if (sign)
        AddApiSign(body);
    return body;
}

// Makes the choice readable at the call. Post defaults to Unsigned and Get to Signed, so a POST to
// a signed interface such as "/receive-reward" has to name Signed itself.
enum ENSign
{
    Unsigned,
    Signed
};

// Unsigned by default because the sign-in and code requests are made before there is a token.
STAnswer Post(const CAccountService &service, const QString &path, const QJsonObject &body,
              ENSign sign = Unsigned)
{
    return Send(service.BaseUrl(), path, true, Completed(body, sign == Signed));
}

// Signed by default; a visitor's read with an empty token is signed in the same way.
STAnswer Get(const CAccountService &service, const QString &path, const QJsonObject &body,
             ENSign sign = Signed)
{
    return Send(service.BaseUrl(), path, false, Completed(body, sign == Signed));
}

// Uses the client's own digest function, so the value sent and the value stored with the sample
// account agree. The service compares these digests: the plain password is answered with 409.
QString Md5(const QString &password)
{
    return CPublicFunction::encryptMd5(password);
}

// The password value is sent as given, so callers pass Md5(...) for a normal sign-in and something
// else to provoke a refusal. Other kinds of sign-in start from this body: one by code takes
// "password" out and puts "code" in, one by token leaves the address empty and adds the token.
QJsonObject EmailSignIn(const QString &email, const QString &passwordValue)
{
    return {{"email", email},    {"password", passwordValue}, {"equipment_code", "PC-1"},
            {"ip", "127.0.0.1"}, {"lang", "English"},         {"software_code", "guest-1"},
            {"invicode", ""}};
}

// Replaces a token the body already has. An empty token is written too, which is how a visitor
// asks for the offers.
QJsonObject WithToken(const QString &token, QJsonObject body = {})
{
    body.insert("token", token);
    return body;
}

// Signs the sample member in and returns its token.
QString SignIn(const CAccountService &service, const QString &email = kEmail,
               const QString &password = kPassword)
{
    // Checks nothing itself: a refused sign-in gives an empty token, and the failure shows in the
    // caller's next comparison.
    return Post(service, "/login", EmailSignIn(email, Md5(password))).Text("token");
}

} // namespace

class TestAccountService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signInThenProfileBenefitsAndOffersWithTheToken();
    void passwordSignInAnswersTheDialogsCodes_data();
    void passwordSignInAnswersTheDialogsCodes();
    void firstCodeSignInCreatesTheAccountAndUsesTheCodeUp();
    void wrongOrMissingSignatureIsRefused_data();
    void wrongOrMissingSignatureIsRefused();
    void missingOrWrongEnvelopeIsRefused_data();
    void missingOrWrongEnvelopeIsRefused();
    void everyPathOfTheLibraryIsServedWithItsMethod();
    void signOutInvalidatesTheToken();
    void sampleHeadPhotoIsServedByTheServiceItself();
    void scriptedReplyOverridesAnInterface();
    void cancellationEndsTheSubscriptionAndOffersTheCoupon();
    void providerSignInCompletesThroughScanAndBinding();
    void inviteCodesOfAnActivity();
    void standaloneProgramServesWithItsOwnCa();

private:
    // Holds the running service during a test and is null between tests.
    std::unique_ptr<CAccountService> m_service;
    // A copy of the sample member as the store returned it from init. What a test changes in the
    // store later does not show here, so changed values must be read from the service.
    STSampleAccount m_account;
};

void TestAccountService::initTestCase()
{
    // Done once for the whole run. If the test certificates cannot be used, QtTest stops here with
    // their error text and does not let each test fail on its connection.
    CHostBundle::Init();
    QVERIFY2(CTestCertificates::Trusted().IsValid(),
             qPrintable(CTestCertificates::Trusted().ErrorText()));
}

void TestAccountService::init()
{
    // A failed check in init makes QtTest skip the test function, so no test sends to a service
    // that is not listening.
    m_service = std::make_unique<CAccountService>();
    QVERIFY(m_service->IsListening());
    // The account gets the digest as its password, the same value EmailSignIn sends.
    m_account = m_service->Store().AddAccount(CAccountSamples::Member(kEmail, Md5(kPassword)));
}

void TestAccountService::cleanup()
{
    m_service.reset();
}

void TestAccountService::signInThenProfileBenefitsAndOffersWithTheToken()
{
    const STAnswer signIn = Post(*m_service, "/login", EmailSignIn(kEmail, Md5(kPassword)));
    QCOMPARE(signIn.code, 200);
    const QString token = signIn.Text("token");
    // Checked before the token is used: with an empty token the later read of "/sku-list" would
    // still answer 200, as a visitor's.
    QCOMPARE(token.size(), 32);
    QCOMPARE(signIn.Text("email"), kEmail);
    QCOMPARE(signIn.Text("member_id"), QString::number(m_account.memberId));
    // "1" stands for an account with a password; one created by a code sign-in answers "0".
    QCOMPARE(signIn.Text("has_register_password"), QString("1"));
    QCOMPARE(signIn.Text("account_url"), m_account.accountUrl);
    QCOMPARE(signIn.Text("mobile"), m_account.mobile);

    // Serves four reads below. Completed signs a copy each time, so this body stays as it is.
    const QJsonObject read = WithToken(token, {{"equipment_code", "PC-1"}, {"lang", "English"}});
    const STAnswer info = Get(*m_service, "/info", read);
    QCOMPARE(info.code, 200);
    QCOMPARE(info.Text("vip_type"), QString("2"));
    QCOMPARE(info.Text("vip_type_of_product"), QString("2"));
    QCOMPARE(info.Text("first_name"), QString("Ann"));
    QCOMPARE(info.Text("email"), kEmail);
    QCOMPARE(info.Text("notice_email"), m_account.noticeEmail);
    QCOMPARE(info.Text("head_photo"), m_account.headPhoto);

    // The parsers read numbers from text, except the attached offer's JSON-number "feature_id".
    const STAnswer benefits = Get(*m_service, "/permissions", read);
    QCOMPARE(benefits.code, 200);
    // The whole list has to arrive as the sample holds it, in the same order.
    QCOMPARE(benefits.Data().toArray(), m_account.benefits);
    const QJsonObject subscription = benefits.Data().toArray().first().toObject();
    // A QJsonValue made from text equals text only, so a JSON number 1 would fail here even though
    // it looks the same.
    QCOMPARE(subscription.value("status"), QJsonValue("1"));
    QCOMPARE(subscription.value("automatically_subscribe"), QJsonValue("1"));
    QCOMPARE(subscription.value("self_data").toArray().first().toObject().value("surplus_num"),
             QJsonValue("40"));
    QVERIFY(subscription.value("exclude_data")
                .toArray()
                .first()
                .toObject()
                .value("feature_id")
                .isDouble());

    const STAnswer offers = Get(*m_service, "/sku-list", read);
    QCOMPARE(offers.code, 200);
    QCOMPARE(offers.Data().toArray().size(), 3);
    const QJsonObject offer = offers.Data().toArray().first().toObject();
    QCOMPARE(offer.value("feature_id"), QJsonValue("201"));
    // The part after the last line break has to begin with '&'. A content that ended in a line
    // break would give an empty last part and fail.
    QVERIFY(offer.value("content").toString().split('\n').last().startsWith('&'));

    // "status" is a JSON number here and travels as query text, unlike the "type" values of the
    // code requests, which are text already.
    const QJsonObject coupons = WithToken(token, {{"lang", "English"}, {"status", 1}});
    QCOMPARE(Get(*m_service, "/my-coupon-count", coupons).Text("count"), QString("2"));
    const STAnswer check = Get(*m_service, "/check-login", WithToken(token));
    QCOMPARE(check.Text("member_id"), QString::number(m_account.memberId));
    QCOMPARE(check.Text("email"), kEmail);
    const QJsonArray reasons = Get(*m_service, "/unsubscribe-reason", read).Data().toArray();
    QCOMPARE(reasons.size(), 3);
    QCOMPARE(reasons.first().toObject().value("id"), QJsonValue("1"));
    QVERIFY(!reasons.first().toObject().value("reason").toString().isEmpty());

    // A visitor's offers come with an empty token.
    QCOMPARE(Get(*m_service, "/sku-list", WithToken("")).code, 200);
}

void TestAccountService::passwordSignInAnswersTheDialogsCodes_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("passwordValue");
    QTest::addColumn<int>("code");

    QTest::newRow("right password") << kEmail << Md5(kPassword) << 200;
    QTest::newRow("address in other case") << "ANN@KXMember.test" << Md5(kPassword) << 200;
    QTest::newRow("plain password") << kEmail << kPassword << 409;
    QTest::newRow("wrong password") << kEmail << Md5("other") << 409;
    // Both the stored and the sent password are empty, and that must not count as a match: without
    // a password, the account cannot be entered by password.
    QTest::newRow("account without password") << "code.only@kxmember.test"
                                              << "" << 409;
    QTest::newRow("unknown account") << "nobody@kxmember.test" << Md5(kPassword) << 410;
    // Has no '@' and is refused for its form with 412, although no account has it and 410 would
    // fit as well.
    QTest::newRow("not an address") << "ann.kxmember.test" << Md5(kPassword) << 412;
}

void TestAccountService::passwordSignInAnswersTheDialogsCodes()
{
    QFETCH(QString, email);
    QFETCH(QString, passwordValue);
    QFETCH(int, code);
    // Added for every row, though one row needs it. Without the account that row would answer 410,
    // as for an unknown address, and not 409.
    m_service->Store().AddAccount(CAccountSamples::Member("code.only@kxmember.test", ""));

    const STAnswer answer = Post(*m_service, "/login", EmailSignIn(email, passwordValue));
    QCOMPARE(answer.code, code);
    // Compares two conditions: the token is empty exactly when the code is not 200.
    QCOMPARE(answer.Text("token").isEmpty(), code != 200);
    if (code != 200)
        QVERIFY(!answer.object.value("msg").toString().isEmpty());
}

void TestAccountService::firstCodeSignInCreatesTheAccountAndUsesTheCodeUp()
{
    const QString email = "first@kxmember.test";
    const QJsonObject sendCode {
        {"send_email", email}, {"email", email}, {"type", "11"}, {"lang", "English"}};
    QCOMPARE(Post(*m_service, "/send-code", sendCode).code, 200);
    const QString code = m_service->Store().LastCode(email);
    // Also guards the steps below, since an empty or malformed code ends the test here.
    QVERIFY(QRegularExpression("^[0-9]{6}$").match(code).hasMatch());

    // Built from the password sign-in, with the password taken out so that the code alone has to
    // prove the address.
    QJsonObject byCode = EmailSignIn(email, "");
    byCode.remove("password");
    // Chosen so that it cannot be right by chance: if the service drew 000000, the wrong code sent
    // is 000001.
    byCode.insert("code", code == "000000" ? "000001" : "000000");
    QCOMPARE(Post(*m_service, "/login", byCode).code, 421);
    // A refused code must not leave an account behind; the account may appear only with the right
    // code.
    QVERIFY(!m_service->Store().FindAccount(email));

    byCode.insert("code", code);
    const STAnswer created = Post(*m_service, "/login", byCode);
    QCOMPARE(created.code, 200);
    QCOMPARE(created.Text("has_register_password"), QString("0"));
    const std::optional<STSampleAccount> account = m_service->Store().FindAccount(email);
    QVERIFY(account);
    QCOMPARE(created.Text("member_id"), QString::number(account->memberId));
    // The same body that was accepted a moment ago now gives 421, because the first sign-in used
    // the code up.
    QCOMPARE(Post(*m_service, "/login", byCode).code, 421);

    const QJsonObject sendSms {
        {"mobile", "13800000000"}, {"type", "11"}, {"lang", "English"}, {"pid", "7"}};
    QCOMPARE(Post(*m_service, "/send-sms-code", sendSms).code, 200);
    // Starts from the mail sign-in and trades the address for the number. The code is then fetched
    // under the number, since the store keeps the last code for each receiver.
    QJsonObject byMobile = byCode;
    byMobile.remove("email");
    byMobile.insert("mobile", "13800000000");
    byMobile.insert("code", m_service->Store().LastCode("13800000000"));
    const STAnswer mobile = Post(*m_service, "/login", byMobile);
    QCOMPARE(mobile.code, 200);
    QCOMPARE(mobile.Text("mobile"), QString("13800000000"));
}

void TestAccountService::wrongOrMissingSignatureIsRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("post");
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<int>("code");

    struct STInterfaceRow
    {
        const char *name;
        const char *path;
        bool post;
        int signedCode; // the answer to a right signature
    };
    // The body carries the invite code "NONE", which the store does not know. With a right
    // signature the POST therefore gets as far as the interface and answers 490, which is easy to
    // tell from SignError.
    const STInterfaceRow interfaces[]
        = {{"GET", "/info", false, 200}, {"POST", "/receive-reward", true, 490}};
    for (const STInterfaceRow &row : interfaces) {
        // Holds the row by reference and is used only within the same pass of the loop. The titles
        // come out as "GET right signature", "POST no time stamp" and so on.
        const auto add = [&row](const char *name, const QJsonObject &changes,
                                const QStringList &removed, int code) {
            QTest::addRow("%s %s", row.name, name)
                << row.path << row.post << changes << removed << code;
        };
        add("right signature", {}, {}, row.signedCode);
        add("tampered signature", {{"sign", QString(40, 'A')}}, {}, SignError);
        add("no signature", {}, {"sign"}, SignError);
        add("no time stamp", {}, {"timestamp"}, SignError);
        // One second later than the 1700000000 that was signed, which shows that the signature
        // covers the time stamp.
        add("other second", {{"timestamp", 1700000001}}, {}, SignError);
        add("signed for another token", {{"token", "someone-else"}}, {}, SignError);
    }
    // A POST body keeps JSON types, so the same digits as text must be refused. A GET carries its
    // time stamp as query text anyway, which is why this row exists for POST alone.
    QTest::newRow("POST time stamp as text")
        << "/receive-reward" << true << QJsonObject {{"timestamp", "1700000000"}} << QStringList()
        << int(SignError);
}

void TestAccountService::wrongOrMissingSignatureIsRefused()
{
    QFETCH(QString, path);
    QFETCH(bool, post);
    QFETCH(QJsonObject, changes);
    QFETCH(QStringList, removed);
    QFETCH(int, code);

    // Left unsigned at first, because the signature is made below with a fixed time.
    QJsonObject body = Completed(WithToken(SignIn(*m_service), {{"invite_code", "NONE"}}), false);
    QVERIFY(KXProtocol::AddApiSignAt(body, 1700000000));
    // Changes and removals follow the signing, so the signature sent belongs to the untouched
    // body. Doing this earlier would sign the changed body and make the rows pass as right.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        body.insert(it.key(), it.value());
    for (const QString &key : removed)
        body.remove(key);

    // Sent directly: Post and Get would run Completed again and put back members that the row
    // changed or removed.
    const STAnswer answer = Send(m_service->BaseUrl(), path, post, body);
    QCOMPARE(answer.code, code);
    if (code == SignError)
        QCOMPARE(answer.object.value("msg").toString(), QString("sign error"));
}

void TestAccountService::missingOrWrongEnvelopeIsRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("post");
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<int>("code");

    // Runs the same rows once with query items and once with a JSON body, on one interface for
    // each method.
    for (const bool post : {false, true}) {
        const QString path = post ? "/record-time" : "/check-auth";
        const auto add = [&](const char *name, const QJsonObject &changes,
                             const QStringList &removed, int code) {
            QTest::addRow("%s %s", post ? "POST" : "GET", name)
                << path << post << changes << removed << code;
        };
        add("whole envelope", {}, {}, 200);
        // The source site may be empty but has to be there: an empty text answers 200, while
        // leaving the member out is an envelope error.
        add("empty source site", {{"source_site", ""}}, {}, 200);
        add("no source site", {}, {"source_site"}, EnvelopeError);
        add("no product id", {}, {"information_sources"}, EnvelopeError);
        add("no operating system", {}, {"operating_system"}, EnvelopeError);
        add("other operating system", {{"operating_system", "win"}}, {}, EnvelopeError);
        add("no operating type", {}, {"operating_type"}, EnvelopeError);
        add("other operating type", {{"operating_type", "web"}}, {}, EnvelopeError);
    }
}

void TestAccountService::missingOrWrongEnvelopeIsRefused()
{
    QFETCH(QString, path);
    QFETCH(bool, post);
    QFETCH(QJsonObject, changes);
    QFETCH(QStringList, removed);
    QFETCH(int, code);

    // Without a signature, so that only the envelope decides. The rows with a whole envelope
    // answer 200, which shows that these two paths ask for no signature.
    QJsonObject body = Completed({{"email", kEmail}, {"lang", "English"}}, false);
    for (auto it = changes.begin(); it != changes.end(); ++it)
        body.insert(it.key(), it.value());
    for (const QString &key : removed)
        body.remove(key);

    const STAnswer answer = Send(m_service->BaseUrl(), path, post, body);
    QCOMPARE(answer.code, code);
    if (code == EnvelopeError)
        QCOMPARE(answer.object.value("msg").toString(), QString("envelope error"));
}

void TestAccountService::everyPathOfTheLibraryIsServedWithItsMethod()
{
    // These six are added by hand to the paths of the library's interface map. The total of 26
    // therefore means that the map gives 20; a new interface changes this number and the one at
    // the end.
    QStringList paths {"/send-code",   "/unsubscribe",     "/check-login",
                       "/check-state", "/auth-bind-email", "/unsubscribe-reason"};
    for (const auto &entry : CConnectServer::s_mapInterface)
        paths << QString::fromStdString(entry.second.path);
    QCOMPARE(paths.size(), 26);

    for (const QString &path : paths) {
        // Null for a path the service does not know, so it is checked before its method is read.
        const CAccountInterfaces::STInterface *row = CAccountInterfaces::Find(path);
        QVERIFY2(row, qPrintable(path));
        // Wrapped in a QByteArray so that the text is compared and not the addresses of two
        // strings.
        const bool post = QByteArray(row->method) == "POST";
        // The other method is refused whatever the body holds.
        const STAnswer answer = Send(m_service->BaseUrl(), path, !post, Completed({}, true));
        QVERIFY2(answer.code == MethodError, qPrintable(path));
    }
    // Each library path was found above. As long as those paths differ from each other, equal
    // counts mean that the service has none beyond them.
    QCOMPARE(CAccountInterfaces::All().size(), 26);
}

// The member's photo shows wherever the service runs, with no other host to reach.
void TestAccountService::sampleHeadPhotoIsServedByTheServiceItself()
{
    QCOMPARE(m_account.headPhoto, m_service->BaseUrl() + CAccountSamples::PhotoPath());
    const STAnswer photo = Send(m_service->BaseUrl(), CAccountSamples::PhotoPath(), false, {});
    const QImage image = QImage::fromData(photo.body, "PNG");
    QCOMPARE(image.size(), QSize(160, 160));
}

void TestAccountService::signOutInvalidatesTheToken()
{
    const QString token = SignIn(*m_service);
    // An empty address together with a token makes this a sign-in by token, as a client does
    // silently at its start.
    const QJsonObject tokenSignIn = WithToken(token, EmailSignIn("", Md5(kPassword)));
    const STAnswer silent = Post(*m_service, "/login", tokenSignIn);
    QCOMPARE(silent.code, 200);
    // Signing in by token hands back the same token and issues no new one.
    QCOMPARE(silent.Text("token"), token);

    const QJsonObject signOut = WithToken(token, {{"email", kEmail}, {"lang", "English"}});
    QCOMPARE(Post(*m_service, "/logout", signOut).code, 200);
    QCOMPARE(Get(*m_service, "/info", WithToken(token)).code, 401);
    // An ended token is refused even here, where an empty one is served. A client has to drop the
    // token to read the offers as a visitor.
    QCOMPARE(Get(*m_service, "/sku-list", WithToken(token)).code, 401);
    QCOMPARE(Post(*m_service, "/login", tokenSignIn).code, 401);
    QCOMPARE(Post(*m_service, "/logout", signOut).code, 401);

    // A token that expires on the service's side.
    const QString other = SignIn(*m_service);
    QCOMPARE(Get(*m_service, "/permissions", WithToken(other)).code, 200);
    // Ends the token inside the store without any request, so the client learns of it only from
    // the next answer.
    m_service->Store().ExpireToken(other);
    const STAnswer expired = Get(*m_service, "/permissions", WithToken(other));
    QCOMPARE(expired.code, 401);
    QCOMPARE(expired.Map().size(), size_t(0));
}

void TestAccountService::scriptedReplyOverridesAnInterface()
{
    const QString token = SignIn(*m_service);
    CLocalAccountService &local = m_service->Service();
    // A set reply answers each request to its path until ClearReplies, while a queued one is used
    // once. The second read of "/permissions" below is therefore a real answer again.
    local.SetReply("/info", STScriptedReply::Json(402, "busy"));
    local.QueueReply("/permissions", STScriptedReply::Raw(200, "not json"));

    QCOMPARE(Get(*m_service, "/info", WithToken(token)).code, 402);
    // Scripted replies come before every check: an unsigned request gets them too.
    QCOMPARE(Get(*m_service, "/info", {}, Unsigned).code, 402);
    const STAnswer queued = Get(*m_service, "/permissions", WithToken(token));
    QCOMPARE(queued.body, QByteArray("not json"));
    QCOMPARE(queued.code, int(NoUsableAnswer));
    QCOMPARE(Get(*m_service, "/permissions", WithToken(token)).code, 200);

    local.ClearReplies();
    QCOMPARE(Get(*m_service, "/info", WithToken(token)).Text("first_name"), QString("Ann"));
    // The sign-in, three requests to "/info" and two to "/permissions" make six. Requests answered
    // by a scripted reply are recorded like the others.
    QVERIFY(local.RequestCount() >= 6);
    QCOMPARE(local.Requests().last().path, QString("/info"));
}

void TestAccountService::cancellationEndsTheSubscriptionAndOffersTheCoupon()
{
    const QString token = SignIn(*m_service);
    // Builds one cancellation. "code_type" is added only when given, so a cancellation with the
    // mailed code goes without that member.
    const auto cancel = [&](int type, int id, const QString &code, const QString &codeType) {
        QJsonObject body = WithToken(token,
                                     {{"code", code},
                                      {"type", type},
                                      {"id", id},
                                      {"lang", "English"},
                                      {"reason_ids", QJsonArray {3, 1}},
                                      {"other_text", "too many windows"}});
        if (!codeType.isEmpty())
            body.insert("code_type", codeType);
        return Post(*m_service, "/unsubscribe", body, Signed);
    };
    const QJsonObject sendCode {
        {"send_email", m_account.noticeEmail}, {"email", m_account.noticeEmail}, {"type", "5"}};
    QCOMPARE(Post(*m_service, "/send-code", sendCode).code, 200);
    const QString code = m_service->Store().LastCode(m_account.noticeEmail);
    // The code is right but the id is unknown. The same code is accepted for id 101 further down,
    // so this refusal must not use it up.
    QCOMPARE(cancel(1, 999, code, "").code, 400);
    QCOMPARE(cancel(1, 101, "", "").code, 421);

    const STAnswer cancelled = cancel(1, 101, code, "");
    QCOMPARE(cancelled.code, 200);
    QCOMPARE(cancelled.Text("name"), QString("Stay with us"));
    QCOMPARE(cancelled.Text("coupon_text"), QString("20% off your next year"));
    // "link_params" is itself JSON in a text member, so it has to be parsed a second time.
    const QJsonObject linkParams
        = QJsonDocument::fromJson(cancelled.Text("link_params").toUtf8()).object();
    QCOMPARE(linkParams.value("coupon_id"), QJsonValue("C20"));

    const QJsonObject sendSms {{"mobile", m_account.mobile}, {"type", "5"}, {"pid", "7"}};
    QCOMPARE(Post(*m_service, "/send-sms-code", sendSms).code, 200);
    // The second cancellation is proved by the code sent to the mobile number and says so with
    // "sms".
    QCOMPARE(cancel(2, 102, m_service->Store().LastCode(m_account.mobile), "sms").code, 200);

    // Read from the service again, because m_account still holds the values from before the
    // cancellations.
    const QJsonObject benefit
        = Get(*m_service, "/permissions", WithToken(token)).Data().toArray().first().toObject();
    QCOMPARE(benefit.value("automatically_subscribe"), QJsonValue("0"));
    QCOMPARE(benefit.value("button_type"), QJsonValue("4"));
    const QJsonObject child = benefit.value("alone_data").toArray().first().toObject();
    QCOMPARE(child.value("automatically_subscribe"), QJsonValue("0"));
    QCOMPARE(child.value("is_unsubscribe"), QJsonValue("0"));
}

void TestAccountService::providerSignInCompletesThroughScanAndBinding()
{
    // "L1" names this sign-in from here on: the test finds it in the store by this code, and the
    // client asks for its result with it.
    const QJsonObject start {{"provider", "wechatofficial"},
                             {"software_login_code", "L1"},
                             {"invicode", ""},
                             {"lang", "English"}};
    const STAnswer started = Post(*m_service, "/auth-login", start);
    QCOMPARE(started.code, 200);

    // The client finds the state inside the page address as the WeChat dialog does.
    const QUrl page(started.Text("url"), QUrl::TolerantMode);
    QVERIFY(page.isValid());
    QCOMPARE(page.toString().left(m_service->BaseUrl().size()), m_service->BaseUrl());
    const QString params = QUrlQuery(page).queryItemValue("params");
    const QString cipherKey = QString::fromUtf8(*CMemberKeys::Value(ENMemberKey::CipherKey));
    // The parameter is encrypted JSON. Text that is not JSON gives an empty object and so an empty
    // state, which the comparison with the store's state catches.
    const QString state
        = QJsonDocument::fromJson(CPublicFunction::Decrypt(params, cipherKey).toUtf8())
              .object()
              .value("state")
              .toString();
    QCOMPARE(state, m_service->Store().SignIn("L1")->state);

    const QJsonObject scanState {{"state", state}};
    STAnswer scan = Post(*m_service, "/check-state", scanState);
    QCOMPARE(scan.Text("requestId"), QString("L1"));
    QCOMPARE(scan.Text("is_scan_code"), QString("0"));
    QCOMPARE(scan.Text("is_timeout"), QString("0"));
    QVERIFY(m_service->Store().MarkScanned("L1"));
    QCOMPARE(Post(*m_service, "/check-state", scanState).Text("is_scan_code"), QString("1"));
    // A state the service does not know is reported as timed out, so a client stops waiting in
    // both cases.
    QCOMPARE(Post(*m_service, "/check-state", {{"state", "unknown"}}).Text("is_timeout"),
             QString("1"));

    const QJsonObject check {{"software_login_code", "L1"}, {"lang", "English"}};
    // Nobody has completed the sign-in yet, and the client is told so with 404. The same request
    // is repeated below and answers differently as the sign-in moves on.
    QCOMPARE(Post(*m_service, "/check-tourists-login", check).code, 404);
    const STSampleAccount wechat = m_service->Store().AddAccount(STSampleAccount());
    // The last argument asks for a binding. The answer is then 200 with "is_bind" 1 and no token,
    // so the member is not signed in before an address is bound.
    QVERIFY(m_service->Store().CompleteSignIn("L1", wechat.memberId, true));
    const STAnswer needsBinding = Post(*m_service, "/check-tourists-login", check);
    QCOMPARE(needsBinding.code, 200);
    QCOMPARE(needsBinding.Text("is_bind"), QString("1"));
    QCOMPARE(needsBinding.Text("token"), QString());

    const QString email = "wechat@kxmember.test";
    QCOMPARE(Post(*m_service, "/send-code", {{"send_email", email}, {"email", email}}).code, 200);
    QJsonObject bind {{"state", state}, {"email", email}, {"code", "bad"}};
    // A wrong code leaves the waiting sign-in usable: the same state is accepted right after with
    // the mailed code.
    QCOMPARE(Post(*m_service, "/auth-bind-email", bind).code, 421);
    bind.insert("code", m_service->Store().LastCode(email));
    const STAnswer bound = Post(*m_service, "/auth-bind-email", bind);
    QCOMPARE(bound.code, 200);
    QCOMPARE(bound.Text("has_register_password"), QString("0"));
    const STAnswer byToken = Post(*m_service, "/login", WithToken(bound.Text("token")));
    QCOMPARE(byToken.Text("email"), email);
    // The address was bound to the account the provider sign-in already had; no second account was
    // made for it.
    QCOMPARE(byToken.Text("member_id"), QString::number(wechat.memberId));

    const QJsonObject setPassword = WithToken(
        bound.Text("token"), {{"password", Md5("new-pass")}, {"has_register_password", "2"}});
    QCOMPARE(Post(*m_service, "/reset-password", setPassword, Signed).code, 200);
    const STAnswer withPassword = Post(*m_service, "/login", EmailSignIn(email, Md5("new-pass")));
    QCOMPARE(withPassword.code, 200);
    QCOMPARE(withPassword.Text("has_register_password"), QString("1"));
    // The identical request worked once. Now the account has a password, and setting a first one
    // is refused with 409.
    QCOMPARE(Post(*m_service, "/reset-password", setPassword, Signed).code, 409);

    // The same question as before the binding now brings a token.
    const STAnswer completed = Post(*m_service, "/check-tourists-login", check);
    QCOMPARE(completed.Text("is_bind"), QString("0"));
    QVERIFY(!completed.Text("token").isEmpty());
}

void TestAccountService::inviteCodesOfAnActivity()
{
    // The address already has a query, so the invite code must be joined to it. The two checks
    // below make sure that "from" is kept and "invite_code" is added.
    const QJsonObject create {{"activity_identifier", "spring"},
                              {"url", "https://shop.kxmember.test/invite?from=app"}};
    const STAnswer created = Post(*m_service, "/gen-invite-code", create);
    QCOMPARE(created.code, 200);
    const QString invite = created.Text("invite_code");
    QVERIFY(!invite.isEmpty());
    QCOMPARE(QUrlQuery(QUrl(created.Text("url"))).queryItemValue("invite_code"), invite);
    QCOMPARE(QUrlQuery(QUrl(created.Text("url"))).queryItemValue("from"), QString("app"));

    const QJsonObject status {{"invite_code", invite}};
    QCOMPARE(Post(*m_service, "/get-activity-status", status).Text("status"), QString("1"));
    const STAnswer info
        = Post(*m_service, "/get-activity-info", {{"activity_identifier", "spring"}});
    QCOMPARE(info.code, 200);
    QCOMPARE(info.Data().toObject().value("activity_identifier"), QJsonValue("spring"));

    const QString token = SignIn(*m_service);
    QCOMPARE(Post(*m_service, "/gen-invite-code", WithToken(token, create), Signed).code, 200);
    // The signature is right for the token "gone", so the refusal is the 401 of an unknown token
    // and not SignError.
    QCOMPARE(Post(*m_service, "/gen-invite-code", WithToken("gone", create), Signed).code, 401);
    const QJsonObject mine = WithToken(token, status);
    QCOMPARE(Post(*m_service, "/get-activity-data", mine, Signed).code, 200);
    QCOMPARE(Post(*m_service, "/activity-report-data", mine, Signed).code, 200);
    QCOMPARE(Post(*m_service, "/receive-reward", mine, Signed).code, 200);
    // A reward can be taken once: the repeat answers 489, and the code's status goes from 1 to 0.
    QCOMPARE(Post(*m_service, "/receive-reward", mine, Signed).code, 489);
    QCOMPARE(Post(*m_service, "/get-activity-status", status).Text("status"), QString("0"));
    QCOMPARE(
        Post(*m_service, "/receive-reward", WithToken(token, {{"invite_code", "NOPE"}}), Signed)
            .code,
        490);
}

void TestAccountService::standaloneProgramServesWithItsOwnCa()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString caFile = folder.filePath("ca.pem");
    // Declared after the folder and so destroyed before it. If a check ends the test early, the
    // destructor kills the program and the folder is removed afterwards.
    QProcess program;
    program.start(KX_ACCOUNT_SERVICE_PATH, {"--ca-file", caFile});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));

    QMap<QString, QString> printed;
    // Ends when the address has been printed, or when the program exits or stays silent for 60
    // seconds. The check after the loop then shows what it wrote as errors.
    while (!printed.contains("base-url") && program.waitForReadyRead(60000)) {
        // A half-received line stays in the buffer until the rest of it has come.
        while (program.canReadLine()) {
            const QString line = QString::fromUtf8(program.readLine()).trimmed();
            printed.insert(line.section(' ', 0, 0), line.section(' ', 1));
        }
    }
    QVERIFY2(printed.contains("base-url"), program.readAllStandardError().constData());
    // The port is the program's choice, but it has to listen on the loopback address.
    QVERIFY(QRegularExpression(R"(^https://127\.0\.0\.1:[0-9]+$)")
                .match(printed.value("base-url"))
                .hasMatch());

    // Only the program's own CA is trusted for this exchange.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(caFile));
    // A file that is absent or empty gives no certificate and fails here, not later as an unclear
    // connection error.
    QCOMPARE(tls.caCertificates().size(), 1);
    // Sent to the printed address with the printed account, since the service that init started is
    // a different one.
    const STAnswer signIn = Send(
        printed.value("base-url"), "/login", true,
        Completed(EmailSignIn(printed.value("email"), Md5(printed.value("password"))), false), tls);
    QCOMPARE(signIn.code, 200);
    const STAnswer info = Send(printed.value("base-url"), "/info", false,
                               Completed(WithToken(signIn.Text("token")), true), tls);
    QCOMPARE(info.Text("first_name"), QString("Ann"));

    // On Unix this is SIGTERM. Qt reports a process that dies of a signal as crashed, so the
    // checks below pass only if the program catches it and leaves by itself with 0.
    program.terminate();
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

// Supplies main with an application object, whose event loop the requests and spies need. The moc
// file is included after the class because Q_OBJECT stands in a source file here.
QTEST_MAIN(TestAccountService)
#include "tst_accountservice.moc"
