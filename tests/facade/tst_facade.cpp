// The facade in the test's own process, as a host window's child: its dialogs, results,
// refreshes, prompts and purchase pages against the local account service. The cases that need
// a fresh process run the host program beside this test (tst_facadehost).

#include "CWindowHarness.h"
#include "SignInTestTools.h"

#include "CAccountSamples.h"
#include "CAccountService.h"
#include "CCacheMemberData.h"
#include "CCredentialStore.h"
#include "CFacadeJournal.h"
#include "CHostResolver.h"
#include "CInternalLoginAndReg.h"
#include "CMemberHandler.h"
#include "CMemberKeys.h"
#include "CMemberManager.h"
#include "CParseMemberInfo.h"
#include "CPathConfig.h"
#include "CPromptWatcher.h"
#include "CPublicFunction.h"
#include "CUILoginAndReg.h"
#include "CUIMemberInfo.h"
#include "CUrlOpener.h"
#include "CreateLoginAndReg.h"
#include "LanguageManager.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include <functional>
#include <memory>

using namespace SignInTestTools;

namespace {

// The account that initTestCase puts into the service's store. The sign-up case types a different
// address, because this one is already taken there.
const QString kEmail = "ann@kxmember.test";
const QString kPassword = "secret-1";
// Given to InitData, then expected back as pid in the purchase address and in the uninstall
// record.
const QString kProductId = "7";
// An upper bound, not a delay: the waits that use it end as soon as their condition holds.
constexpr int kAnswerWaitMs = 20000;

// English source texts. The cases pass them through Tr() before comparing them with a dialog's
// message line.
const QString kExpired = "Login has expired. Please login again.";
const QString kPasswordChanged = "Your password has been changed. Please login again.";
const QString kBusy = "Your account has been logged in on another PC. If you do not request the "
                      "login, please change your password.";

// The follow-up of every sign-in.
const QStringList kFollowUp = {"/record-time", "/info", "/my-coupon-count", "/unsubscribe-reason"};

// Who calls SetCurrentLanguage again.
enum ENCaller
{
    // Kept in the data table as int, so the test function compares the fetched int with these.
    // WithToken goes through SignIn(), WithoutToken through UnconfirmedWithoutToken(3), and
    // Visitor prepares nothing.
    Visitor,
    WithToken,
    WithoutToken
};

// True when the call returned without running an event loop: a zero timer queued before it has
// not fired. A call that opens a modal dialog or waits for an answer runs one.
bool ReturnsWithoutWaiting(const std::function<void()> &call)
{
    bool fired = false;
    // The timer's receiver. It is destroyed on return, which cancels a timer that has not fired
    // yet; without it the lambda would later write to a `fired` that no longer exists.
    QObject context;
    QTimer::singleShot(0, &context, [&fired] { fired = true; });
    call();
    return !fired;
}

QString Decrypted(const QString &cipher)
{
    // The key is the one the facade encrypts with, so this reads back both uc_signal and the
    // uc_data nested inside it, which is encrypted a second time.
    return CPublicFunction::Decrypt(cipher,
                                    QString::fromUtf8(*CMemberKeys::Value(ENMemberKey::CipherKey)));
}

} // namespace

// Runs the cases against one facade, made in initTestCase and shared by them all, so each case
// relies on init() and cleanup() to return it to a signed-out visitor with empty records. Qt Test
// calls the slots in the order of their declaration and wraps each data row in init() and
// cleanup(). A case typically signs in, queues a scripted reply, triggers the facade, then
// compares the journal, the watcher's prompts and the requests the service recorded. The order
// matters at the end: the last case destroys the shared facade.
class TestFacade : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void laterLanguageCallsRefresh_data();
    void laterLanguageCallsRefresh();
    void factoryFollowsTheOverseasFlagPerCall();
    void showLoginDialogSignsInByTyping();
    void signUpFirstAnnouncesOnlyTheCreation();
    void couponCountIsForTheHostOnlyWithoutMemberWindow();
    void dialogsRefuseWhileOpenOrWithUiOff();
    void gettersReadTheCache();
    void analyticsLabel_data();
    void analyticsLabel();
    void licenseUrlCarriesTheMember_data();
    void licenseUrlCarriesTheMember();
    void licenseUrlInviteCodeGoesOnce();
    void licenseUrlOpensOnlyHttps_data();
    void licenseUrlOpensOnlyHttps();
    void refreshAsyncAndSync();
    void refreshOfASignedOutMemberSendsNothing();
    void signOutRemovesFilesAndSecret();
    void expiredTokenClosesTheMemberWindowThenPrompts();
    void signedInElsewhereOrPasswordChangedPromptsLater_data();
    void signedInElsewhereOrPasswordChangedPromptsLater();
    void twoBusyCodesGiveOnePrompt();
    void signInRefusals_data();
    void signInRefusals();
    void offersResultAnnouncesItsChange_data();
    void offersResultAnnouncesItsChange();
    void syncRefreshWithoutTokenSignsIn_data();
    void syncRefreshWithoutTokenSignsIn();
    void periodicRefreshKeepsItsInterval();
    void cancellationIsForwarded();
    void guestReportFinishesWhateverTheCode();
    void promptScreenshots_data();
    void promptScreenshots();
    // Last: the facade dies in it.
    void syncRefreshEndsWhenTheFacadeDies();

private:
    CLocalAccountService &Service() { return m_service->Service(); }
    QStringList Paths() const;
    // Counts since the last ClearRequests(), so an expected number is relative to init() or to the
    // end of SignIn().
    int RequestsTo(const QString &path) const;
    // Signs in through the handler, as a dialog would, and waits for the facade's follow-up.
    bool SignIn();
    // Signed in, then the token gone from the cache, as after a sign-in that kept none.
    bool UnconfirmedWithoutToken(int state);

    std::unique_ptr<CAccountService> m_service;
    // Owned by hand. The last case deletes it early and sets it to null, which turns the delete in
    // cleanupTestCase into a no-op.
    QWidget *m_host = nullptr;
    // A child of m_host, so it dies with that window and is not deleted here. Null after the last
    // case, which cleanup() checks for.
    CMemberManager *m_member = nullptr;
    CPromptWatcher *m_watcher = nullptr;
    // Filled by the browser function set in initTestCase: an address listed here is one the facade
    // asked to open.
    QList<QUrl> m_opened;
    // Parented to the test object rather than to the facade, so it does not go when the facade
    // goes.
    CFacadeJournal *m_journal = nullptr;
};

