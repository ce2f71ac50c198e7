/*
 * Checks the sign-in base against a local account service: the field checks, the two special
 * edits, the file that keeps the last account, and the base dialog's update and buttons. One
 * service is started before the tests and serves them all, because the member handler keeps the
 * address it was given first. The data-driven checks compare with the text of a message key in the
 * current language, where an empty text means a valid value. After each row cleanup() empties the
 * service's replies and records, replaces the browser and removes the last-account file, so a row
 * starts without what an earlier one left.
 */
#include "CAccountService.h"
#include "CBaseLoginAndReg.h"
#include "CCacheMemberData.h"
#include "CFileScrambler.h"
#include "CGifButton.h"
#include "CHostBundle.h"
#include "CLoginAndRegCommon.h"
#include "CMemberHandler.h"
#include "CPathConfig.h"
#include "CTestFiles.h"
#include "CUrlOpener.h"
#include "CWindowHarness.h"
#include "CustomButtonEdit.h"
#include "LanguageManager.h"
#include "SignInTestTools.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace SignInTestTools;

namespace {

// Keys of the checks' messages; a check shows the table's text of its key.
const QString kEmpty = "The input box cannot be empty.";
const QString kLength = "Password length must be 6-16 characters.";
const QString kWrongCode = "Please enter the correct verification code.";
const QString kNeither = "Please enter a valid mobile phone number or email address.";
const QString kRefusedInvite = "Invitation is invalid or expired.";

// What a check shows for a message key; nothing for none.
QString Shown(const QString &key)
{
    // An empty key skips the lookup, so a row whose message is QString() expects the empty text
    // that a check returns for a valid value.
    return key.isEmpty() ? key : LanguageManager::GetInstance()->GetValue(key);
}

// The base with its two hooks counted.
class CCountingDialog : public CBaseLoginAndReg
{
public:
    void UpdateUI(const QString &account) override { m_account = account; }
    // Counting starts with the finished object: a virtual call made while the base is being
    // constructed does not reach the override below.
    int m_updates = 0;
    QString m_account;

protected:
    void UpdateText() override { ++m_updates; }
};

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
    void editChecksMarkTheFieldAndShowTheTip_data();
    void editChecksMarkTheFieldAndShowTheTip();
    void inviteCheckOfAnEditDeletedDuringTheWaitTouchesNothing();
    void passwordAndCodeEditsAdmitOnlyTheirCharacters();
    void lastAccountIsRecordedScrambled();
    void damagedLastAccountFilePrefillsNothing_data();
    void damagedLastAccountFilePrefillsNothing();
    void updateTextRunsOnceOverThreeResizes();
    void guideButtonOpensTheUserGuide();

private:
    CLocalAccountService &Service() { return m_service->Service(); }

    // Has to live for the whole run. A second service under another address would not be seen by
    // the handler that initTestCase() makes.
    std::unique_ptr<CAccountService> m_service;
};

void TestSignInBase::initTestCase()
{
    // The handler takes the service's address once, when it is made.
    m_service = CAccountService::StartInBundle();
    QVERIFY(m_service);
    CCacheMemberData::GetInstance()->m_strProductID = "7";
    CWindowHarness::SetLanguage("English");
    CMemberHandler::GetInstance();
}

// Qt Test calls this after each data row as well as after each plain test, also when the row
// failed.
void TestSignInBase::cleanup()
{
    Service().ClearReplies();
    Service().ClearRequests();
    // guideButtonOpensTheUserGuide() installs a browser that writes to a list on its own stack.
    // That list is gone by now, so the browser must be replaced before another link can be opened.
    CUrlOpener::SetBrowser(CUrlOpener::Browser());
    // lastAccountIsRecordedScrambled() expects no account at its start, which holds only while no
    // earlier test leaves this file behind.
    QFile::remove(CPathConfig::GetLastLoginEmailInfo());
}

