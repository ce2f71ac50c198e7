/*
 * Drives the quick-login dialog against a local account service and judges it by its view, by the
 * signals it causes and by the requests the service received. A typical case opens a sign-in in
 * the service's store, opens the dialog over a member window, clicks, and waits until the dialog
 * changes its view or is gone. The member cache, the request handler, the service and the file
 * with the last account outlive a case, so init resets them and cleanup stops what is still
 * running. Replies must be scripted before the click that triggers the request.
 */
#include "CWindowHarness.h"
#include "SignInTestTools.h"

#include "CAccountSamples.h"
#include "CAccountService.h"
#include "CCacheMemberData.h"
#include "CGifButton.h"
#include "CInternalLoginAndReg.h"
#include "CMemberHandler.h"
#include "CMemberManager.h"
#include "CParseMemberInfo.h"
#include "CPathConfig.h"
#include "CPublicFunction.h"
#include "CQuickLoginDialog.h"
#include "CUILoginAndReg.h"
#include "CUIMemberInfo.h"
#include "CWidgetSupport.h"
#include "CreateLoginAndReg.h"
#include "LanguageManager.h"

#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace SignInTestTools;

namespace {

const QString kEmail = "quinn@kxmember.test";
const QString kCheckPath = "/check-tourists-login";
// An upper limit and not a delay: the waits using it end as soon as their condition holds.
constexpr int kAnswerWaitMs = 20000;

const char *const kStyleSheet
    = "QPushButton#button_quicklogin { background: #3EBAFA; border-radius: 4px; }"
      "QPushButton#button_quicklogin:disabled { background: #8FD3F8; }"
      "QLabel#button_text { color: #FFFFFF; }"
      "QLabel#label_title { font-size: 14px; }";

// How the check answers a quick sign-in.
enum ENCheckAnswer
{
    NothingCompleted, // the service's own 404
    Refused403,
    SuccessWithoutAccount, // 200 with neither token nor e-mail
    TokenRefusedAtSignIn, // the sign-in with the answered token is refused
    SignInAlreadyRunning // the handler refuses LogInByToken
};

} // namespace

class TestQuickLogin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanup();

    void offerViewAsksQuestion();
    void tokenAnswerSignsInClosesAndRecordsTheAccount();
    void emailOnlyAnswerHandsTheAddressToTheSignInDialog();
    void failedAnswersShowTheFailureView_data();
    void failedAnswersShowTheFailureView();
    void foreignAnswersAndSignInsAreIgnored();
    void loginHereClosesBeforeItAsksForTheSignInDialog();
    void maskDimsTheParentOnly_data();
    void maskDimsTheParentOnly();
    void factoryBuildsTheVariantOfEachCall();

private:
    CLocalAccountService &Service() { return m_service->Service(); }
    CQuickLoginDialog *Open(QWidget *parent);
    // Looks among the children of the open dialog, so it may be called only while m_dialog is set.
    // It gives null when no child has both the name and the type.
    template<typename T> T *Find(const char *name) const { return m_dialog->findChild<T *>(name); }
    QString QuickButtonText() const
    {
        // The caption is a label inside the button, so the button's own text() is not what the
        // user reads.
        return Find<CGifButton>("button_quicklogin")->findChild<QLabel *>("button_text")->text();
    }
    void Click(const char *name);
    // Opens the sign-in under the quick sign-in id the dialog will send.
    QString OpenQuickSignIn(bool completed, bool needBind);
    void VerifyFailureView();
    void Grab(const QString &state) { CWindowHarness::Grab(m_dialog, state); }

    // Declared before the host window and so destroyed after it, which keeps the service there for
    // as long as a window might use it.
    std::unique_ptr<CAccountService> m_service;
    STSampleAccount m_account;
    std::unique_ptr<CUIMemberInfo> m_host;
    // Turns null when the dialog is destroyed, which is how the cases detect that it has closed:
    // it deletes itself, and no case deletes it.
    QPointer<CQuickLoginDialog> m_dialog;
};

void TestQuickLogin::initTestCase_data()
{
    // Rows added here are global: QtTest repeats every test function for each language and
    // multiplies them with the function's own rows, so the five failure rows run five times per
    // language.
    CWindowHarness::AddLanguageRows();
}