void TestFacade::initTestCase()
{
    m_service = CAccountService::StartInBundle();
    QVERIFY(m_service);
    // The store is given the MD5 form of the password, while the cases type or pass the plain one.
    m_service->Store().AddAccount(
        CAccountSamples::Member(kEmail, CPublicFunction::encryptMd5(kPassword)));
    // Answers true for every host name, so the results do not depend on the name lookup of the
    // machine running the test.
    CHostResolver::SetResolver([](const QString &) { return true; });
    // Takes the place of the real browser: the address is recorded and success is reported, so no
    // page opens during the run.
    CUrlOpener::SetBrowser([this](const QUrl &url) {
        m_opened << url;
        return true;
    });
    CWindowHarness::SetLanguage("English");

    m_host = new QWidget;
    m_host->setObjectName("host_main_window");
    m_host->resize(900, 640);
    QVERIFY(CWindowHarness::ShowAndWait(m_host));
    m_member = CMemberManager::GetInstance(m_host);
    QCOMPARE(m_member->parent(), m_host);
    m_watcher = new CPromptWatcher(this);
    // Must exist before InitData and SetCurrentLanguage, or the start-up signals would be missed
    // and the wait for the first "state" event below would time out.
    m_journal = new CFacadeJournal(m_member, this);

    m_member->InitData(kProductId, "kxbrand", "Studio", true);
    // The first language call after InitData runs the start-up steps. Later calls only refresh,
    // which laterLanguageCallsRefresh checks.
    m_member->SetCurrentLanguage("English");
    // Start-up has to finish here; a late request or state signal would otherwise be counted in
    // the first case.
    QTRY_COMPARE_WITH_TIMEOUT(RequestsTo("/sku-list"), 1, kAnswerWaitMs);
    // The delayed state signal of a visitor's start-up.
    QTRY_COMPARE_WITH_TIMEOUT(m_journal->Of("state").size(), 1, 5000);
}

void TestFacade::init()
{
    // The flag and the UI switch are reset before each row as well, because a failed check returns
    // from a case at once and skips whatever it would have put back.
    CCacheMemberData::s_isOverseas = true;
    m_member->EnableUI(true);
    // With the default Escape action an unexpected dialog closes by itself instead of blocking the
    // run in its modal loop.
    m_watcher->SetAction({});
    m_watcher->Clear();
    m_opened.clear();
    Service().ClearRequests();
    m_journal->Clear();
}

void TestFacade::cleanup()
{
    // Nothing of one case may answer into the next.
    emit Handler().SignalStopRequest();
    emit Handler().SignalStopLoginOrRegister();
    QTest::qWait(50);
    // The pointer is null after the last case. In the others a member still signed in is signed
    // out, so that the next case starts from state 0.
    if (m_member && m_member->IsLogin()) {
        Handler().LogOut(false);
        QTRY_COMPARE_WITH_TIMEOUT(m_member->GetMemberState(), 0, 5000);
    }
    // Delayed signals and timers of this case get time to fire now. Their events are then dropped
    // by the next init(), rather than turning up in the next case's journal.
    QTest::qWait(600);
    // A queued reply may be left unused: the visitor row of laterLanguageCallsRefresh queues a 500
    // for /login but sends no such request. Left in place, it would make the next case's sign-in
    // fail.
    Service().ClearReplies();
    Service().ClearRequests();
}

void TestFacade::cleanupTestCase()
{
    delete m_host;
}

QStringList TestFacade::Paths() const
{
    // In the order of arrival, with repeated paths kept, so a comparison also notices a request
    // sent twice.
    QStringList paths;
    for (const STRecordedRequest &request : m_service->Service().Requests())
        paths << request.path;
    return paths;
}

int TestFacade::RequestsTo(const QString &path) const
{
    return m_service->Service().RequestsTo(path);
}

bool TestFacade::SignIn()
{
    // False here means the sign-in was not even started, so there is no follow-up to wait for.
    if (!Handler().LogIn(kEmail, kPassword, QString(), QString()))
        return false;
    // The counts must be exactly 1, which needs a request record that was empty before the call.
    // If one of these paths had been requested earlier, its count would go to 2 and the wait would
    // run to its limit and return false.
    const bool followedUp = QTest::qWaitFor(
        [this] {
            return m_member->GetMemberState() == 1 && RequestsTo("/permissions") == 1
                && RequestsTo("/my-coupon-count") == 1 && RequestsTo("/unsubscribe-reason") == 1;
        },
        kAnswerWaitMs);
    // A short pause for the rest of the follow-up. The records are then emptied, so the caller
    // counts requests and events from zero after the sign-in.
    QTest::qWait(100);
    Service().ClearRequests();
    m_journal->Clear();
    return followedUp;
}

void TestFacade::laterLanguageCallsRefresh_data()
{
    // The paths are those that must be requested at least once; the exact counts that tell the
    // three callers apart are checked in the test itself.
    QTest::addColumn<int>("member");
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("visitor") << int(Visitor) << QStringList {"/sku-list"};
    QTest::newRow("token") << int(WithToken) << QStringList {"/info", "/unsubscribe-reason"};
    QTest::newRow("no token") << int(WithoutToken) << QStringList {"/login"};
}

void TestFacade::laterLanguageCallsRefresh()
{
    QFETCH(int, member);
    QFETCH(QStringList, paths);
    if (member == WithToken)
        QVERIFY(SignIn());
    if (member == WithoutToken)
        QVERIFY(UnconfirmedWithoutToken(3));
    // Makes the automatic sign-in of the "no token" row fail, so its state stays at 3 and no state
    // signal is due. The other two rows do not use the reply.
    Service().QueueReply("/login", STScriptedReply::Json(500, "failed"));
    m_member->SetCurrentLanguage("English");
    // A fixed wait instead of a condition, because the checks below also cover requests that must
    // not be sent.
    QTest::qWait(800);
    for (const QString &path : qAsConst(paths))
        QVERIFY2(RequestsTo(path) >= 1, qPrintable(path));
    // The start-up steps ran once, with the first call.
    QCOMPARE(RequestsTo("/check-login"), 0);
    // The offers are fetched again for a visitor only; a member gets the benefits refreshed or a
    // sign-in instead.
    QCOMPARE(RequestsTo("/sku-list"), member == Visitor ? 1 : 0);
    QCOMPARE(RequestsTo("/login"), member == WithoutToken ? 1 : 0);
    QVERIFY(m_journal->Of("state").isEmpty());
}

