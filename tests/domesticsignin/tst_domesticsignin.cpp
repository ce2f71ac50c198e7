/*
 * Drives the sign-in dialog with simulated clicks and keys against a local account service, and
 * checks both what the dialog shows and which requests reach that service. One service, one sample
 * member, the handler and the cache live for the whole run. init() puts their shared state back
 * before a test row, and cleanup() closes the dialog, stops pending work and empties the scripted
 * replies and the request log. A test scripts the answers it wants first, then acts on widgets,
 * then waits for a signal, a request count or a page change. Requests without a scripted reply are
 * answered from the service's own store, which tests also use to read codes, mark scans and
 * complete sign-ins.
 */
#include "CWindowHarness.h"
#include "SignInTestTools.h"

#include "CAccountLoginFrame.h"
#include "CAccountSamples.h"
#include "CAccountService.h"
#include "CBindFrame.h"
#include "CCacheMemberData.h"
#include "CFileScrambler.h"
#include "CGifButton.h"
#include "CHostBundle.h"
#include "CHostResolver.h"
#include "CInternalLoginAndReg.h"
#include "CMemberHandler.h"
#include "CParseMemberInfo.h"
#include "CPathConfig.h"
#include "CPublicFunction.h"
#include "CQRCodeFrame.h"
#include "CSetPasswordFrame.h"
#include "CThirdPartyFailedFrame.h"
#include "CUrlOpener.h"
#include "CustomButtonEdit.h"
#include "LanguageManager.h"
#include "QRCodeWidget.h"

#include <QApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

using namespace SignInTestTools;

namespace {

const QString kEmail = "dora@kxmember.test";
const QString kMobile = "13800138001";
const QString kPassword = "secret-1";
// Delay of the scripted answer that has to arrive after its QR code was replaced; the final wait
// of that test is computed from it.
constexpr int kLateAnswerMs = 2500;
// An upper bound, not a pause: the waits that use it end as soon as their condition holds.
constexpr int kAnswerWaitMs = 20000;
// Short enough that the 400 to 500 ms pauses below span several polls, so a request count that
// stands still through one shows that polling has stopped.
constexpr int kScanPollMs = 100;

// Enough of a host style sheet to see tabs, marks, the hot box and the pictures.
const char *const kStyleSheet
    = "CInternalLoginAndReg { qproperty-linkColor: #1a73e8; qproperty-disabledLinkColor: #9aa0a6; }"
      "*[error=\"true\"] { border: 1px solid #d93025; }"
      "QLabel#label_tip { color: #d93025; }"
      "QLabel#label_message { color: #d93025; }"
      "QLabel#label_logo { background: #3EBAFA; border-radius: 4px; }"
      "QLabel#lumo_login_type { color: #777777; padding-bottom: 4px; }"
      "QLabel#lumo_login_type[m_selected=\"true\"] { color: #222222; border-bottom: 2px solid "
      "#3EBAFA; }"
      "QLabel#kx_member_title_label { font-size: 16px; font-weight: bold; }"
      "QPushButton#lumo_agree_button { border: 1px solid #999999; border-radius: 3px; }"
      "QPushButton#lumo_agree_button[hot=\"true\"] { border-color: #d93025; }"
      "QPushButton#lumo_agree_button:checked { background: #3EBAFA; }"
      "QLabel#lumo_label_third_party_line { background: #dddddd; }"
      "QPushButton#button_third_party_wechat_login { background: #2DB84D; border-radius: 15px; }"
      "QLabel#lumo_label_m_wechat_icon { background: #2DB84D; border-radius: 12px; }"
      "QLabel#lumo_label_third_party_failed_icon { background: #d93025; border-radius: 30px; }";

enum ENPage
{
    // Index of the main form in the dialog's page stack; it is passed to Form() and compared with
    // currentIndex().
    MainPage = 0
};

// Clicks across the label until a link reacts; a link may close the dialog with the label, and
// then the spy, connected after the dialog's own slot, hears nothing.
bool ClickAnyLink(QLabel *label)
{
    // Turns null when the label is destroyed, so it is tested before each use of the raw pointer,
    // which would otherwise dangle after a link closed the dialog.
    const QPointer<QLabel> guard(label);
    QSignalSpy activated(label, &QLabel::linkActivated);
    // Probes a grid of points 4 pixels apart, since the position of a link depends on the language
    // and the font. A label 20 pixels high is tried at y = 2, 6, 10, 14 and 18.
    for (int y = 2; guard && y < label->height() && activated.isEmpty(); y += 4) {
        for (int x = 2; guard && x < label->width() && activated.isEmpty(); x += 4)
            QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    }
    // A destroyed label counts as a hit, because the spy has nothing to report in that case.
    return !guard || !activated.isEmpty();
}

} // namespace

// Qt Test runs the private slots in the order of declaration and takes rows from the slot with the
// same name plus "_data". Helpers therefore stay outside the slots section, or they would be run
// as tests.
class TestDomesticSignIn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanup();

    void tabsSwitchTheLoginType();
    void mobileCodeSignInSetsAPasswordThenCloses();
    void emailPasswordSignInCloses();
    void silentSignInOfTheHostChangesNothing_data();
    void silentSignInOfTheHostChangesNothing();
    void untickedAgreementShakesUnlessTheNetworkIsDown_data();
    void untickedAgreementShakesUnlessTheNetworkIsDown();
    void signInAnswerCodes_data();
    void signInAnswerCodes();
    void sendCodeAnswerCodes_data();
    void sendCodeAnswerCodes();
    void closeStopsASignInOnlyWithoutToken_data();
    void closeStopsASignInOnlyWithoutToken();

    void weChatScanAndCompletionSignIn();
    void expiredCodeIsRenewedByAClick();
    void bindPageBindsAndSetsThePassword();
    void weChatDeadlineBackAndLateAnswers();
    void tooLongAddressShowsTheFailedPage();
    void weChatCompletionWithoutTokenKeepsPolling();
    void refusedTokenSignInShowsTheFailedPage();
    void closeDuringInviteCheckSendsNothing();
    void closeDuringInviteCheckOfEachStart_data();
    void closeDuringInviteCheckOfEachStart();