void TestQuickLogin::initTestCase()
{
    m_service = CAccountService::StartInBundle();
    // Nearly everything below goes through this pointer. When initTestCase fails, QtTest skips the
    // test functions, so they need no check of their own.
    QVERIFY(m_service);
    Cache().m_strProductID = "7";
    Cache().m_strComputerID = "PC-1";
    Cache().m_strGuestUuid = "guest-1";
    Cache().m_strGuestID = "G42";
    // Added once and shared by all cases, which refer to it by its member id.
    m_account = m_service->Store().AddAccount(
        CAccountSamples::Member(kEmail, CPublicFunction::encryptMd5("secret-1")));
    CWindowHarness::SetTestStyleSheet(kStyleSheet);
    // Made first, as in a host: its queued handling of a sign-in fills the member cache before
    // the dialog's. Its own prompts would block the cases.
    CMemberManager::GetInstance()->EnableUI(false);
}

void TestQuickLogin::init()
{
    // Comes before any window is created, so the windows are built with the texts of the row's
    // language.
    CWindowHarness::SetRowLanguage();
    CParseMemberInfo::RemoveMemberData();
    Cache().m_stMemberInfo = STMemberInfo();
    Cache().m_nMemberState = 0;
    // Several cases expect that no account gets recorded; an entry left by an earlier case would
    // look like one made by the dialog.
    QFile::remove(CPathConfig::GetLastLoginEmailInfo());
    // The member window of a visitor without offers asks for them as it opens.
    QSignalSpy offers(&Handler(), &CMemberHandler::SignalSkuResult);
    m_host.reset(new CUIMemberInfo(nullptr, nullptr));
    QVERIFY(CWindowHarness::ShowAndWait(m_host.get()));
    // The answer may have come while the window was being shown, and wait() reacts only to a
    // further signal, so the count is looked at first.
    QVERIFY(offers.count() || offers.wait(kAnswerWaitMs));
    // Cleared after the offers have arrived, so that the window's own request is not counted. The
    // cases that expect zero or one request depend on this order.
    Service().ClearRequests();
}

void TestQuickLogin::cleanup()
{
    // Also runs after a failed case, which may leave the dialog open. Its deletion is awaited
    // before the host is destroyed, since the host may be its parent.
    if (m_dialog)
        m_dialog->close();
    QTRY_VERIFY(!m_dialog);
    m_host.reset();
    // Stops requests that a case left unanswered through a withheld reply. The short wait lets the
    // stop take effect before the scripted replies are dropped, so neither reaches the next case.
    emit Handler().SignalStopRequest();
    emit Handler().SignalStopLoginOrRegister();
    QTest::qWait(50);
    Service().ClearReplies();
    Service().ClearRequests();
}

CQuickLoginDialog *TestQuickLogin::Open(QWidget *parent)
{
    m_dialog = new CQuickLoginDialog(parent);
    // open() returns at once, unlike exec(), so the case can go on and click. If the window is not
    // exposed the result is null, but m_dialog stays set and cleanup still closes it.
    m_dialog->open();
    if (!QTest::qWaitForWindowExposed(m_dialog))
        return nullptr;
    return m_dialog;
}

// QVERIFY returns without a value, so a helper using it has to be void. A failed check ends this
// helper and marks the case as failed, but the caller runs on.
void TestQuickLogin::Click(const char *name)
{
    auto *button = Find<QPushButton>(name);
    QVERIFY(button);
    QVERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
}

QString TestQuickLogin::OpenQuickSignIn(bool completed, bool needBind)
{
    // The cache hands out the same id until a sign-in has used it, so the dialog later sends the
    // one registered here. Without completion the sign-in stays open and the check answers 404.
    // With needBind the answer holds the e-mail but no token.
    const QString code = Cache().GetRandomIDForQuickLogin();
    m_service->Store().OpenSignIn(code, "quick");
    if (completed)
        m_service->Store().CompleteSignIn(code, m_account.memberId, needBind);
    return code;
}

void TestQuickLogin::VerifyFailureView()
{
    // The title is waited for because the answer comes from the service. Once it has changed, the
    // whole view has, so the rest is checked at once. The cancel button is the one that read
    // "Later" in the offer and now reads "OK".
    QTRY_COMPARE_WITH_TIMEOUT(Find<QLabel>("label_title")->text(),
                              Tr("Failed to find your purchase account."), kAnswerWaitMs);
    QVERIFY(!Find<QPushButton>("button_quicklogin")->isVisible());
    QVERIFY(Find<QPushButton>("button_loginhere")->isVisible());
    QVERIFY(Find<QPushButton>("button_cancel")->isVisible());
    QCOMPARE(Find<QPushButton>("button_cancel")->text(), Tr("OK"));
}