void TestFacade::factoryFollowsTheOverseasFlagPerCall()
{
    // The caller owns the dialog even when it has a parent. Deleting it through the unique_ptr
    // first is fine, as a QObject removes itself from its parent.
    std::unique_ptr<CBaseLoginAndReg> overseas(CreateLoginAndReg("one", m_host, true));
    std::unique_ptr<CBaseLoginAndReg> second(CreateLoginAndReg(QString(), nullptr, false));
    QVERIFY(qobject_cast<CUILoginAndReg *>(overseas.get()));
    QVERIFY(qobject_cast<CUILoginAndReg *>(second.get()));
    // Each call makes a dialog of its own; the factory does not hand out a shared one.
    QVERIFY(overseas != second);
    QCOMPARE(overseas->parentWidget(), m_host);
    QCOMPARE(overseas->findChild<QLabel *>("label_message")->text(), QString("one"));

    // Switched while the overseas dialogs still exist, which shows that the flag is read at each
    // call. init() sets it back for the next case.
    CCacheMemberData::s_isOverseas = false;
    std::unique_ptr<CBaseLoginAndReg> domestic(CreateLoginAndReg(QString(), m_host, true));
    QVERIFY(qobject_cast<CInternalLoginAndReg *>(domestic.get()));
    // Nothing is opened by the factory.
    QVERIFY(!domestic->isVisible());
}