// The type column is what the check writes to its second argument. The refused rows expect it to
// stay empty, as it was passed in.
void TestSignInBase::accountChecks_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("type");

    QTest::newRow("e-mail") << "ann.lee_1@mail.kxmember.test" << QString() << "email";
    QTest::newRow("comma in the local part") << "ann,lee@kxmember.test" << QString() << "email";
    QTest::newRow("hyphenated domain") << "ann@kx-member.test" << QString() << "email";
    QTest::newRow("one-letter top level") << "ann@kxmember.t" << kNeither << QString();
    QTest::newRow("no @") << "ann.kxmember.test" << kNeither << QString();
    // In a Perl-style pattern "$" also matches before a final newline, so a pattern closed by "$"
    // alone would let this value through.
    QTest::newRow("e-mail and a newline") << "ann@kxmember.test\n" << kNeither << QString();
    QTest::newRow("mobile") << "13812345678" << QString() << "mobile";
    // Has the right length of 11 digits, so only the leading 0 can be the reason for the refusal.
    QTest::newRow("mobile starting with 0") << "03812345678" << kNeither << QString();
    QTest::newRow("10 digits") << "1381234567" << kNeither << QString();
    QTest::newRow("12 digits") << "138123456789" << kNeither << QString();
    QTest::newRow("empty") << QString() << kEmpty << QString();
}

void TestSignInBase::accountChecks()
{
    QFETCH(QString, account);
    QFETCH(QString, message);
    QFETCH(QString, type);
    QString found;
    QCOMPARE(CLoginAndRegCommon::CheckAccountValid(account, found), Shown(message));
    QCOMPARE(found, type);
}

// The rows sit on both sides of each limit: 5 and 17 are refused, 6 and 16 pass. An empty password
// gets the message for empty input, not the one about length.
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
    QCOMPARE(CLoginAndRegCommon::CheckPasswordValid(password), Shown(message));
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
    QCOMPARE(CLoginAndRegCommon::CheckVertificationCodeValid(code), Shown(message));
}

// An empty invitation code counts as valid, since the field may be left blank, and must not cost a
// request.
void TestSignInBase::emptyInviteCodeSendsNothing()
{
    QCOMPARE(CLoginAndRegCommon::CheckInvicodeValid(QString()), QString());
    // A request would reach the service only some time after the call, so the count is read after
    // a pause; read at once, it could be 0 in either case.
    QTest::qWait(100);
    QCOMPARE(Service().RequestCount(), 0);
}

void TestSignInBase::inviteCodeIsAskedOfTheService()
{
    // The code is made in the service's own store, so the first answer is a real lookup and not a
    // scripted reply.
    const STInviteCode known = m_service->Store().CreateInviteCode("spring");
    QCOMPARE(CLoginAndRegCommon::CheckInvicodeValid(known.code), QString());
    QCOMPARE(CLoginAndRegCommon::CheckInvicodeValid("NO-SUCH-CODE"), Shown(kRefusedInvite));

    // The records keep the order of the calls: index 0 is the known code, index 1 the unknown one.
    const QList<STRecordedRequest> requests = Service().Requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).path, QString("/get-activity-status"));
    QCOMPARE(requests.at(0).JsonBody().value("invite_code").toString(), known.code);
    QCOMPARE(requests.at(1).JsonBody().value("invite_code").toString(), QString("NO-SUCH-CODE"));
}