private:
    // Direct access to the scripted replies and the request log; valid once initTestCase() has
    // started the service.
    CLocalAccountService &Service() { return m_service->Service(); }
    CInternalLoginAndReg *Open(const QString &message = QString());
    template<typename T> T *Find(const QString &name) const;
    QWidget *CurrentPage() const;
    // The account group of the current page, or of the page at that stack index.
    CAccountLoginFrame *Form(int index = -1) const;
    // The button keeps its caption in a child label, so that label is read instead of the button's
    // own text.
    QString ButtonText() const
    {
        return Find<CGifButton>("button_Login")->findChild<QLabel *>("button_text")->text();
    }
    void Type(QLineEdit *edit, const QString &text);
    void Click(QWidget *widget);
    void Tick();
    int RequestsTo(const QString &path) const;
    QJsonObject LastBodyOf(const QString &path) const;
    // Ticks the box, clicks WeChat and waits for the QR-code page; the sign-in code.
    QString StartWeChat();
    // Brings the dialog to where the start of the row is shown; the widget to click for it.
    QWidget *ReachStart(const QString &start);
    CQRCodeFrame *QRPage() const { return qobject_cast<CQRCodeFrame *>(CurrentPage()); }
    void Grab(const QString &state) { CWindowHarness::Grab(m_dialog, state); }

    std::unique_ptr<CAccountService> m_service;
    // The member as the store returned it, with the memberId needed to issue tokens and complete
    // sign-ins.
    STSampleAccount m_account;
    // Nothing here deletes the dialog. It frees itself when closed and this pointer then turns
    // null, which is how tests recognise a finished close.
    QPointer<CInternalLoginAndReg> m_dialog;
    // Read by the host resolver at each lookup, so a test can cut the network while the dialog is
    // open.
    bool m_networkUp = true;
    // Kept so that cleanup() can undo exactly the connections init() made.
    QList<QMetaObject::Connection> m_facadeConnections;
};

// Rows added here are global data: each test runs once per language, and a test with rows of its
// own runs once per pair. Two languages and two rows would give four runs.
void TestDomesticSignIn::initTestCase_data()
{
    CWindowHarness::AddLanguageRows();
}

void TestDomesticSignIn::initTestCase()
{
    // The handler takes the service's address once, when it is made.
    m_service = CAccountService::StartInBundle();
    QVERIFY(m_service);
    SetProductIdentity("PC-1", "kxbrand");
    Cache().m_strGuestUuid = "guest-1";
    Cache().SetCheckScanTimeousMS(kScanPollMs);
    // The store holds the MD5 form of the password because that is what the dialog sends;
    // emailPasswordSignInCloses() compares the request with the same digest.
    STSampleAccount member
        = CAccountSamples::Member(kEmail, CPublicFunction::encryptMd5(kPassword));
    // The member has both an address and a number. Which of them is recorded as the last account
    // depends on the way of signing in, and the tests tell the two apart.
    member.mobile = kMobile;
    m_account = m_service->Store().AddAccount(member);
    // Reads the flag at the time of the lookup through the captured test object, not its value at
    // this point.
    CHostResolver::SetResolver([this](const QString &) { return m_networkUp; });
    // Reports success without opening anything, so a clicked link cannot start a browser on the
    // test machine.
    CUrlOpener::SetBrowser([](const QUrl &) { return true; });
    CWindowHarness::SetTestStyleSheet(kStyleSheet);
    // Called for its effect alone: the handler is made at this point, after the service has
    // started and the identity and resolver are set.
    Handler();
}

void TestDomesticSignIn::init()
{
    CWindowHarness::SetRowLanguage();
    CParseMemberInfo::RemoveMemberData();
    Cache().m_stMemberInfo = STMemberInfo();
    Cache().m_nMemberState = 0;
    Cache().SetOnlineSupportedTPLType({"wechatofficial"});
    Cache().DisableThirdPartyLoginType({});
    // Interval of the sign-in poll. The pauses of 400 and 500 ms in the tests cover at least two
    // of these.
    Cache().SetRequestLoginMS(150);
    // Far longer than a test takes, so the failed page does not come up by timeout; the deadline
    // test lowers it to one second for itself.
    Cache().SetCheckLoginTimeoutS(600);
    // A record left by an earlier row would break the tests that expect LastAccount() to be empty.
    QFile::remove(CPathConfig::GetLastLoginEmailInfo());
    m_networkUp = true;
    // The facade's queued handling, connected before any dialog exists.
    m_facadeConnections = {
        connect(&Handler(), &CMemberHandler::SignalLoginResult, &Cache(),
                &CCacheMemberData::SlotLoginResult, Qt::QueuedConnection),
    };
}

void TestDomesticSignIn::cleanup()
{
    // A test that failed half-way leaves its dialog open; one that ran to its end may have closed
    // it already.
    if (m_dialog)
        m_dialog->close();
    QTRY_VERIFY(!m_dialog);
    // Handler and cache outlive the row, so without this the next init() would add a second
    // connection and the cache would handle each result twice.
    for (const QMetaObject::Connection &connection : qAsConst(m_facadeConnections))
        disconnect(connection);
    // Ends work that a test left pending, such as a /login whose answer is withheld, so that it
    // cannot reach into the next row.
    emit Handler().SignalStopRequest();
    emit Handler().SignalStopLoginOrRegister();
    // Lets the stops take effect before the log is cleared; a request arriving after that would be
    // counted in the next test.
    QTest::qWait(50);
    Service().ClearReplies();
    Service().ClearRequests();
}

CInternalLoginAndReg *TestDomesticSignIn::Open(const QString &message)
{
    m_dialog = new CInternalLoginAndReg(message, true);
    // Unlike exec(), open() returns at once, which leaves the test in control while the dialog is
    // shown.
    m_dialog->open();
    // Clicks and visibility checks need a window that is on screen. The null result makes the
    // caller's QVERIFY(Open()) end the test.
    if (!QTest::qWaitForWindowExposed(m_dialog))
        return nullptr;
    return m_dialog;
}

// Searches the page on top, not the whole dialog. The same name can exist on several pages, and a
// control of a covered page is not found; the close button and the message line are looked up from
// the dialog instead.
template<typename T> T *TestDomesticSignIn::Find(const QString &name) const
{
    return CurrentPage()->findChild<T *>(name);
}

QWidget *TestDomesticSignIn::CurrentPage() const
{
    return m_dialog->findChild<QStackedWidget *>()->currentWidget();
}

CAccountLoginFrame *TestDomesticSignIn::Form(int index) const
{
    auto *stack = m_dialog->findChild<QStackedWidget *>();
    QWidget *page = index < 0 ? stack->currentWidget() : stack->widget(index);
    return page->findChild<CAccountLoginFrame *>();
}

