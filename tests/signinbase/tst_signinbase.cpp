#include "CAccountService.h"
#include "CCacheMemberData.h"
#include "CHostBundle.h"
#include "CLoginAndRegCommon.h"
#include "CMemberHandler.h"
#include "CUrlConfig.h"
#include "CWindowHarness.h"
#include "LanguageManager.h"

#include <QApplication>
#include <QtTest>

#include <memory>

namespace {

const QString kEmpty = "The input box cannot be empty.";
const QString kLength = "Password length must be 6-16 characters.";
const QString kWrongCode = "Please enter the correct verification code.";

} // namespace

class TestSignInBase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void accountChecks_data();
    void accountChecks();
    void passwordChecks_data();
    void passwordChecks();
    void vertificationCodeChecks_data();
    void vertificationCodeChecks();
    void emptyInviteCodeSendsNothing();
    void inviteCodeIsAskedOfTheService();
    void providerCodes();

private:
    CLocalAccountService &Service() { return m_service->Service(); }

    std::unique_ptr<CAccountService> m_service;
};

void TestSignInBase::initTestCase()
{
    CHostBundle::StartLibrary();
    QVERIFY2(CTestCertificates::Trusted().IsValid(),
             qPrintable(CTestCertificates::Trusted().ErrorText()));
    // The handler takes the service's address once, when it is made.
    m_service = std::make_unique<CAccountService>();
    QVERIFY(m_service->IsListening());
    QVERIFY(CHostBundle::WriteResource(
        "conf/url_config.ini",
        QString("[UrlFormal]\nAccountInterface=%1\n").arg(m_service->BaseUrl()).toUtf8()));
    CUrlConfig::InitServerType(UrlFormal, QString());
    CCacheMemberData::GetInstance()->m_strProductID = "7";
    CWindowHarness::SetLanguage("English");
    CMemberHandler::GetInstance();
}

void TestSignInBase::cleanup()
{
    Service().ClearRequests();
}

void TestSignInBase::accountChecks_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("type");

    const QString neither = "Please enter a valid mobile phone number or email address.";
    QTest::newRow("e-mail") << "ann.lee_1@mail.kxmember.test" << QString() << "email";
    QTest::newRow("comma in the local part") << "ann,lee@kxmember.test" << QString() << "email";
    QTest::newRow("hyphenated domain") << "ann@kx-member.test" << QString() << "email";
    QTest::newRow("one-letter top level") << "ann@kxmember.t" << neither << QString();
    QTest::newRow("no @") << "ann.kxmember.test" << neither << QString();
    QTest::newRow("e-mail and a newline") << "ann@kxmember.test\n" << neither << QString();
    QTest::newRow("mobile") << "13812345678" << QString() << "mobile";
    QTest::newRow("mobile starting with 0") << "03812345678" << neither << QString();
    QTest::newRow("10 digits") << "1381234567" << neither << QString();
    QTest::newRow("12 digits") << "138123456789" << neither << QString();
    QTest::newRow("empty") << QString() << kEmpty << QString();
}

void TestSignInBase::accountChecks()
{
    QFETCH(QString, account);
    QFETCH(QString, message);
    QFETCH(QString, type);
    QString found;
    QCOMPARE(CLoginAndRegCommon::CheckAccountValid(account, found), message);
    QCOMPARE(found, type);
}

void TestSignInBase::passwordChecks_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::newRow("5") << QString(5, 'a') << kLength;
    QTest::newRow("6") << QString(6, 'a') << QString();
    QTest::newRow("16") << QString(16, 'a') << QString();
    QTest::newRow("17") << QString(17, 'a') << kLength;
    QTest::newRow("empty") << QString() << kEmpty;
}

void TestSignInBase::passwordChecks()
{
    QFETCH(QString, password);
    QFETCH(QString, message);
    QCOMPARE(CLoginAndRegCommon::CheckPasswordValid(password), message);
}

void TestSignInBase::vertificationCodeChecks_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("5") << "12345" << kWrongCode;
    QTest::newRow("6") << "123456" << QString();
    QTest::newRow("7") << "1234567" << kWrongCode;
    QTest::newRow("empty") << QString() << kEmpty;
}

void TestSignInBase::vertificationCodeChecks()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    QCOMPARE(CLoginAndRegCommon::CheckVertificationCodeValid(code), message);
}

void TestSignInBase::emptyInviteCodeSendsNothing()
{
    QCOMPARE(CLoginAndRegCommon::CheckInvicodeValid(QString()), QString());
    QTest::qWait(100);
    QCOMPARE(Service().RequestCount(), 0);
}

void TestSignInBase::inviteCodeIsAskedOfTheService()
{
    const STInviteCode known = m_service->Store().CreateInviteCode("spring");
    QCOMPARE(CLoginAndRegCommon::CheckInvicodeValid(known.code), QString());
    QCOMPARE(CLoginAndRegCommon::CheckInvicodeValid("NO-SUCH-CODE"),
             QString("Invitation is invalid or expired."));

    const QList<STRecordedRequest> requests = Service().Requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).path, QString("/get-activity-status"));
    QCOMPARE(requests.at(0).JsonBody().value("invite_code").toString(), known.code);
    QCOMPARE(requests.at(1).JsonBody().value("invite_code").toString(), QString("NO-SUCH-CODE"));
}

void TestSignInBase::providerCodes()
{
    const QList<QPair<int, QPair<QString, QString>>> rows = {
        {ThirdLoginGoogle, {"Google", QString()}},
        {ThirdLoginApple, {"Apple", QString()}},
        {ThirdLoginFacebook, {"Facebook", QString()}},
        {ThirdLoginWeChat, {"wechatofficial", "m_wechat"}},
        {4, {QString(), QString()}},
        {-1, {QString(), QString()}},
    };
    for (const auto &row : rows) {
        const auto type = static_cast<ENThirdLoginType>(row.first);
        QCOMPARE(CLoginAndRegCommon::ConvertProviderCode(type), row.second.first);
        QCOMPARE(CLoginAndRegCommon::ConvertLocalCode(type), row.second.second);
    }
}

KX_WINDOW_TEST_MAIN(TestSignInBase)
#include "tst_signinbase.moc"