void TestSignInBase::providerCodes()
{
    // Pairs a login type with its provider code and its local code. WeChat is the row here with a
    // local code; 4 and -1 are no listed types and must give two empty strings instead of a
    // neighbour's code.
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

void TestSignInBase::editChecksMarkTheFieldAndShowTheTip_data()
{
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("account, spaces around") << "account"
                                            << "  ann@kxmember.test " << QString();
    QTest::newRow("account, neither")
        << "account"
        << "ann" << kNeither;
    QTest::newRow("account, only spaces") << "account"
                                          << "   " << kEmpty;
    // Six or more characters are typed but five remain after trimming: " 12345 " has 7, "12345"
    // has 5. The length rule therefore applies to the trimmed text.
    QTest::newRow("password, 5 after trimming") << "password"
                                                << " 12345 " << kLength;
    QTest::newRow("password, 6") << "password"
                                 << "123456" << QString();
    QTest::newRow("code, spaces around") << "code"
                                         << " 123456 " << QString();
    QTest::newRow("code, 5") << "code"
                             << "12345" << kWrongCode;
    QTest::newRow("code, empty") << "code" << QString() << kEmpty;
}

void TestSignInBase::editChecksMarkTheFieldAndShowTheTip()
{
    QFETCH(QString, check);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QLineEdit edit(text);
    // Starts with a text of its own, so that a check which clears the tip can be told from one
    // which leaves it alone.
    QLabel tip("earlier tip");
    QString type;
    // The last branch takes whatever is neither "account" nor "password", so a new kind of check
    // in the table needs a branch here too.
    const bool valid = check == "account" ? CLoginAndRegCommon::CheckAccountValid(&edit, &tip, type)
        : check == "password"             ? CLoginAndRegCommon::CheckPasswordValid(&edit, &tip)
                              : CLoginAndRegCommon::CheckVertificationCodeValid(&edit, &tip);
    QCOMPARE(valid, message.isEmpty());
    QCOMPARE(IsMarked(&edit), !valid);
    // Callers clear tips before they check: a valid value leaves the tip as it was.
    QCOMPARE(tip.text(), valid ? QString("earlier tip") : Shown(message));
}

void TestSignInBase::inviteCheckOfAnEditDeletedDuringTheWaitTouchesNothing()
{
    // The answer is held back for 1000 ms and the edit is deleted at 200 ms, so the deletion falls
    // inside the wait. CheckInvicodeValid() has to handle events while it waits, or the timer
    // could not fire within the call.
    Service().QueueReply(
        "/get-activity-status",
        STScriptedReply::Json(200, "success", QJsonObject {{"status", "0"}}).Delayed(1000));
    // On the heap because the timer deletes it. The tip outlives the call, so its text can show
    // that nothing was written to it.
    auto *edit = new QLineEdit(" SPRING-1 ");
    auto *tip = new QLabel;
    QTimer::singleShot(200, edit, [edit] { delete edit; });
    // With its edit gone the check reports false, yet without a message: a caller must not take
    // false to mean that a tip is shown.
    QVERIFY(!CLoginAndRegCommon::CheckInvicodeValid(edit, tip));
    QCOMPARE(tip->text(), QString());
    // The blanks around the code are removed before it is sent. value(0) yields an empty record
    // when nothing was sent, so the comparison fails instead of reading past the list.
    QCOMPARE(Service().Requests().value(0).JsonBody().value("invite_code").toString(),
             QString("SPRING-1"));
    delete tip;

    // Both alive: the refusal is shown on them.
    QLineEdit code("NO-SUCH-CODE");
    QLabel codeTip;
    QVERIFY(!CLoginAndRegCommon::CheckInvicodeValid(&code, &codeTip));
    QCOMPARE(codeTip.text(), Shown(kRefusedInvite));
    QVERIFY(IsMarked(&code));
}

void TestSignInBase::passwordAndCodeEditsAdmitOnlyTheirCharacters()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    CustomButtonEdit *password = nullptr;
    QLineEdit *code = nullptr;
    CGifButton *send = nullptr;
    QLabel *tip = nullptr;
    // Fills both pointers. The layout gives the widgets to the window, so the tip pointer can be
    // used again for the code's tip below without losing the first label.
    CLoginAndRegCommon::CreatePasswordEdit(password, tip);
    layout->addWidget(password);
    layout->addWidget(tip);
    CLoginAndRegCommon::CreateVertificationEdit(code, send, tip);
    layout->addWidget(code);
    layout->addWidget(send);
    layout->addWidget(tip);
    QVERIFY(CWindowHarness::ShowAndWait(&window));

    // The blank is dropped and "ab!~" takes 4 of the 16 places, so 12 of the 20 x's fit.
    QTest::keyClicks(password, "a b!~" + QString(20, 'x'));
    QCOMPARE(password->text(), QString("ab!~") + QString(12, 'x'));
    // The letter is dropped, which leaves 1234567, and the limit of six digits cuts off the 7.
    QTest::keyClicks(code, "12a34567");
    QCOMPARE(code->text(), QString("123456"));
    QCOMPARE(send->objectName(), QString("button_get"));
}