// A QVERIFY inside a helper returns from the helper, not from the test: the row is marked as
// failed, yet the caller's next statement still runs.
void TestDomesticSignIn::Type(QLineEdit *edit, const QString &text)
{
    QVERIFY(edit);
    edit->clear();
    // Keys are sent one by one, so the field goes through its normal editing path as it would for
    // a user, which setText() would bypass in part.
    QTest::keyClicks(edit, text);
}

void TestDomesticSignIn::Click(QWidget *widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton);
}

void TestDomesticSignIn::Tick()
{
    auto *box = m_dialog->findChild<QPushButton *>("lumo_agree_button");
    // A click on a ticked box would untick it, so calling this twice, as a second StartWeChat()
    // does, leaves the box ticked.
    if (!box->isChecked())
        Click(box);
}

int TestDomesticSignIn::RequestsTo(const QString &path) const
{
    // The log starts empty in each row because cleanup() clears it, so the count covers the
    // current row and not the whole run.
    const QList<STRecordedRequest> requests = m_service->Service().Requests();
    return int(std::count_if(requests.begin(), requests.end(),
                             [&path](const STRecordedRequest &r) { return r.path == path; }));
}

QJsonObject TestDomesticSignIn::LastBodyOf(const QString &path) const
{
    QJsonObject body;
    for (const STRecordedRequest &request : m_service->Service().Requests()) {
        // Later matches overwrite earlier ones, so the newest request wins. Without a match the
        // object stays empty and value() yields an undefined value, which reads as an empty
        // string.
        if (request.path == path)
            body = request.JsonBody();
    }
    return body;
}

QString TestDomesticSignIn::StartWeChat()
{
    // The agreement comes first, since the dialog sends no start while the box is unticked.
    Tick();
    Click(m_dialog->findChild<QPushButton *>("button_third_party_wechat_login"));
    // The page changes after the service has answered. An empty result means it did not change in
    // time, so callers check the code before using it.
    if (!QTest::qWaitFor([this] { return QRPage() != nullptr; }, kAnswerWaitMs))
        return QString();
    // The code the dialog itself put into its request. It is the key under which the store finds
    // this sign-in when a test marks it scanned, expired or completed. After a second start the
    // newest code is returned.
    return LastBodyOf("/auth-login").value("software_login_code").toString();
}

void TestDomesticSignIn::tabsSwitchTheLoginType()
{
    const QString message = Tr("Login has expired. Please login again.");
    QVERIFY(Open(message));
    auto *line = m_dialog->findChild<QLabel *>("label_message");
    QVERIFY(line->isVisible());
    QCOMPARE(line->text(), message);
    const QList<QLabel *> tabs = m_dialog->findChildren<QLabel *>("lumo_login_type");
    QCOMPARE(tabs.size(), 2);
    CAccountLoginFrame *form = Form();
    auto *links = Find<QLabel>("lumo_login_link");
    // The dialog opens on the code type: password field and links hidden, send button shown. The
    // tab at index 0 is the one marked as selected.
    QVERIFY(!form->m_pPasswordEdit->isVisible());
    QVERIFY(form->m_pSendCodeButton->isVisible());
    QVERIFY(!links->isVisible());
    QCOMPARE(tabs.at(0)->property("m_selected").toBool(), true);
    QCOMPARE(ButtonText(), Tr("Login/Register"));
    QVERIFY(Find<QPushButton>("button_third_party_wechat_login")->isVisible());
    Grab("main code type with a message");
    const int width = m_dialog->width();

    QTest::mouseClick(tabs.at(1), Qt::LeftButton);
    // Both tabs are as wide, so the logo row stays put.
    QCOMPARE(m_dialog->width(), width);
    // Switching the type also clears away the message the dialog was opened with.
    QVERIFY(!line->isVisible());
    QVERIFY(form->m_pPasswordEdit->isVisible());
    QVERIFY(!form->m_pSendCodeButton->isVisible());
    QVERIFY(!form->m_pCodeEdit->isVisible());
    QVERIFY(links->isVisible());
    QCOMPARE(tabs.at(1)->property("m_selected").toBool(), true);
    QCOMPARE(tabs.at(0)->property("m_selected").toBool(), false);
    QCOMPARE(ButtonText(), Tr("Login now"));

    // The left link goes back to the code type.
    QVERIFY(ClickAnyLink(m_dialog->findChildren<QLabel *>("lumo_login_link").at(0)));
    QVERIFY(!form->m_pPasswordEdit->isVisible());
    QCOMPARE(tabs.at(0)->property("m_selected").toBool(), true);

    // While a sign-in is in flight the tabs are disabled and ignore clicks.
    Service().SetReply("/login", STScriptedReply::Withheld());
    Tick();
    Type(form->m_pAccountEdit, kEmail);
    Type(form->m_pCodeEdit, "123456");
    Click(Find<CGifButton>("button_Login"));
    // Counts requests to any path. Switching tabs sent nothing, so the first one is the sign-in.
    QVERIFY(Service().WaitForRequests(1));
    QVERIFY(!tabs.at(1)->isEnabled());
    // The invite switch is a link-like button: disabled with the form, for the sheet's grey.
    QVERIFY(!Find<QPushButton>("btn_have_invicode")->isEnabled());
    QTest::mouseClick(tabs.at(1), Qt::LeftButton);
    QVERIFY(!form->m_pPasswordEdit->isVisible());
    QCOMPARE(LastBodyOf("/login").value("code").toString(), QString("123456"));
    Grab("main loading");
}

void TestDomesticSignIn::mobileCodeSignInSetsAPasswordThenCloses()
{
    // The store keeps its accounts across language rows, so each row needs a number that has not
    // signed in before, or the account might already have a password. The count is padded to four
    // digits: 1 gives 13900000001, eleven digits in all.
    static int s_accounts = 0;
    const QString mobile = QString("1390000%1").arg(++s_accounts, 4, 10, QChar('0'));
    QVERIFY(Open());
    CAccountLoginFrame *form = Form();
    Type(form->m_pAccountEdit, mobile);
    Click(form->m_pSendCodeButton);
    // The code is taken from the store in place of a text message. It appears there once the
    // request has been handled, so the test waits for it.
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->Store().LastCode(mobile).isEmpty(), kAnswerWaitMs);
    QCOMPARE(LastBodyOf("/send-sms-code").value("mobile").toString(), mobile);
    Type(form->m_pCodeEdit, m_service->Store().LastCode(mobile));
    Tick();
    QSignalSpy results(&Handler(), &CMemberHandler::SignalLoginResult);
    Click(Find<CGifButton>("button_Login"));
    QVERIFY(results.wait(kAnswerWaitMs));
    QCOMPARE(results.at(0).at(0).toInt(), 200);
    QCOMPARE(LastBodyOf("/login").value("mobile").toString(), mobile);

    // A new account has no password: the set-password page, the main form enabled again.
    auto *page = qobject_cast<CSetPasswordFrame *>(CurrentPage());
    QVERIFY(page);
    QVERIFY(m_dialog->findChild<CGifButton *>("button_Login")->isEnabled());
    QCOMPARE(LastAccount(), mobile);
    Grab("set password");

    Type(page->m_pPasswordEdit, "newpass-1");
    Type(page->m_pConfirmEdit, "newpass-1");
    // Scripts the answer to the save, so the test does not depend on the store accepting the
    // reset.
    Service().QueueReply("/reset-password", STScriptedReply::Json(200, "success"));
    Click(page->m_pSaveButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog, kAnswerWaitMs);
    QCOMPARE(RequestsTo("/reset-password"), 1);
    QCOMPARE(LastAccount(), mobile);
}