void TestFacade::showLoginDialogSignsInByTyping()
{
    bool secondReturnedAtOnce = false;
    // Runs inside the modal loop of the first ShowLoginDialog. If the second call opened a dialog,
    // that dialog's loop would fire the zero timer of ReturnsWithoutWaiting and the result would
    // be false.
    m_watcher->SetAction([this, &secondReturnedAtOnce](QDialog *dialog) {
        // The modal dialog of the first call is open: a second call must not open another.
        secondReturnedAtOnce
            = ReturnsWithoutWaiting([this] { m_member->ShowLoginDialog(m_host, true); });
        QCOMPARE(dialog->parentWidget(), m_host);
        // The button exists but must be hidden in this dialog, so both its presence and its
        // visibility are checked.
        auto *close = dialog->findChild<QPushButton *>("btn_close");
        QVERIFY(close && !close->isVisible());
        // A failing QVERIFY in a lambda returns from the lambda alone: the case is marked as
        // failed but carries on after ShowLoginDialog.
        QVERIFY(CPromptWatcher::TypeAndLogIn(dialog, kEmail, kPassword));
    });
    m_member->ShowLoginDialog(m_host, true);
    // The call returns when the dialog has closed on the signed-in answer.
    QVERIFY(secondReturnedAtOnce);
    QCOMPARE(m_watcher->Prompts().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(m_journal->Names().contains("login"), kAnswerWaitMs);
    QCOMPARE(m_member->GetMemberState(), 1);
    QVERIFY(m_member->IsLogin());
    QCOMPARE(m_member->GetEmail(), kEmail);
    // The state moved before the host hears of the sign-in.
    QCOMPARE(m_journal->Names().mid(0, 2), QStringList({"state", "login"}));
    QCOMPARE(m_journal->Events().at(0).state, 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_journal->Of("coupons").size(), 1, kAnswerWaitMs);
    const QVariantList coupons = m_journal->Of("coupons").at(0).arguments;
    // The coupons signal carries the count first and the address of the coupons page second.
    QCOMPARE(coupons.at(1).toString(), Handler().GetUrl(PageCoupons));
    QTRY_VERIFY_WITH_TIMEOUT(m_journal->Names().contains("refresh"), kAnswerWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(RequestsTo("/unsubscribe-reason"), 1, kAnswerWaitMs);
    // Sent in the follow-up's order, but they may arrive in any.
    QStringList followUp = Paths();
    // The sign-in itself, the permissions and the photo are not part of kFollowUp. What is left is
    // compared as a whole sorted list, so an extra, missing or repeated request fails the case.
    followUp.removeAll("/login");
    followUp.removeAll("/permissions");
    followUp.removeAll(CAccountSamples::PhotoPath());
    followUp.sort();
    QStringList expected = kFollowUp;
    expected.sort();
    QCOMPARE(followUp, expected);
    QCOMPARE(m_journal->Of("refresh").at(0).arguments.at(0).toBool(), true);
    QCOMPARE(m_journal->Of("error").size(), 0);
}

void TestFacade::signUpFirstAnnouncesOnlyTheCreation()
{
    // Visible() is needed because the dialog holds several pages, and fields of the same name may
    // exist on one that is not shown.
    m_watcher->SetAction([](QDialog *dialog) {
        // The sign-up page is the one shown.
        auto *visibleEmail = CPromptWatcher::Visible<QLineEdit>(dialog, "edit_email");
        auto *visiblePassword = CPromptWatcher::Visible<QLineEdit>(dialog, "edit_psw");
        auto *create = CPromptWatcher::Visible<QPushButton>(dialog, "button_Create");
        QVERIFY(visibleEmail && visiblePassword && create && create->isVisible());
        QTest::keyClicks(visibleEmail, "new-facade@kxmember.test");
        QTest::keyClicks(visiblePassword, kPassword);
        QTest::mouseClick(create, Qt::LeftButton);
    });
    // False opens the dialog on its sign-up page, true on the sign-in page.
    m_member->ShowLoginDialog(m_host, false);
    QTRY_VERIFY_WITH_TIMEOUT(m_journal->Names().contains("created"), kAnswerWaitMs);
    QCOMPARE(m_member->GetMemberState(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(RequestsTo("/unsubscribe-reason"), 1, kAnswerWaitMs);
    // A new account gets the same follow-up as a sign-in, although the host hears "created" and no
    // "login".
    QCOMPARE(RequestsTo("/record-time"), 1);
    QCOMPARE(RequestsTo("/my-coupon-count"), 1);
    QVERIFY(!m_journal->Names().contains("login"));
    QCOMPARE(m_journal->Names().first(), QString("state"));
}

void TestFacade::couponCountIsForTheHostOnlyWithoutMemberWindow()
{
    QVERIFY(SignIn());
    m_journal->Clear();
    {
        // Lives only to the end of this block, so the second half of the case runs without a
        // member window.
        CUIMemberInfo window(m_host, nullptr);
        window.show();
        // The handler's result signal is emitted directly, so the case needs no request and
        // controls both the code and the count.
        emit Handler().SignalGetCouponCountResult(200, 3);
        QTest::qWait(100);
        QCOMPARE(m_journal->Of("coupons").size(), 0);
    }
    // A failed count must not reach the host. It is sent before the good one, so forwarding it
    // would give two events instead of the single one expected.
    emit Handler().SignalGetCouponCountResult(500, 3);
    emit Handler().SignalGetCouponCountResult(200, 3);
    QTRY_COMPARE(m_journal->Of("coupons").size(), 1);
    QCOMPARE(m_journal->Of("coupons").at(0).arguments,
             QVariantList({3, Handler().GetUrl(PageCoupons)}));
}

void TestFacade::dialogsRefuseWhileOpenOrWithUiOff()
{
    m_member->EnableUI(false);
    QElapsedTimer clock;
    clock.start();
    m_member->ShowLoginDialog(m_host, true);
    m_member->OpenMemberWindow("off", m_host);
    // The watcher finds dialogs by polling, so it needs a moment before an empty list means that
    // none was opened.
    QTest::qWait(100);
    QVERIFY(m_watcher->Prompts().isEmpty());
    m_member->EnableUI(true);

    // The prompt and OpenMemberWindow share one guard; the dialog of ShowLoginDialog has its own.
    int promptsInside = -1;
    // With the first prompt open, the list holds 1. OpenMemberWindow is refused and promptsInside
    // stays 1. ShowLoginDialog then opens a nested dialog, for which this action runs again with a
    // list of 2, skips the branch and presses Escape. Control returns here and the first prompt is
    // closed in turn.
    m_watcher->SetAction([this, &promptsInside](QDialog *dialog) {
        if (m_watcher->Prompts().size() == 1) {
            m_member->OpenMemberWindow("second", m_host);
            promptsInside = m_watcher->Prompts().size();
            m_member->ShowLoginDialog(m_host, true);
        }
        CPromptWatcher::PressEscape(dialog);
    });
    m_member->OpenMemberWindow("Please sign in.", m_host);
    QCOMPARE(promptsInside, 1);
    QTRY_COMPARE(m_watcher->Prompts().size(), 2);
    QCOMPARE(m_watcher->Prompts().at(0).message, QString("Please sign in."));
    // The dialog of ShowLoginDialog carries no message, which tells it apart from a prompt that
    // slipped past the guard with the text "second".
    QCOMPARE(m_watcher->Prompts().at(1).message, QString());
    QCOMPARE(m_watcher->Prompts().at(0).className, QString("CUILoginAndReg"));
}

void TestFacade::gettersReadTheCache()
{
    QCOMPARE(m_member->GetPCUUID(), Cache().m_strComputerID);
    QVERIFY(!m_member->GetPCUUID().isEmpty());
    QVERIFY(!m_member->IsLogin());
    QCOMPARE(m_member->GetEmail(), QString());
    QCOMPARE(m_member->property("initialized").toBool(), true);

    // The setters are checked through the cache as well as the getter, since other code reads the
    // values from there.
    m_member->SetPZBrand(true);
    QVERIFY(m_member->GetPZBrand() && Cache().m_bPZBrand);
    m_member->SetPZBrand(false);
    m_member->SetCheckLoginTimeoutS(30);
    m_member->SetRequestLoginMS(2500);
    QCOMPARE(Cache().GetCheckLoginTimeoutS(), 30);
    QCOMPARE(Cache().GetRequestLoginMS(), 2500);
    // The cache outlives the case, so 600 s and 10000 ms are put in place of the short test values
    // before the next one runs.
    m_member->SetCheckLoginTimeoutS(600);
    m_member->SetRequestLoginMS(10000);
    m_member->DisableThirdPartyLoginType({ThirdLoginApple});
    QVector<ENThirdLoginType> disabled;
    Cache().GetDisabledThirdPartyLoginType(disabled);
    QCOMPARE(disabled, QVector<ENThirdLoginType>({ThirdLoginApple}));
    m_member->DisableThirdPartyLoginType({});
}

void TestFacade::analyticsLabel_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("productVip");
    QTest::addColumn<QString>("label");
    // "purchased" needs both state 1 and a bought product. The same purchase in state 2 or 3
    // counts as not logged in, because that sign-in is not confirmed.
    QTest::newRow("signed in, bought") << 1 << true << "purchased";
    QTest::newRow("signed in") << 1 << false << "logged_in";
    QTest::newRow("offline, bought") << 2 << true << "non-logged_in";
    QTest::newRow("unconfirmed, bought") << 3 << true << "non-logged_in";
    QTest::newRow("signed out") << 0 << false << "non-logged_in";
}

void TestFacade::analyticsLabel()
{
    QFETCH(int, state);
    QFETCH(bool, productVip);
    QFETCH(QString, label);
    // Written straight into the cache: no sign-in takes place and the facade sends no signal.
    Cache().m_nMemberState = state;
    Cache().m_stMemberInfo.is_product_vip = productVip;
    // True in every row, so the "signed in" row also shows that membership without the product is
    // not reported as a purchase.
    Cache().m_stMemberInfo.is_member_vip = true;
    QCOMPARE(m_member->GetMemberCurStateForGA(), label);
    // Back to a visitor, or cleanup() could find a member signed in who has no session with the
    // service.
    Cache().m_nMemberState = 0;
    Cache().m_stMemberInfo = STMemberInfo();
}

void TestFacade::licenseUrlCarriesTheMember_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("data");
    QTest::newRow("visitor") << false << QString();
    QTest::newRow("visitor with data") << false << R"({"permissions_id":4})";
    QTest::newRow("member") << true << QString();
}

void TestFacade::licenseUrlCarriesTheMember()
{
    QFETCH(bool, signedIn);
    QFETCH(QString, data);
    if (signedIn)
        QVERIFY(SignIn());
    const QString base = "https://shop.kxmember.test/buy?item=12";
    m_member->OpenLicenseUrl(base, data);
    QCOMPARE(m_opened.size(), 1);
    // Fully decoded, so that the parameters can be compared as plain text.
    const QString opened = m_opened.at(0).toString(QUrl::FullyDecoded);
    // The base already has a query, so the parameters are joined with & and their order is part of
    // the check. For a visitor the address begins with the base, then
    // &pid=7&custom=...&language=EN&pc_ident=... and finally &uc_signal=.
    QString expected = QString("%1&pid=%2&custom=%3&language=EN")
                           .arg(base, kProductId, CPublicFunction::GetDomainInfo());
    // The identifier for quick sign-in is added for a visitor only; a member is recognised by the
    // token inside uc_signal.
    if (!signedIn)
        expected += "&pc_ident=" + Cache().GetRandomIDForQuickLogin();
    QVERIFY2(opened.startsWith(expected + "&uc_signal="), qPrintable(opened));
    // uc_signal comes last, so everything after its name is the cipher text, which decrypts to a
    // JSON object.
    const QString signal = opened.mid(expected.size() + QString("&uc_signal=").size());
    const QJsonObject map = QJsonDocument::fromJson(Decrypted(signal).toUtf8()).object();
    QCOMPARE(map.value("email").toString(), signedIn ? kEmail : QString());
    QCOMPARE(map.value("token").toString(), Cache().m_stMemberInfo.token);
    // Comparing with the cache alone would also pass if both tokens were empty. This ties the
    // token's presence to the sign-in.
    QCOMPARE(map.value("token").toString().isEmpty(), !signedIn);
    // Without data the key is left out entirely, not sent with an empty value.
    QCOMPARE(map.contains("uc_data"), !data.isEmpty());
    if (!data.isEmpty())
        QCOMPARE(Decrypted(map.value("uc_data").toString()), data);
}

void TestFacade::licenseUrlInviteCodeGoesOnce()
{
    const QString base = "https://shop.kxmember.test/buy?item=12";
    // The first OpenLicenseUrl takes the code from the cache and uses it up, so the second address
    // is built without one.
    Cache().SetInvicodeMap("INV-9", MissionPurchase);
    m_member->OpenLicenseUrl(base, QString());
    m_member->OpenLicenseUrl(base, QString());
    QCOMPARE(m_opened.size(), 2);
    const QString first = m_opened.at(0).toString(QUrl::FullyDecoded);
    QVERIFY2(first.contains("&pc_ident=" + Cache().GetRandomIDForQuickLogin()
                            + "&invicode=INV-9&uc_signal="),
             qPrintable(first));
    QVERIFY(!m_opened.at(1).toString().contains("invicode"));
}

void TestFacade::licenseUrlOpensOnlyHttps_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("http") << "http://shop.kxmember.test/buy?item=1";
    QTest::newRow("file") << "file:///tmp/buy?item=1";
    // The scheme alone is not enough: an https address without a host is refused too.
    QTest::newRow("no host") << "https:///buy?item=1";
    QTest::newRow("script") << "javascript:alert(1)?x=1";
    QTest::newRow("relative") << "/buy?item=1";
    QTest::newRow("empty") << QString();
}

void TestFacade::licenseUrlOpensOnlyHttps()
{
    QFETCH(QString, address);
    // The address comes from the service and would carry the token elsewhere.
    Cache().SetInvicodeMap("INV-7", MissionPurchase);
    m_member->OpenLicenseUrl(address, QString());
    QVERIFY(m_opened.isEmpty());
    // A refused page takes no invite code with it.
    QCOMPARE(Cache().GetInvicodeByMissionType(MissionPurchase), QString("INV-7"));
}

bool TestFacade::UnconfirmedWithoutToken(int state)
{
    if (!SignIn())
        return false;
    // Changed directly in the cache, so no state signal is sent and the service still knows the
    // session. The states used are 2, offline, and 3, online but unconfirmed. Both the current and
    // the last state are set, so that they agree.
    Cache().m_stMemberInfo.token.clear();
    Cache().m_nMemberState = state;
    Cache().m_nLastMemberState = state;
    return true;
}

void TestFacade::refreshAsyncAndSync()
{
    QVERIFY(SignIn());
    const QString uninstall = QCoreApplication::applicationDirPath() + "/uninstall_data.json";
    // Removed first, so that finding the file afterwards proves this refresh wrote it.
    QFile::remove(uninstall);
    m_member->RefreshMemberInfoAsync();
    QTRY_COMPARE_WITH_TIMEOUT(m_journal->Of("refresh").size(), 1, kAnswerWaitMs);
    QCOMPARE(m_journal->Of("refresh").at(0).arguments.at(0).toBool(), true);
    QCOMPARE(RequestsTo("/info"), 1);
    QCOMPARE(RequestsTo("/permissions"), 1);
    // Confirmed again: no state signal.
    QVERIFY(!m_journal->Names().contains("state"));
    QFile record(uninstall);
    QVERIFY(record.open(QIODevice::ReadOnly));
    const QJsonObject written = QJsonDocument::fromJson(record.readAll()).object();
    record.close();
    QCOMPARE(written.value("email").toString(), kEmail);
    QCOMPARE(written.value("pid").toString(), kProductId);
    QCOMPARE(written.value("member_request").toString(), Handler().GetRecordTimeUrl());

    // The offers list writes no uninstall record.
    QFile::remove(uninstall);
    Handler().RefreshLicenseInfo();
    QTRY_COMPARE_WITH_TIMEOUT(m_journal->Of("sku").size(), 1, kAnswerWaitMs);
    QVERIFY(!QFile::exists(uninstall));

    // Empties the journal but not the request record. That is why /permissions is expected twice
    // below: once for the asynchronous refresh and once for this one, with none for the offers
    // list.
    m_journal->Clear();
    QVERIFY(m_member->RefreshMemberInfoSync());
    // Its result has run through the facade before the call returns.
    QCOMPARE(m_journal->Names(), QStringList({"refresh"}));
    QCOMPARE(RequestsTo("/permissions"), 2);
}

void TestFacade::refreshOfASignedOutMemberSendsNothing()
{
    // Starts as true, so the check below fails unless the call really returns false.
    bool refreshed = true;
    QVERIFY(ReturnsWithoutWaiting(
        [this, &refreshed] { refreshed = m_member->RefreshMemberInfoSync(); }));
    QVERIFY(!refreshed);
    m_member->RefreshMemberInfoAsync();
    QTest::qWait(300);
    QCOMPARE(Service().RequestCount(), 0);
    QVERIFY(m_journal->Names().isEmpty());
}

void TestFacade::signOutRemovesFilesAndSecret()
{
    QVERIFY(SignIn());
    // Rebuilds the name under which the secret is kept: "member " and the first 16 of the 64 hex
    // digits of the SHA-256 of the data folder's path. The path must be in its clean absolute
    // form, as another spelling of the same folder gives another hash.
    const QString folder = QDir::cleanPath(QFileInfo(CPathConfig::GetInfoPath()).absolutePath());
    const QString key = "member "
        + QString::fromLatin1(QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256)
                                  .toHex()
                                  .left(16));
    // The file and the secret must exist before the sign-out, or their absence afterwards would
    // prove nothing.
    QVERIFY(QFile::exists(CPathConfig::GetInfoPath()));
    QVERIFY(!CCredentialStore::Get("KXMember", key).isEmpty());

    Handler().LogOut(true);
    QTRY_COMPARE_WITH_TIMEOUT(m_journal->Of("state").size(), 1, kAnswerWaitMs);
    QCOMPARE(m_journal->Of("state").at(0).state, 0);
    QVERIFY(!m_member->IsLogin());
    QCOMPARE(m_member->GetEmail(), QString());
    QVERIFY(!QFile::exists(CPathConfig::GetInfoPath()));
    QCOMPARE(CCredentialStore::Get("KXMember", key), QString());

    // A sign-out while signed out is announced all the same.
    Handler().LogOut(false);
    QTRY_COMPARE_WITH_TIMEOUT(m_journal->Of("state").size(), 2, 5000);
    QCOMPARE(m_journal->Of("state").at(1).state, 0);
}