void TestQuickLogin::offerViewAsksQuestion()
{
    QVERIFY(Open(m_host.get()));
    QVERIFY(m_dialog->width() >= 344 && m_dialog->height() >= 232);
    QCOMPARE(m_dialog->layoutDirection(), LanguageManager::GetInstance()->GetLayoutDirection());
    QCOMPARE(Find<QLabel>("label_title")->text(),
             Tr("Wanna quickly login with your purchase account?"));
    QCOMPARE(QuickButtonText(), Tr("Quickly Login"));
    QVERIFY(Find<QPushButton>("button_quicklogin")->isEnabled());
    QVERIFY(!Find<QPushButton>("button_loginhere")->isVisible());
    QCOMPARE(Find<QPushButton>("button_cancel")->text(), Tr("Later"));
    Grab("offer");

    // Later closes and asks the service nothing.
    Click("button_cancel");
    QTRY_VERIFY(!m_dialog);
    // Covers the opening as well as the click: showing the offer must not contact the service
    // either.
    QCOMPARE(Service().RequestCount(), 0);
}

void TestQuickLogin::tokenAnswerSignsInClosesAndRecordsTheAccount()
{
    const QString code = OpenQuickSignIn(true, false);
    QVERIFY(Open(m_host.get()));
    // Created before the click so that no result is missed. The waiting view can be checked right
    // after the click, because the answer needs the event loop to arrive.
    QSignalSpy results(&Handler(), &CMemberHandler::SignalLoginResult);
    Click("button_quicklogin");
    // Waiting: no way out but the answer.
    QVERIFY(!Find<QPushButton>("button_quicklogin")->isEnabled());
    QVERIFY(!Find<QPushButton>("button_cancel")->isVisible());
    QCOMPARE(QuickButtonText(), Tr("Loading"));
    Grab("waiting");

    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog, kAnswerWaitMs);
    QCOMPARE(Service().LastBodyOf(kCheckPath).value("software_login_code").toString(), code);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.at(0).at(0).toInt(), 200);
    // The store knows the tokens it issued, so finding an account proves that the dialog passed on
    // the token from the check and not some other value.
    QVERIFY(m_service->Store().AccountForToken(
        Service().LastBodyOf("/login").value("token").toString()));
    QCOMPARE(LastAccount(), kEmail);
    // The id served its one purchase: the next quick sign-in gets a new one.
    QVERIFY(Cache().GetRandomIDForQuickLogin() != code);
}

void TestQuickLogin::emailOnlyAnswerHandsTheAddressToTheSignInDialog()
{
    OpenQuickSignIn(true, true);
    QVERIFY(Open(m_host.get()));
    QSignalSpy handOver(CWidgetSupport::Instance(), &CWidgetSupport::signalShowLoginWindow);
    Click("button_quicklogin");
    // The hand-over follows the service's answer, not the click, so it is waited for. The dialog
    // must then go by itself, without a sign-in request and without recording an account, since
    // nobody has signed in yet.
    QVERIFY(handOver.wait(kAnswerWaitMs));
    QCOMPARE(handOver.at(0).at(0).toString(), kEmail);
    QTRY_VERIFY(!m_dialog);
    QCOMPARE(Service().RequestsTo("/login"), 0);
    QCOMPARE(LastAccount(), QString());
}

void TestQuickLogin::failedAnswersShowTheFailureView_data()
{
    // The answers travel as int, and each row casts them, because a value streamed into a row must
    // have exactly the column's type.
    QTest::addColumn<int>("answer");
    QTest::newRow("nothing completed, 404") << int(NothingCompleted);
    QTest::newRow("refused, 403") << int(Refused403);
    QTest::newRow("200 without token and e-mail") << int(SuccessWithoutAccount);
    QTest::newRow("token refused at sign-in") << int(TokenRefusedAtSignIn);
    QTest::newRow("sign-in already running") << int(SignInAlreadyRunning);
}