void TestDomesticSignIn::emailPasswordSignInCloses()
{
    QVERIFY(Open());
    QTest::mouseClick(m_dialog->findChildren<QLabel *>("lumo_login_type").at(1), Qt::LeftButton);
    CAccountLoginFrame *form = Form();
    // The surrounding blanks must be gone both from the request and from the recorded account.
    Type(form->m_pAccountEdit, " " + kEmail + " ");
    Type(form->m_pPasswordEdit, kPassword);
    Tick();
    // Connected before the click because the dialog deletes itself afterwards; the spy keeps what
    // it recorded.
    QSignalSpy finished(m_dialog.data(), &QDialog::finished);
    Click(Find<CGifButton>("button_Login"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog, kAnswerWaitMs);
    // value() gives an empty list or variant if the signal never came. That reads as 0, which is
    // Rejected, so the comparison fails instead of an index going out of range.
    QCOMPARE(finished.value(0).value(0).toInt(), int(QDialog::Accepted));
    const QJsonObject body = LastBodyOf("/login");
    QCOMPARE(body.value("email").toString(), kEmail);
    QCOMPARE(body.value("password").toString(), CPublicFunction::encryptMd5(kPassword));
    QVERIFY(!body.contains("code"));
    QCOMPARE(LastAccount(), kEmail);
}

void TestDomesticSignIn::silentSignInOfTheHostChangesNothing_data()
{
    QTest::addColumn<int>("code");
    // One answer that would close the dialog and one that would mark the password field, if the
    // dialog took them for its own.
    QTest::newRow("200") << 200;
    QTest::newRow("409") << 409;
}

// A sign-in the host starts while the dialog is open is not the dialog's: its answer neither
// marks the fields nor records the half-typed account nor closes the dialog.
void TestDomesticSignIn::silentSignInOfTheHostChangesNothing()
{
    QFETCH(int, code);
    QVERIFY(Open());
    CAccountLoginFrame *form = Form();
    // An unfinished number, which must not turn up as the last account.
    Type(form->m_pAccountEdit, "1380013");
    // For 200 no reply is scripted: the store accepts the token issued below.
    if (code != 200)
        Service().QueueReply("/login", STScriptedReply::Json(code, "refused"));
    const QString token = m_service->Store().IssueToken(m_account.memberId);
    QSignalSpy results(&Handler(), &CMemberHandler::SignalLoginResult);
    QVERIFY(Handler().LogInByToken(token));
    QVERIFY(results.wait(kAnswerWaitMs));
    QCOMPARE(results.at(0).at(0).toInt(), code);
    // Gives queued handling time to run, since the checks that follow are about things that must
    // not happen.
    QTest::qWait(100);

    QVERIFY(m_dialog && m_dialog->isVisible());
    QVERIFY(!IsMarked(form->m_pAccountEdit));
    QVERIFY(!IsMarked(form->m_pPasswordEdit));
    QVERIFY(!IsMarked(form->m_pCodeEdit));
    QVERIFY(!m_dialog->findChild<QLabel *>("label_message")->isVisible());
    QCOMPARE(LastAccount(), QString());
}

void TestDomesticSignIn::untickedAgreementShakesUnlessTheNetworkIsDown_data()
{
    QTest::addColumn<bool>("networkUp");
    QTest::newRow("network up") << true;
    QTest::newRow("network down") << false;
}

void TestDomesticSignIn::untickedAgreementShakesUnlessTheNetworkIsDown()
{
    QFETCH(bool, networkUp);
    QVERIFY(Open());
    CAccountLoginFrame *form = Form();
    Type(form->m_pAccountEdit, kMobile);
    Type(form->m_pCodeEdit, "123456");
    // Cut after typing and just before the click, so the sign-in check itself meets the missing
    // network.
    m_networkUp = networkUp;
    Click(Find<CGifButton>("button_Login"));
    auto *box = m_dialog->findChild<QPushButton *>("lumo_agree_button");
    auto *line = m_dialog->findChild<QLabel *>("label_message");
    // The network is judged before the agreement. With it down the message line appears and the
    // box is not made hot; with it up it is the other way round.
    QCOMPARE(box->property("hot").toBool(), networkUp);
    QCOMPARE(line->isVisible(), !networkUp);
    if (!networkUp)
        QCOMPARE(line->text(), Tr("Network error, please check your connection."));
    if (networkUp) {
        QTest::qWait(600);
        Grab("main unticked hot");
    }
    // The sign-in button stays usable and nothing was sent, not even a wechat start.
    Click(Find<QPushButton>("button_third_party_wechat_login"));
    QTest::qWait(100);
    QCOMPARE(Service().RequestCount(), 0);
    QVERIFY(Find<CGifButton>("button_Login")->isEnabled());
}

void TestDomesticSignIn::signInAnswerCodes_data()
{
    // An empty field name means that the text belongs in the dialog's message line; otherwise it
    // belongs in the tip of the named field. The last row uses 403 for the general failure text.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    QTest::newRow("409") << 409 << "password"
                         << "Please enter the correct password.";
    QTest::newRow("410") << 410 << "account"
                         << "This account doesn't exist.";
    QTest::newRow("412") << 412 << "account"
                         << "Please enter a valid email address.";
    QTest::newRow("421") << 421 << "code"
                         << "Please enter the correct verification code.";
    QTest::newRow("500") << 500 << QString() << "Request timeout, please try again.";
    QTest::newRow("other") << 403 << QString() << "Failed to login, please try again.";
}

void TestDomesticSignIn::signInAnswerCodes()
{
    QFETCH(int, code);
    QFETCH(QString, field);
    QFETCH(QString, message);
    QVERIFY(Open());
    CAccountLoginFrame *form = Form();
    // The password field exists for the user in the second type only, so the row that marks it
    // switches there first.
    if (field == "password")
        QTest::mouseClick(m_dialog->findChildren<QLabel *>("lumo_login_type").at(1),
                          Qt::LeftButton);
    Service().QueueReply("/login", STScriptedReply::Json(code, "refused"));
    Type(form->m_pAccountEdit, kEmail);
    // Both fields are filled whichever type is shown. QTest sends the keys straight to the widget,
    // so the hidden one accepts them too.
    Type(form->m_pCodeEdit, "123456");
    Type(form->m_pPasswordEdit, kPassword);
    Tick();
    QSignalSpy results(&Handler(), &CMemberHandler::SignalLoginResult);
    Click(Find<CGifButton>("button_Login"));
    QVERIFY(results.wait(kAnswerWaitMs));

    const QMap<QString, QPair<QWidget *, QLabel *>> fields = {
        {"account", {form->m_pAccountEdit, form->m_pAccountTip}},
        {"code", {form->m_pCodeEdit, form->m_pCodeTip}},
        {"password", {form->m_pPasswordEdit, form->m_pPasswordTip}},
    };
    auto *line = m_dialog->findChild<QLabel *>("label_message");
    // An answer is shown in one place: the line for general failures, or a field's mark and tip.
    QCOMPARE(line->isVisible(), field.isEmpty());
    if (field.isEmpty()) {
        QCOMPARE(line->text(), Tr(message));
    } else {
        QVERIFY(IsMarked(fields.value(field).first));
        QCOMPARE(fields.value(field).second->text(), Tr(message));
    }
    // Every line of a message or tip has room.
    QTRY_COMPARE(CWindowHarness::CutLabels(m_dialog), QStringList());
    if (code == 421)
        Grab("main code marked");
    QVERIFY(Find<CGifButton>("button_Login")->isEnabled());
    QVERIFY(m_dialog->isVisible());
    // A refused sign-in must not be remembered as the last account.
    QCOMPARE(LastAccount(), QString());
}

void TestDomesticSignIn::sendCodeAnswerCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // The empty message marks the row whose text goes to the account field's tip instead of the
    // message line.
    QTest::newRow("493") << 493 << QString();
    QTest::newRow("475") << 475 << "Too many requests. Please try again in an hour.";
    QTest::newRow("477") << 477 << "Do not repeat operations";
    QTest::newRow("other") << 400 << "Failed to send, please try again.";
}