void TestFacade::expiredTokenClosesTheMemberWindowThenPrompts()
{
    QVERIFY(SignIn());
    // The window deletes itself when it is closed, so the QPointer turning null also counts as
    // closed in the action below.
    QPointer<CUIMemberInfo> window = new CUIMemberInfo(m_host, nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose);
    QVERIFY(CWindowHarness::ShowAndWait(window));
    // The window's own refresh as it opens ends before the one under test starts.
    QTRY_COMPARE_WITH_TIMEOUT(m_journal->Of("refresh").size(), 1, kAnswerWaitMs);
    QTest::qWait(500);
    m_journal->Clear();
    bool windowOpenAtPrompt = true;
    int errorsAtPrompt = -1;
    m_watcher->SetAction([&](QDialog *dialog) {
        windowOpenAtPrompt = !window.isNull() && window->isVisible();
        errorsAtPrompt = m_journal->Of("error").size();
        CPromptWatcher::PressEscape(dialog);
    });
    // Expires the token on the service's side only. The client still believes in it and learns of
    // the expiry from the answer to its refresh.
    m_service->Store().ExpireToken(Cache().m_stMemberInfo.token);
    m_member->RefreshMemberInfoAsync();
    QTRY_COMPARE_WITH_TIMEOUT(m_journal->Of("error").size(), 1, kAnswerWaitMs);
    QCOMPARE(m_journal->Of("error").at(0).arguments, QVariantList({401}));
    QVERIFY(!windowOpenAtPrompt);
    // The prompt is modal and comes first: the host receives the error signal only after the
    // person has closed it.
    QCOMPARE(errorsAtPrompt, 0);
    QCOMPARE(m_watcher->Prompts().size(), 1);
    QCOMPARE(m_watcher->Prompts().at(0).message, Tr(kExpired));
    // Cleared by the answer at once, then by the sign-out that follows.
    QCOMPARE(m_journal->Names().mid(0, 3), QStringList({"state", "refresh", "error"}));
    QCOMPARE(m_journal->Events().at(0).state, 0);
    QCOMPARE(m_journal->Of("refresh").at(0).arguments, QVariantList({false}));
    QTRY_COMPARE_WITH_TIMEOUT(m_journal->Of("state").size(), 2, 5000);
}