void TestQuickLogin::failedAnswersShowTheFailureView()
{
    QFETCH(int, answer);
    // In every row but the first the store could answer with a valid account, so what makes those
    // rows fail is the scripted reply or the running sign-in, not a missing account.
    OpenQuickSignIn(answer != NothingCompleted, false);
    if (answer == Refused403)
        Service().QueueReply(kCheckPath, STScriptedReply::Json(403, "forbidden"));
    if (answer == SuccessWithoutAccount)
        Service().QueueReply(
            kCheckPath,
            STScriptedReply::Json(200, "success", QJsonObject {{"token", ""}, {"email", ""}}));
    if (answer == TokenRefusedAtSignIn)
        Service().QueueReply("/login", STScriptedReply::Json(401, "token expired"));
    if (answer == SignInAlreadyRunning) {
        // Withholding the reply keeps the host's sign-in running for the whole case. The dialog's
        // check then succeeds, but the handler turns its token away.
        Service().SetReply("/login", STScriptedReply::Withheld());
        QVERIFY(Handler().LogInByToken("host-token"));
    }
    QVERIFY(Open(m_host.get()));
    QSignalSpy results(&Handler(), &CMemberHandler::SignalLoginResult);
    Click("button_quicklogin");
    VerifyFailureView();
    Grab("failure");
    // One request means that the dialog does not repeat a failed check by itself.
    QCOMPARE(Service().RequestsTo(kCheckPath), 1);
    // A login result appears only where the service answered /login, here with 401. In the other
    // rows no sign-in was sent or its reply is withheld, so the dialog has to notice the failure
    // without that signal.
    QCOMPARE(results.size(), answer == TokenRefusedAtSignIn ? 1 : 0);
    QCOMPARE(LastAccount(), QString());

    Click("button_cancel");
    QTRY_VERIFY(!m_dialog);
}

// The sign-in dialogs poll the same interface, and the host may sign in meanwhile: neither
// answer is the dialog's.
void TestQuickLogin::foreignAnswersAndSignInsAreIgnored()
{
    OpenQuickSignIn(true, false);
    // Keeps the dialog waiting for the rest of the case. The queued reply serves one request, so
    // the later check of the other dialog gets the store's real answer.
    Service().QueueReply(kCheckPath, STScriptedReply::Withheld());
    QVERIFY(Open(m_host.get()));
    Click("button_quicklogin");
    // Makes sure the dialog's own request has taken the withheld reply. Sent too early, the
    // foreign check could take it instead and never be answered.
    QVERIFY(Service().WaitForRequests(1));

    // A completed sign-in of another dialog: its answer carries a token.
    const QString otherCode = "code-of-another-dialog";
    m_service->Store().OpenSignIn(otherCode, "google");
    m_service->Store().CompleteSignIn(otherCode, m_account.memberId, false);
    QSignalSpy checks(&Handler(), &CMemberHandler::SignalCheckAccountResult);
    // The first argument names the asker. The result signal is shared by all askers, so the dialog
    // sees this answer too and must tell by the name that it is not its own.
    Handler().CheckAccountForGuest("poll-of-another-dialog", otherCode);
    QVERIFY(checks.wait(kAnswerWaitMs));
    QCOMPARE(checks.at(0).at(0).value<CommonResponseData>().code, 200);
    QVERIFY(!checks.at(0).at(2).toString().isEmpty());
    QSignalSpy results(&Handler(), &CMemberHandler::SignalLoginResult);
    QVERIFY(Handler().LogInByToken(m_service->Store().IssueToken(m_account.memberId)));
    QVERIFY(results.wait(kAnswerWaitMs));
    // Time for a wrong reaction to show: the checks below expect that nothing changed, and without
    // the wait they could pass too early.
    QTest::qWait(100);

    QVERIFY(m_dialog);
    QVERIFY(!Find<QPushButton>("button_quicklogin")->isEnabled());
    QVERIFY(!Find<QPushButton>("button_cancel")->isVisible());
    // The one request is the host's own sign-in above. A second would mean that the dialog had
    // used the foreign token.
    QCOMPARE(Service().RequestsTo("/login"), 1);
    QCOMPARE(LastAccount(), QString());
}