void TestDomesticSignIn::sendCodeAnswerCodes()
{
    QFETCH(int, code);
    QFETCH(QString, message);
    QVERIFY(Open());
    CAccountLoginFrame *form = Form();
    Service().QueueReply("/send-sms-code", STScriptedReply::Json(code, "refused"));
    Type(form->m_pAccountEdit, kMobile);
    // The countdown replaces the caption, so the original is kept to check that it comes back.
    const QString idle = form->m_pSendCodeButton->text();
    QSignalSpy answers(&Handler(), &CMemberHandler::SignalSendSMSCodeResult);
    Click(form->m_pSendCodeButton);
    // The button is disabled within the click, before an answer can arrive, which keeps a second
    // click from sending another code.
    QVERIFY(!form->m_pSendCodeButton->isEnabled());
    QVERIFY(answers.wait(kAnswerWaitMs));

    auto *line = m_dialog->findChild<QLabel *>("label_message");
    QCOMPARE(line->isVisible(), !message.isEmpty());
    if (message.isEmpty()) {
        QVERIFY(IsMarked(form->m_pAccountEdit));
        QCOMPARE(form->m_pAccountTip->text(),
                 Tr("Please enter a valid mobile phone number or email address."));
    } else {
        QCOMPARE(line->text(), Tr(message));
    }
    // The countdown ends at its next step, so another code can be asked for.
    QTRY_VERIFY_WITH_TIMEOUT(form->m_pSendCodeButton->isEnabled(), 3000);
    QCOMPARE(form->m_pSendCodeButton->text(), idle);
}

void TestDomesticSignIn::closeStopsASignInOnlyWithoutToken_data()
{
    QTest::addColumn<bool>("tokenStored");
    QTest::newRow("no token") << false;
    QTest::newRow("token stored") << true;
}

void TestDomesticSignIn::closeStopsASignInOnlyWithoutToken()
{
    QFETCH(bool, tokenStored);
    QVERIFY(Open());
    // Set after the dialog has opened, so the close has to look at the token as it is at that
    // moment.
    if (tokenStored)
        Cache().m_stMemberInfo.token = "stored-token";
    QSignalSpy stops(&Handler(), &CMemberHandler::SignalStopLoginOrRegister);
    Click(m_dialog->findChild<QPushButton *>("btn_close"));
    QTRY_VERIFY(!m_dialog);
    // Without a stored token the close emits one stop; with one it emits none, so a signed-in
    // session is left alone.
    QCOMPARE(stops.size(), tokenStored ? 0 : 1);
    Cache().m_stMemberInfo.token.clear();
}

void TestDomesticSignIn::weChatScanAndCompletionSignIn()
{
    QVERIFY(Open());
    const QString loginCode = StartWeChat();
    QVERIFY(!loginCode.isEmpty());
    QCOMPARE(LastBodyOf("/auth-login").value("provider").toString(), QString("wechatofficial"));
    QCOMPARE(m_dialog->property("current_tpl").toInt(), int(ThirdLoginWeChat));
    CQRCodeFrame *page = QRPage();
    // The state decoded from the address's "params" is the one the service handed out.
    const QString state = m_service->Store().SignIn(loginCode)->state;
    QVERIFY(!state.isEmpty());
    QCOMPARE(page->property("state").toString(), state);
    // Two requests rather than one show that the poll repeats.
    QTRY_VERIFY_WITH_TIMEOUT(RequestsTo("/check-state") >= 2, 5000);
    QCOMPARE(LastBodyOf("/check-state").value("state").toString(), state);
    // As the steps of these tests show, status 1 is a code waiting to be scanned, 2 an expired one
    // and 3 a scanned one.
    QCOMPARE(page->m_pQRCodeWidget->GetStatus(), 1);
    // The sign-in poll asks nothing before the code shows as scanned.
    QTest::qWait(400);
    QCOMPARE(RequestsTo("/check-tourists-login"), 0);
    Grab("qr code");

    QVERIFY(m_service->Store().MarkScanned(loginCode));
    QTRY_COMPARE_WITH_TIMEOUT(page->m_pQRCodeWidget->GetStatus(), 3, 5000);
    // A scan request sent just before the status changed may still arrive; it has to be in the log
    // before the count is taken.
    QTest::qWait(200);
    const int scans = RequestsTo("/check-state");
    // Scanning hands over from one poll to the other: the sign-in poll now repeats while the scan
    // count stays where it was.
    QTRY_VERIFY_WITH_TIMEOUT(RequestsTo("/check-tourists-login") >= 2, 5000);
    QCOMPARE(RequestsTo("/check-state"), scans);
    Grab("qr code scanned");

    // With false the account needs no binding and the dialog signs in with the token at once; with
    // true, as in the bind test, the bind page comes up.
    QVERIFY(m_service->Store().CompleteSignIn(loginCode, m_account.memberId, false));
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog, kAnswerWaitMs);
    QVERIFY(!LastBodyOf("/login").value("token").toString().isEmpty());
    QCOMPARE(Cache().m_nMemberState, 1);
    // The sample member has an address as well, but this way of signing in records the number.
    QCOMPARE(LastAccount(), kMobile);
}