void TestFacade::signedInElsewhereOrPasswordChangedPromptsLater_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("ui");
    QTest::addColumn<QString>("prompt");
    QTest::newRow("402") << 402 << true << kBusy;
    QTest::newRow("405") << 405 << true << kPasswordChanged;
    QTest::newRow("402, UI off") << 402 << false << QString();
}

void TestFacade::signedInElsewhereOrPasswordChangedPromptsLater()
{
    QFETCH(int, code);
    QFETCH(bool, ui);
    QFETCH(QString, prompt);
    QVERIFY(SignIn());
    // Set after SignIn(), so it affects just the refusal under test.
    m_member->EnableUI(ui);
    // Queued after SignIn(), whose own /info request would otherwise have used it up.
    Service().QueueReply("/info", STScriptedReply::Json(code, "refused"));
    m_member->RefreshMemberInfoAsync();
    QTRY_COMPARE_WITH_TIMEOUT(m_journal->Of("error").size(), 1, kAnswerWaitMs);
    // Restarts the watcher's clock at the error signal, so atMs below measures the delay from the
    // signal to the prompt.
    m_watcher->Clear();
    QCOMPARE(m_journal->Of("error").at(0).arguments, QVariantList({code}));
    QCOMPARE(m_journal->Of("error").at(0).state, 0);
    // Signed out at once, announced again by the sign-out result.
    QTRY_COMPARE_WITH_TIMEOUT(m_journal->Of("state").size(), 2, 5000);
    if (!ui) {
        // Long enough to pass the delay after which the prompt would appear with the UI on.
        QTest::qWait(2500);
        QVERIFY(m_watcher->Prompts().isEmpty());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->Prompts().size(), 1, 5000);
    // A coarse timer may fire up to 5 % early.
    QVERIFY2(m_watcher->Prompts().at(0).atMs >= 1700,
             qPrintable(QString::number(m_watcher->Prompts().at(0).atMs)));
    QCOMPARE(m_watcher->Prompts().at(0).message, Tr(prompt));
    // Showing the prompt later must not announce the error a second time.
    QCOMPARE(m_journal->Of("error").size(), 1);
}