void TestSignInBase::lastAccountIsRecordedScrambled()
{
    CCountingDialog dialog;
    QCOMPARE(dialog.GetLastLoginUserInfo(), QString());
    dialog.RecordLastLoginUserInfo("ann@kxmember.test");
    QCOMPARE(dialog.GetLastLoginUserInfo(), QString("ann@kxmember.test"));
    // A second record replaces the first; the file holds one account, not a history.
    dialog.RecordLastLoginUserInfo("13812345678");
    QCOMPARE(dialog.GetLastLoginUserInfo(), QString("13812345678"));

    const QByteArray stored = CTestFiles::ReadAll(CPathConfig::GetLastLoginEmailInfo());
    // Looks at the raw bytes: the number must not be readable in the file, while reading it back
    // through CFileScrambler gives the plain JSON.
    QVERIFY(!stored.contains("13812345678"));
    QByteArray payload;
    QVERIFY(CFileScrambler::ReadFile(CPathConfig::GetLastLoginEmailInfo(), payload));
    QCOMPARE(payload, QByteArray(R"({"lastLoginUser":"13812345678"})"));
}

void TestSignInBase::damagedLastAccountFilePrefillsNothing_data()
{
    QTest::addColumn<QByteArray>("payload");
    // Says how the row's bytes reach the disk. With true they are scrambled properly, so the
    // damage lies in the JSON inside; with false they are written as they are, and the
    // unscrambling has to cope with them.
    QTest::addColumn<bool>("scrambled");
    QTest::newRow("not scrambled")
        << QByteArray(R"({"lastLoginUser":"ann@kxmember.test"})") << false;
    QTest::newRow("cut short") << QByteArray(R"({"lastLoginUser":"ann@kx)") << true;
    // Well-formed JSON, but no object to look the key up in.
    QTest::newRow("an array") << QByteArray(R"(["ann@kxmember.test"])") << true;
    QTest::newRow("another key") << QByteArray(R"({"lastUser":"ann@kxmember.test"})") << true;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestSignInBase::damagedLastAccountFilePrefillsNothing()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, scrambled);
    const QString path = CPathConfig::GetLastLoginEmailInfo();
    QVERIFY(scrambled ? CFileScrambler::WriteFile(path, payload)
                      : CTestFiles::WriteAll(path, payload));
    CCountingDialog dialog;
    QCOMPARE(dialog.GetLastLoginUserInfo(), QString());
}

void TestSignInBase::updateTextRunsOnceOverThreeResizes()
{
    // On the stack although the dialog deletes itself on close, so it must not be closed here.
    CCountingDialog dialog;
    QCOMPARE(dialog.m_updates, 0);
    QVERIFY(CWindowHarness::ShowAndWait(&dialog));
    for (const QSize &size : {QSize(300, 200), QSize(320, 240), QSize(340, 260)}) {
        dialog.resize(size);
        QCoreApplication::processEvents();
    }
    // The window system may apply a resize later than the call, so the last size is waited for
    // before the updates are counted.
    QTRY_COMPARE(dialog.size(), QSize(340, 260));
    // Showing the dialog and resizing it three times add up to one call.
    QCOMPARE(dialog.m_updates, 1);
    QCOMPARE(dialog.property("needUpdate").toBool(), true);
    QVERIFY(dialog.testAttribute(Qt::WA_DeleteOnClose));
}

void TestSignInBase::guideButtonOpensTheUserGuide()
{
    QList<QUrl> opened;
    CUrlOpener::SetBrowser([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    // Made with new because close() deletes it at the end of the test.
    auto *dialog = new CCountingDialog;
    QVERIFY(CWindowHarness::ShowAndWait(dialog));
    auto *guide = dialog->findChild<QPushButton *>("guide_btn");
    QVERIFY(guide);
    QCOMPARE(guide->property("rtl").toBool(), false);
    QTest::mouseClick(guide, Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    // Only the part before the query is compared; parameters added to the page's address do not
    // matter here.
    QCOMPARE(opened.at(0).toString(QUrl::RemoveQuery),
             CAccountService::SitePages().accountCentre + "userguide");

    auto *close = dialog->findChild<QPushButton *>("btn_close");
    // The button must be visible first, or the check after HideCloseBtn() would prove nothing.
    QVERIFY(close && close->isVisible());
    dialog->HideCloseBtn();
    QVERIFY(!close->isVisible());
    // Turns null when the dialog is destroyed. Qt puts that off to the event loop after close(),
    // hence the waiting check. Hiding the button does not keep the dialog from closing.
    const QPointer<CCountingDialog> guard(dialog);
    dialog->close();
    QTRY_VERIFY(!guard);
}

KX_WINDOW_TEST_MAIN(TestSignInBase)
#include "tst_signinbase.moc"