void TestDomesticSignIn::expiredCodeIsRenewedByAClick()
{
    QVERIFY(Open());
    const QString loginCode = StartWeChat();
    QVERIFY(!loginCode.isEmpty());
    CQRCodeFrame *page = QRPage();
    QVERIFY(m_service->Store().ExpireScan(loginCode));
    QTRY_COMPARE_WITH_TIMEOUT(page->m_pQRCodeWidget->GetStatus(), 2, 5000);
    Grab("qr code expired");
    QRCodeWidget *code = page->m_pQRCodeWidget;
    // The renewal is offered on the expired code itself, so the click goes to its centre.
    QTest::mouseClick(code, Qt::LeftButton, Qt::NoModifier, code->rect().center());
    QTRY_COMPARE_WITH_TIMEOUT(RequestsTo("/auth-login"), 2, kAnswerWaitMs);
    const QString renewed = LastBodyOf("/auth-login").value("software_login_code").toString();
    // A new request under a new code; status and requestId must follow it, or polls would go on
    // asking about the expired one.
    QVERIFY(renewed != loginCode);
    QTRY_COMPARE_WITH_TIMEOUT(page->m_pQRCodeWidget->GetStatus(), 1, kAnswerWaitMs);
    QCOMPARE(page->property("requestId").toString(), renewed);
}

void TestDomesticSignIn::bindPageBindsAndSetsThePassword()
{
    // Accounts stay in the store across language rows, so an address bound by an earlier row
    // cannot be used again.
    static int s_binds = 0;
    const QString email = QString("bound-%1@kxmember.test").arg(++s_binds);
    // The provider's own account, which has neither address nor password.
    const STSampleAccount provider = m_service->Store().AddAccount(STSampleAccount());
    QVERIFY(Open());
    const QString loginCode = StartWeChat();
    QVERIFY(!loginCode.isEmpty());
    QVERIFY(m_service->Store().MarkScanned(loginCode));
    QVERIFY(m_service->Store().CompleteSignIn(loginCode, provider.memberId, true));
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<CBindFrame *>(CurrentPage()), kAnswerWaitMs);
    auto *bind = qobject_cast<CBindFrame *>(CurrentPage());
    CAccountLoginFrame *form = bind->m_pAccountFrame;

    // A failure of the bind page's code ends its own countdown and marks its own field.
    Service().QueueReply("/send-code", STScriptedReply::Json(493, "refused"));
    Type(form->m_pAccountEdit, email);
    Click(form->m_pSendCodeButton);
    QTRY_VERIFY_WITH_TIMEOUT(IsMarked(form->m_pAccountEdit), kAnswerWaitMs);
    // Both pages hold an account group and hear the same handler, so the answer must be matched to
    // the group that asked.
    QVERIFY(!IsMarked(Form(MainPage)->m_pAccountEdit));
    QTRY_VERIFY_WITH_TIMEOUT(form->m_pSendCodeButton->isEnabled(), 3000);
    Click(form->m_pSendCodeButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->Store().LastCode(email).isEmpty(), kAnswerWaitMs);
    Type(form->m_pCodeEdit, m_service->Store().LastCode(email));

    // An answer to a bind this page did not send is not its own.
    Service().QueueReply("/auth-bind-email", STScriptedReply::Json(476, "bound"));
    QSignalSpy binds(&Handler(), &CMemberHandler::SignalBindAccountResult);
    // Sent with a foreign request id but the same state and address, so the id is what lets the
    // page tell this answer from its own.
    Handler().BindAccount("{someone-else}", m_service->Store().SignIn(loginCode)->state, email,
                          QString(), QString(), "000000");
    QVERIFY(binds.wait(kAnswerWaitMs));
    QVERIFY(form->m_pAccountTip->text().isEmpty());

    // Queued after the foreign answer has been received; queued earlier, the two replies would be
    // indistinguishable in the log of the test.
    Service().QueueReply("/auth-bind-email", STScriptedReply::Json(476, "bound"));
    Click(bind->m_pCompleteButton);
    QVERIFY(!bind->m_pCompleteButton->isEnabled());
    QVERIFY(binds.wait(kAnswerWaitMs));
    QCOMPARE(form->m_pAccountTip->text(),
             Tr("The member account has been bound to other %1 accounts").arg(Tr("m_wechat")));
    QVERIFY(IsMarked(form->m_pAccountEdit));
    QVERIFY(bind->m_pCompleteButton->isEnabled());
    QTest::qWait(100);
    Grab("bind marked");

    // No reply is scripted this time, so the store performs the bind.
    Click(bind->m_pCompleteButton);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<CSetPasswordFrame *>(CurrentPage()), kAnswerWaitMs);
    const QJsonObject body = LastBodyOf("/auth-bind-email");
    QCOMPARE(body.value("email").toString(), email);
    QCOMPARE(body.value("state").toString(), m_service->Store().SignIn(loginCode)->state);
    // Polled because the record may be written after the page has changed.
    QTRY_COMPARE_WITH_TIMEOUT(LastAccount(), email, kAnswerWaitMs);
    QVERIFY(m_dialog);

    // A failed reset changes nothing; "Jump" closes.
    auto *setPassword = qobject_cast<CSetPasswordFrame *>(CurrentPage());
    Service().QueueReply("/reset-password", STScriptedReply::Json(400, "refused"));
    Type(setPassword->m_pPasswordEdit, "newpass-1");
    Type(setPassword->m_pConfirmEdit, "newpass-1");
    QSignalSpy resets(&Handler(), &CMemberHandler::SignalResetPasswordResult);
    Click(setPassword->m_pSaveButton);
    QVERIFY(resets.wait(kAnswerWaitMs));
    // Gives a wrong page change or close time to show before the page is compared.
    QTest::qWait(50);
    QCOMPARE(CurrentPage(), setPassword);
    QVERIFY(!m_dialog->findChild<QLabel *>("label_message")->isVisible());
    QVERIFY(ClickAnyLink(setPassword->m_pLinkLabel));
    QTRY_VERIFY(!m_dialog);
}