void TestFacade::twoBusyCodesGiveOnePrompt()
{
    // The first prompt stays open while the second timer fires.
    m_watcher->SetAction([](QDialog *dialog) {
        QTest::qWait(400);
        CPromptWatcher::PressEscape(dialog);
    });
    // The error signal of each call is sent before the call returns, so two are expected at once,
    // while the prompts wait for their timers.
    m_member->DealErrorCode(402, false);
    m_member->DealErrorCode(402, false);
    QCOMPARE(m_journal->Of("error").size(), 2);
    // Covers the delay of both timers and the 400 ms for which the first prompt is held open.
    QTest::qWait(2800);
    QCOMPARE(m_watcher->Prompts().size(), 1);
}

void TestFacade::signInRefusals_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<int>("state");
    // The member record stays on 405: only 401, 409 and 410 end a sign-in in the cache.
    QTest::newRow("silent 405") << 405 << true << kPasswordChanged << 1;
    QTest::newRow("silent 409") << 409 << true << kPasswordChanged << 0;
    QTest::newRow("silent 410") << 410 << true << "This account doesn't exist." << 0;
    QTest::newRow("silent 401") << 401 << true << kExpired << 0;
    // The dialog shows these itself.
    QTest::newRow("typed 410") << 410 << false << QString() << 0;
    QTest::newRow("typed 405") << 405 << false << QString() << 1;
}

void TestFacade::signInRefusals()
{
    QFETCH(int, code);
    QFETCH(bool, silent);
    QFETCH(QString, prompt);
    QFETCH(int, state);
    QVERIFY(SignIn());
    // Must follow SignIn(), which sends a /login of its own and would take this refusal.
    Service().QueueReply("/login", STScriptedReply::Json(code, "refused"));
    // Made before the call, so that the result cannot arrive unseen.
    QSignalSpy results(&Handler(), &CMemberHandler::SignalLoginResult);
    // Without arguments the sign-in uses what is already kept and no dialog is involved, so the
    // facade has to prompt. With arguments it behaves like a typed one.
    QVERIFY(silent ? Handler().LogIn() : Handler().LogIn(kEmail, kPassword, QString(), QString()));
    QVERIFY(results.wait(kAnswerWaitMs));
    QTest::qWait(300);
    QCOMPARE(m_member->GetMemberState(), state);
    if (prompt.isEmpty()) {
        QVERIFY(m_watcher->Prompts().isEmpty());
        QVERIFY(m_journal->Of("error").isEmpty());
        return;
    }
    QCOMPARE(m_watcher->Prompts().size(), 1);
    QCOMPARE(m_watcher->Prompts().at(0).message, Tr(prompt));
    QCOMPARE(m_journal->Of("error").size(), 1);
    QCOMPARE(m_journal->Of("error").at(0).arguments, QVariantList({code}));
}

void TestFacade::offersResultAnnouncesItsChange_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("announced");
    // A refusal with 400 or 422 ends the sign-in (1 to 0), a 404 leaves the member unconfirmed (1
    // to 3), and 200 changes nothing, so no state signal is due.
    QTest::newRow("member, 400") << true << 400 << 0 << true;
    QTest::newRow("member, 422") << true << 422 << 0 << true;
    QTest::newRow("member, 404") << true << 404 << 3 << true;
    QTest::newRow("member, 200") << true << 200 << 1 << false;
    // A visitor has no sign-in to wait for: 2 or 3 would make the next refresh sign in.
    QTest::newRow("visitor, 500") << false << 500 << 0 << false;
    QTest::newRow("visitor, 404") << false << 404 << 0 << false;
    QTest::newRow("visitor, 400") << false << 400 << 0 << false;
}

void TestFacade::offersResultAnnouncesItsChange()
{
    QFETCH(bool, signedIn);
    QFETCH(int, code);
    QFETCH(int, state);
    QFETCH(bool, announced);
    if (signedIn)
        QVERIFY(SignIn());
    Service().QueueReply("/sku-list", STScriptedReply::Json(code, "offers"));
    Handler().RefreshLicenseInfo();
    QTRY_COMPARE_WITH_TIMEOUT(m_journal->Of("sku").size(), 1, kAnswerWaitMs);
    // The offers signal reports success for 200 alone.
    QCOMPARE(m_journal->Of("sku").at(0).arguments, QVariantList({code == 200}));
    QCOMPARE(m_member->GetMemberState(), state);
    QCOMPARE(m_journal->Of("state").size(), announced ? 1 : 0);
    if (announced)
        QCOMPARE(m_journal->Of("state").at(0).state, state);
    // The state signal comes before the offers one.
    QCOMPARE(m_journal->Names().first(), QString(announced ? "state" : "sku"));
    // Time for a sign-out request or an error to show up, if one were wrongly triggered.
    QTest::qWait(700);
    // None of these codes asks for a sign-out.
    QCOMPARE(RequestsTo("/logout"), 0);
    QVERIFY(m_journal->Of("error").isEmpty());
}

void TestFacade::syncRefreshWithoutTokenSignsIn_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("result");
    QTest::newRow("offline, 200") << 2 << 200 << true;
    QTest::newRow("online, 200") << 3 << 200 << true;
    // Leaves the state as it was, so no state signal ends the wait.
    QTest::newRow("offline, 500") << 2 << 500 << false;
    QTest::newRow("online, 500") << 3 << 500 << false;
}

void TestFacade::syncRefreshWithoutTokenSignsIn()
{
    QFETCH(int, state);
    QFETCH(int, code);
    QFETCH(bool, result);
    QVERIFY(UnconfirmedWithoutToken(state));
    // Rows with 200 queue nothing: the service itself then accepts the account and issues a new
    // token.
    if (code != 200)
        Service().QueueReply("/login", STScriptedReply::Json(code, "failed"));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(m_member->RefreshMemberInfoSync(), result);
    // Shows that the sign-in's result ended the wait. In the failing rows nothing else would do so
    // before a timeout.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(RequestsTo("/login"), 1);
    QCOMPARE(m_member->GetMemberState(), result ? 1 : state);
    QCOMPARE(Cache().m_stMemberInfo.token.isEmpty(), !result);
}