void TestQuickLogin::loginHereClosesBeforeItAsksForTheSignInDialog()
{
    QVERIFY(Open(m_host.get()));
    // No sign-in was opened for this id, so the check fails and brings up the view that holds the
    // button under test.
    Click("button_quicklogin");
    VerifyFailureView();
    // Starts as true so that the case also fails when the receiver is not called. The receiver
    // runs inside the emission and therefore records the visibility at that very moment, not after
    // the click has returned.
    bool visibleAtRequest = true;
    connect(m_dialog, &CQuickLoginDialog::SignalLoginHereBtnClicked, this,
            [this, &visibleAtRequest] { visibleAtRequest = m_dialog && m_dialog->isVisible(); });
    QSignalSpy requests(m_dialog.data(), &CQuickLoginDialog::SignalLoginHereBtnClicked);
    Click("button_loginhere");
    QCOMPARE(requests.size(), 1);
    QVERIFY(!visibleAtRequest);
    QTRY_VERIFY(!m_dialog);
}

void TestQuickLogin::maskDimsTheParentOnly_data()
{
    QTest::addColumn<bool>("withParent");
    QTest::addColumn<bool>("parentDiesFirst");
    QTest::newRow("parent") << true << false;
    QTest::newRow("no parent") << false << false;
    QTest::newRow("parent deleted while shown") << true << true;
}

void TestQuickLogin::maskDimsTheParentOnly()
{
    QFETCH(bool, withParent);
    QFETCH(bool, parentDiesFirst);
    // Searches all widgets of the application and not just the host's children, so a mask left
    // behind anywhere is counted, with or without a parent.
    const auto masks = [] {
        int count = 0;
        for (QWidget *widget : QApplication::allWidgets())
            count += widget->objectName() == QLatin1String("label_gray");
        return count;
    };
    QVERIFY(Open(withParent ? m_host.get() : nullptr));
    QCOMPARE(masks(), withParent ? 1 : 0);
    if (withParent) {
        auto *mask = m_host->findChild<QLabel *>("label_gray");
        QVERIFY(mask && mask->isVisible());
        // The position is relative to the host, so (0, 0) with the host's size means that the mask
        // covers it completely.
        QCOMPARE(mask->geometry(), QRect(QPoint(0, 0), m_host->size()));
        Grab("offer over its mask");
        CWindowHarness::Grab(m_host.get(), "parent dimmed");
    }
    // Deleting the host takes the dialog with it, so nothing is left to click. In the other rows
    // the dialog closes normally, and where there is a host it lives on: the mask must then
    // disappear with the dialog, not with its parent.
    if (parentDiesFirst)
        m_host.reset();
    else
        Click("button_cancel");
    QTRY_VERIFY(!m_dialog);
    QCOMPARE(masks(), 0);
}

void TestQuickLogin::factoryBuildsTheVariantOfEachCall()
{
    const QString message = Tr("Login has expired. Please login again.");
    // This static flag selects the variant at the time of the call and is shared by the whole
    // process. It is set back to true before the first check, because a failing check returns at
    // once and would leave the wrong variant to later cases.
    CCacheMemberData::s_isOverseas = true;
    const QPointer<CBaseLoginAndReg> overseas = CreateLoginAndReg(message, m_host.get(), true);
    CCacheMemberData::s_isOverseas = false;
    const QPointer<CBaseLoginAndReg> domestic = CreateLoginAndReg(QString(), m_host.get(), true);
    const QPointer<CBaseLoginAndReg> second = CreateLoginAndReg(QString(), nullptr, false);
    CCacheMemberData::s_isOverseas = true;

    QVERIFY(qobject_cast<CUILoginAndReg *>(overseas));
    QVERIFY(qobject_cast<CInternalLoginAndReg *>(domestic));
    QVERIFY(qobject_cast<CInternalLoginAndReg *>(second));
    QCOMPARE(overseas->parentWidget(), m_host.get());
    QVERIFY(!second->parentWidget());
    // The factory opens nothing; the caller does.
    QVERIFY(!overseas->isVisible() && !domestic->isVisible() && !second->isVisible());
    // Only this window is shown; the other two are closed below without having been visible and
    // must still delete themselves.
    QVERIFY(CWindowHarness::ShowAndWait(overseas));
    QCOMPARE(overseas->findChild<QLabel *>("label_message")->text(), message);

    // Independent: each deletes itself on its own close.
    domestic->close();
    QTRY_VERIFY(!domestic);
    // Both others must outlive the first one's close, including the one that shares its parent.
    QVERIFY(overseas && second);
    overseas->close();
    second->close();
    QTRY_VERIFY(!overseas && !second);
}

KX_WINDOW_TEST_MAIN(TestQuickLogin)
#include "tst_quicklogin.moc"