void TestDomesticSignIn::weChatDeadlineBackAndLateAnswers()
{
    // Lowered before the sign-in starts, so the wait on the QR code runs out after one second; it
    // is raised again before the second start.
    Cache().SetCheckLoginTimeoutS(1);
    QVERIFY(Open());
    const QString loginCode = StartWeChat();
    QVERIFY(!loginCode.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<CThirdPartyFailedFrame *>(CurrentPage()), 5000);
    Grab("failed");
    QVERIFY(ClickAnyLink(qobject_cast<CThirdPartyFailedFrame *>(CurrentPage())->m_pLinkLabel));
    QCOMPARE(m_dialog->findChild<QStackedWidget *>()->currentIndex(), int(MainPage));
    // A request sent just before may still be on its way.
    QTRY_VERIFY_WITH_TIMEOUT(NoRequestInFlight(), kAnswerWaitMs);
    const int scans = RequestsTo("/check-state");
    const int polls = RequestsTo("/check-tourists-login");
    // Several intervals of both polls; unchanged counts mean that leaving the page stopped them.
    QTest::qWait(500);
    QCOMPARE(RequestsTo("/check-state"), scans);
    QCOMPARE(RequestsTo("/check-tourists-login"), polls);

    // "Scan code again" starts anew; the completion answer of the old code is dropped.
    Cache().SetCheckLoginTimeoutS(600);
    const QString second = StartWeChat();
    QVERIFY(m_service->Store().MarkScanned(second));
    QTRY_COMPARE_WITH_TIMEOUT(QRPage()->m_pQRCodeWidget->GetStatus(), 3, 5000);
    // Only the next poll of the old code gets the late completion; the new code's polls must
    // not, or a loaded machine could see a real sign-in of the new code.
    Service().QueueReply("/check-tourists-login",
                         STScriptedReply::Json(200, "success",
                                               QJsonObject {{"software_login_code", second},
                                                            {"token", "late-token"},
                                                            {"is_bind", "0"}})
                             .Delayed(kLateAnswerMs));
    const int pollsBeforeLate = RequestsTo("/check-tourists-login");
    // Once the count has risen, a poll of the old code is waiting on the delayed reply, and the
    // code can be replaced under it.
    QTRY_VERIFY_WITH_TIMEOUT(RequestsTo("/check-tourists-login") > pollsBeforeLate, 5000);
    QElapsedTimer sinceClick;
    sinceClick.start();
    QVERIFY(ClickAnyLink(QRPage()->m_pLinkLabel));
    // The third start: one before the deadline, one after going back, and this one from the link.
    QTRY_COMPARE_WITH_TIMEOUT(RequestsTo("/auth-login"), 3, kAnswerWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(QRPage()->m_pQRCodeWidget->GetStatus(), 1, kAnswerWaitMs);
    // The late answer comes after the click even on a loaded machine, and has come by now.
    QTest::qWait(qMax<qint64>(0, kLateAnswerMs + 1000 - sinceClick.elapsed()));
    QCOMPARE(RequestsTo("/login"), 0);
    QVERIFY(QRPage());
}

void TestDomesticSignIn::tooLongAddressShowsTheFailedPage()
{
    QVERIFY(Open());
    // The largest QR code holds 2953 bytes, so an address with 4000 letters in it cannot be drawn
    // as one.
    const QString url = m_service->BaseUrl() + "/auth-page/wechat?x=" + QString(4000, 'a');
    Service().QueueReply("/auth-login",
                         STScriptedReply::Json(200, "success", QJsonObject {{"url", url}}));
    Tick();
    Click(Find<QPushButton>("button_third_party_wechat_login"));
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<CThirdPartyFailedFrame *>(CurrentPage()), kAnswerWaitMs);
    // Find() looks in the page on top, so a null result shows that the main form is no longer the
    // current page.
    QVERIFY(Find<CGifButton>("button_Login") == nullptr);
    // Time for several polls; a sign-in that never showed a code must not start either of them.
    QTest::qWait(400);
    QCOMPARE(RequestsTo("/check-state"), 0);
    QCOMPARE(RequestsTo("/check-tourists-login"), 0);
}

// A completion answer without a token must not sign in: the handler would take the stored one.
void TestDomesticSignIn::weChatCompletionWithoutTokenKeepsPolling()
{
    QVERIFY(Open());
    const QString loginCode = StartWeChat();
    QVERIFY(!loginCode.isEmpty());
    QVERIFY(m_service->Store().MarkScanned(loginCode));
    QTRY_COMPARE_WITH_TIMEOUT(QRPage()->m_pQRCodeWidget->GetStatus(), 3, 5000);
    // SetReply stays in force for later requests, unlike QueueReply, so each further poll gets
    // this answer.
    Service().SetReply("/check-tourists-login",
                       STScriptedReply::Json(200, "success", QJsonObject {{"token", ""}}));
    const int polls = RequestsTo("/check-tourists-login");
    // Three more polls show that the answer neither ended the polling nor moved the dialog off the
    // QR page.
    QTRY_VERIFY_WITH_TIMEOUT(RequestsTo("/check-tourists-login") >= polls + 3, 5000);
    QCOMPARE(RequestsTo("/login"), 0);
    QVERIFY(m_dialog && QRPage());
}