void TestFacade::periodicRefreshKeepsItsInterval()
{
    QVERIFY(SignIn());
    // At 300 ms the two requests awaited below fit easily into 3 s. Had the 60000 ms call replaced
    // the interval, the first would come after a minute.
    m_member->TimeRefreshMemberInfo(300);
    // A longer interval leaves the running timer as it is.
    m_member->TimeRefreshMemberInfo(60000);
    QTRY_VERIFY_WITH_TIMEOUT(RequestsTo("/info") >= 2, 3000);
    // Zero stops the timer. The count is taken once no request is in flight, and 900 ms, three
    // former intervals, must then add nothing.
    m_member->TimeRefreshMemberInfo(0);
    // A request sent just before may still be on its way.
    QTRY_VERIFY_WITH_TIMEOUT(NoRequestInFlight(), kAnswerWaitMs);
    const int stopped = RequestsTo("/info");
    QTest::qWait(900);
    QCOMPARE(RequestsTo("/info"), stopped);

    // Ticks of an unconfirmed member ask for nothing.
    Cache().m_nMemberState = 2;
    m_member->TimeRefreshMemberInfo(200);
    // About four ticks of the 200 ms timer, none of which may send a request in state 2.
    QTest::qWait(900);
    QCOMPARE(RequestsTo("/info"), stopped);
    // The timer went on running meanwhile, so the next tick refreshes again without a new call to
    // TimeRefreshMemberInfo.
    Cache().m_nMemberState = 1;
    QTRY_VERIFY_WITH_TIMEOUT(RequestsTo("/info") > stopped, 3000);
    // The facade is shared, so a timer left running would add /info requests to the cases that
    // follow.
    m_member->TimeRefreshMemberInfo(0);
}

void TestFacade::cancellationIsForwarded()
{
    QVERIFY(SignIn());
    Service().QueueReply("/unsubscribe", STScriptedReply::Json(481, "refused"));
    STCancelSubInfo info;
    info.type = 1;
    info.id = 4;
    info.code = "123456";
    Handler().CancelSubscribe(info);
    QTRY_COMPARE_WITH_TIMEOUT(m_journal->Of("cancel").size(), 1, kAnswerWaitMs);
    QCOMPARE(m_journal->Of("cancel").at(0).arguments, QVariantList({false}));
    // A refused cancellation changes no benefit, so no refresh may follow it.
    QTest::qWait(300);
    QCOMPARE(RequestsTo("/info"), 0);

    Service().QueueReply("/unsubscribe", STScriptedReply::Json(200, "ok", QJsonObject()));
    Handler().CancelSubscribe(info);
    QTRY_COMPARE_WITH_TIMEOUT(m_journal->Of("cancel").size(), 2, kAnswerWaitMs);
    QCOMPARE(m_journal->Of("cancel").at(1).arguments, QVariantList({true}));
    // A cancelled benefit is fetched again.
    QTRY_COMPARE_WITH_TIMEOUT(RequestsTo("/info"), 1, kAnswerWaitMs);
}

void TestFacade::guestReportFinishesWhateverTheCode()
{
    const QString guestId = Cache().m_strGuestID;
    // An invalid QVariant removes the property, so the "finish" awaited below can only come from
    // this report.
    qApp->setProperty("record_guest_info", QVariant());
    Service().QueueReply("/report-data", STScriptedReply::Json(500, "failed"));
    Handler().RecordGuestInfo();
    QTRY_COMPARE_WITH_TIMEOUT(qApp->property("record_guest_info").toString(), QString("finish"),
                              kAnswerWaitMs);
    // The failed report must leave the guest's id as it was.
    QCOMPARE(Cache().m_strGuestID, guestId);
}

void TestFacade::promptScreenshots_data()
{
    QTest::addColumn<bool>("overseas");
    QTest::addColumn<QString>("language");
    for (const QString &language : CWindowHarness::Languages()) {
        // Two rows per language, one for each kind of dialog; newRow copies the name, so the
        // temporary string may go.
        QTest::newRow(qPrintable("overseas " + language)) << true << language;
        QTest::newRow(qPrintable("domestic " + language)) << false << language;
    }
}

void TestFacade::promptScreenshots()
{
    QFETCH(bool, overseas);
    QFETCH(QString, language);
    CWindowHarness::SetLanguage(language);
    CCacheMemberData::s_isOverseas = overseas;
    QString shot;
    m_watcher->SetAction([&](QDialog *dialog) {
        // Lets the dialog finish painting before it is captured.
        QTest::qWait(200);
        shot = CWindowHarness::Grab(dialog, overseas ? "prompt overseas" : "prompt domestic");
        CPromptWatcher::PressEscape(dialog);
    });
    // Unlike 402, this code opens its prompt within the call, which returns when the dialog has
    // closed. The picture and the prompt can therefore be checked without waiting.
    m_member->DealErrorCode(401, false);
    // Restored before the checks, because a failed one returns at once and would leave the next
    // case in this language.
    CWindowHarness::SetLanguage("English");
    QVERIFY(!shot.isEmpty());
    QCOMPARE(m_watcher->Prompts().size(), 1);
    QCOMPARE(m_watcher->Prompts().at(0).className,
             QString(overseas ? "CUILoginAndReg" : "CInternalLoginAndReg"));
    QCOMPARE(m_journal->Of("error").size(), 1);
}

void TestFacade::syncRefreshEndsWhenTheFacadeDies()
{
    QVERIFY(UnconfirmedWithoutToken(2));
    // The sign-in is never answered; the host's window goes, and the facade with it.
    Service().QueueReply("/login", STScriptedReply::Withheld());
    // Fires inside the event loop in which RefreshMemberInfoSync waits, so the facade is destroyed
    // while one of its own methods is still running.
    QTimer::singleShot(500, this, [this] {
        delete m_host;
        m_host = nullptr;
    });
    const QPointer<CMemberManager> member = m_member;
    QElapsedTimer clock;
    clock.start();
    // The call has to notice that its object is gone and return false without touching it.
    QVERIFY(!m_member->RefreshMemberInfoSync());
    QVERIFY(member.isNull());
    // Keeps cleanup() from using the destroyed facade.
    m_member = nullptr;
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    // GetInstance makes a new facade after the old one has died, and the new one has not been
    // through InitData.
    QCOMPARE(CMemberManager::GetInstance()->property("initialized").toBool(), false);
}

KX_WINDOW_TEST_MAIN(TestFacade)
#include "tst_facade.moc"