void TestDomesticSignIn::refusedTokenSignInShowsTheFailedPage()
{
    QVERIFY(Open());
    const QString loginCode = StartWeChat();
    QVERIFY(!loginCode.isEmpty());
    QVERIFY(m_service->Store().MarkScanned(loginCode));
    QTRY_COMPARE_WITH_TIMEOUT(QRPage()->m_pQRCodeWidget->GetStatus(), 3, 5000);
    // The host's own sign-in is in flight, so the handler refuses the dialog's.
    Service().SetReply("/login", STScriptedReply::Withheld());
    QVERIFY(Handler().LogIn(kEmail, kPassword, QString(), QString()));
    // The host's request must have reached the service before the scan is completed, so that it is
    // certain to be in flight when the dialog tries.
    QTRY_COMPARE(RequestsTo("/login"), 1);
    QVERIFY(m_service->Store().CompleteSignIn(loginCode, m_account.memberId, false));
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<CThirdPartyFailedFrame *>(CurrentPage()), 5000);
    const int polls = RequestsTo("/check-tourists-login");
    QTest::qWait(500);
    QCOMPARE(RequestsTo("/check-tourists-login"), polls);
    // Still the host's request alone: the dialog's attempt was turned down before anything was
    // sent.
    QCOMPARE(RequestsTo("/login"), 1);
}

// The invite check waits for its answer while events run: a second click on sign-in in that
// time starts nothing, and a close ends the dialog without a sign-in being sent.
void TestDomesticSignIn::closeDuringInviteCheckSendsNothing()
{
    QVERIFY(Open());
    Service().QueueReply(
        "/get-activity-status",
        STScriptedReply::Json(200, "success", QJsonObject {{"status", "1"}}).Delayed(1500));
    Click(m_dialog->findChild<QPushButton *>("btn_have_invicode"));
    CAccountLoginFrame *form = Form();
    Type(form->m_pAccountEdit, kMobile);
    Type(form->m_pCodeEdit, "123456");
    Type(m_dialog->findChild<QLineEdit *>("lineedit_invicode"), "SPRING-1");
    Tick();
    auto *login = Find<CGifButton>("button_Login");
    auto *close = m_dialog->findChild<QPushButton *>("btn_close");
    QVERIFY(login && close);
    // The timers are armed before the click because Click() does not return while the invite check
    // waits. The widget given as context cancels its timer if it is destroyed first.
    QTimer::singleShot(200, login, [login] { QTest::mouseClick(login, Qt::LeftButton); });
    QTimer::singleShot(400, close, [close] { QTest::mouseClick(close, Qt::LeftButton); });
    Click(login);

    QTRY_VERIFY(!m_dialog);
    // One check in spite of two clicks.
    QCOMPARE(RequestsTo("/get-activity-status"), 1);
    QTest::qWait(300);
    QCOMPARE(RequestsTo("/login"), 0);
}

// The invite code is already typed when this runs. A null result, caught by the caller's QVERIFY,
// means that a state was not reached in time.
QWidget *TestDomesticSignIn::ReachStart(const QString &start)
{
    if (start == "provider") {
        Tick();
        return m_dialog->findChild<QPushButton *>("button_third_party_wechat_login");
    }
    // The check of the WeChat start itself is answered at once.
    Service().QueueReply("/get-activity-status",
                         STScriptedReply::Json(200, "success", QJsonObject {{"status", "1"}}));
    const QString loginCode = StartWeChat();
    if (loginCode.isEmpty())
        return nullptr;
    QRCodeWidget *code = QRPage()->m_pQRCodeWidget;
    // An expired code takes a click on the picture itself, so the picture is the target.
    if (start == "refresh") {
        m_service->Store().ExpireScan(loginCode);
        return QTest::qWaitFor([code] { return code->GetStatus() == 2; }, 5000) ? code : nullptr;
    }
    m_service->Store().MarkScanned(loginCode);
    if (!QTest::qWaitFor([code] { return code->GetStatus() == 3; }, 5000))
        return nullptr;
    // The link on the QR page is used after the scan; the bind page's link needs the sign-in
    // completed as well.
    if (start == "scan again")
        return QRPage()->m_pLinkLabel;
    // A new account without address or number, completed with true, is what brings up the bind
    // page.
    const STSampleAccount provider = m_service->Store().AddAccount(STSampleAccount());
    m_service->Store().CompleteSignIn(loginCode, provider.memberId, true);
    if (!QTest::qWaitFor([this] { return qobject_cast<CBindFrame *>(CurrentPage()); },
                         kAnswerWaitMs))
        return nullptr;
    return qobject_cast<CBindFrame *>(CurrentPage())->m_pLinkLabel;
}

void TestDomesticSignIn::closeDuringInviteCheckOfEachStart_data()
{
    QTest::addColumn<QString>("start");
    for (const char *start : {"provider", "refresh", "scan again", "previous"})
        QTest::newRow(start) << start;
}

// Each start of a WeChat sign-in checks the invite code first, waiting for the answer while
// events run; a close in that time frees the dialog, and the click that started it must not
// touch the freed widgets on its way back.
void TestDomesticSignIn::closeDuringInviteCheckOfEachStart()
{
    QFETCH(QString, start);
    QVERIFY(Open());
    Click(m_dialog->findChild<QPushButton *>("btn_have_invicode"));
    Type(m_dialog->findChild<QLineEdit *>("lineedit_invicode"), "SPRING-1");
    QWidget *target = ReachStart(start);
    QVERIFY(target);
    // Laid out and drawn as on screen: the refresh button takes its place when painted.
    QCoreApplication::sendPostedEvents();
    m_dialog->grab();
    // ReachStart() may already have made one check and one start, so the test compares with these
    // counts instead of fixed numbers. For "provider" the checks go from 0 to 1, for the other
    // rows from 1 to 2.
    const int checks = RequestsTo("/get-activity-status");
    const int starts = RequestsTo("/auth-login");
    Service().QueueReply(
        "/get-activity-status",
        STScriptedReply::Json(200, "success", QJsonObject {{"status", "1"}}).Delayed(1500));
    auto *close = m_dialog->findChild<QPushButton *>("btn_close");
    // Fires inside the 1500 ms the check is waiting, from the events that run during the click
    // below.
    QTimer::singleShot(300, close, [close] { QTest::mouseClick(close, Qt::LeftButton); });
    // Links react only where their text lies, so a label is probed point by point; buttons and the
    // QR picture are clicked in the middle.
    auto *label = qobject_cast<QLabel *>(target);
    if (label)
        QVERIFY(ClickAnyLink(label));
    else
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());

    // From here on target points to a freed widget and must not be used.
    QTRY_VERIFY(!m_dialog);
    QTRY_COMPARE(RequestsTo("/get-activity-status"), checks + 1);
    // The check was sent, but the start it guards was not, since the dialog closed before the
    // answer.
    QCOMPARE(RequestsTo("/auth-login"), starts);
}

// Supplies main() for the test class. The moc output is included below it because the class with
// Q_OBJECT is declared in this source file and not in a header.
KX_WINDOW_TEST_MAIN(TestDomesticSignIn)
#include "tst_domesticsignin.moc"
