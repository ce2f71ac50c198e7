/*
 * Drives the dialogs that cancel a subscription against an account service running on the same
 * machine, and checks both what the widgets show and which requests arrive. One sign-in serves the
 * whole run: its member record is kept in m_member and copied back into the shared cache before
 * each test, so tests may change the cache freely. A test opens a dialog through OpenOverseas or
 * OpenDomestic, which also point m_dialog at it; the lookup helpers work on m_dialog and need that
 * step first. The dialogs and tips are children of the member window, which is how they are found
 * and closed again. Expected texts go through Tr, because the tests are repeated for the languages
 * of the harness.
 */
#include "CWindowHarness.h"
#include "SignInTestTools.h"

#include "CAccountSamples.h"
#include "CAccountService.h"
#include "CCacheMemberData.h"
#include "CCancelSubDiscountSuccTip.h"
#include "CCancelSubFailedTip.h"
#include "CCancelSubSuccTip.h"
#include "CGifButton.h"
#include "CInternalCancelSub.h"
#include "CMemberHandler.h"
#include "CMemberManager.h"
#include "CParseMemberInfo.h"
#include "CPublicFunction.h"
#include "CSingleItem.h"
#include "CTipBubbleWindow.h"
#include "CUICancelSub.h"
#include "CUIChangeEmail.h"
#include "CUIMemberInfo.h"
#include "CUrlOpener.h"
#include "CWidgetSupport.h"
#include "CWindowSizeManager.h"
#include "LanguageManager.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

using namespace SignInTestTools;

// Test data columns are held in QVariant, so addColumn and QFETCH need this type declared to the
// meta-type system. The macro has to stand at global scope, which is why it precedes the unnamed
// namespace.
Q_DECLARE_METATYPE(STScriptedReply)

namespace {

const QString kEmail = "ann@kxmember.test";
const QString kMobile = "13800138002";
const QString kPassword = "secret-2";
// An upper limit and not a pause: the waiting macros return as soon as their condition holds. It
// must stay below the 60 seconds of the resend countdown, because sendFailureStopsTheCountdown
// tells a stopped countdown from an expired one by it.
constexpr int kAnswerWaitMs = 20000;

// Enough of a host style sheet to see the fields, the error line and the tips' pictures.
const char *const kStyleSheet
    = "CBaseCancelSub, CUIChangeEmail { qproperty-linkColor: #1a73e8; }"
      "CBaseCancelSub, CUIChangeEmail, CUICancelSubTip { background: #ffffff; }"
      "QLabel#label_title { font-weight: bold; font-size: 15px; }"
      "QLabel#label_tip { color: #d93025; }"
      "QLineEdit { border: 1px solid #cccccc; border-radius: 3px; padding: 0 6px; }"
      "QLabel#cancel_label_icon { background: #2DB84D; border-radius: 32px; }"
      "QLabel#cancel_label_icon[failed=\"true\"] { background: #d93025; }"
      "QLabel#cancel_label_tip { font-weight: bold; font-size: 15px; }"
      "QFrame#frame_cancel_sub_coupon { background: #fff1e6; border: 1px dashed #f08a24; }"
      "QLabel#label_cancel_sub_coupon_name { color: #f08a24; font-weight: bold; }"
      "QLabel#label_cancel_sub_coupon_left_gift, QLabel#label_cancel_sub_coupon_right_gift"
      " { background: #f08a24; border-radius: 6px; }"
      "CSingleItem { border: 1px solid #dddddd; border-radius: 4px; }";

// The defaults 1 and 101 are the type and id that emailCodeCancelsWithTheChosenReasons looks for
// in the /unsubscribe body. choiceOfEmail passes 2 and 102 instead, so that its record can be told
// from a default one.
CUIPermissionItem::STCancelSubscribeInfo Benefit(int type = 1, int id = 101)
{
    CUIPermissionItem::STCancelSubscribeInfo info;
    info.type = type;
    info.id = id;
    info.pay_channel = 0;
    info.is_unsubscribe = 1;
    info.name = "Studio Pro";
    return info;
}

// Gives the reasons the form they have in the request body. JSON arrays compare element by
// element, so the order counts: {2, 3} does not equal {3, 2}.
QJsonArray Ids(const QVector<int> &ids)
{
    QJsonArray array;
    for (int id : ids)
        array.append(id);
    return array;
}

} // namespace

// The service, the signed-in member and usually the member window outlive a single test. State
// that a test changes in them has to be put back by init or cleanup, or it reaches the next one.
class TestCancelFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanup();

    void emailCodeCancelsWithTheChosenReasons();
    void codeOfFiveDigitsIsNotSentAndCancelForgetsTheReasons();
    void cancelAnswers_data();
    void cancelAnswers();
    void textMessageCodeCancelsWithItsCodeType();
    void domesticReceivers_data();
    void domesticReceivers();
    void sendFailureStopsTheCountdown_data();
    void sendFailureStopsTheCountdown();
    void emptyReceiverSendsNothing_data();
    void emptyReceiverSendsNothing();
    void secondCancellationWaitsForTheFirst();
    void changeLinkAsksForTheChoiceOfEmail();
    void choiceOfEmail_data();
    void choiceOfEmail();
    void accountInformationLinkKeepsTheChoiceOpen();
    void claimOpensTheAccountCentreWithTheOffer_data();
    void claimOpensTheAccountCentreWithTheOffer();
    void longCouponNameIsElided();
    void operateAgainOpensAFreshDialog_data();
    void operateAgainOpensAFreshDialog();
    // Qt Test runs the slots in the order of declaration. This one turns the facade's UI off and
    // nothing here turns it on again, so it stays last.
    void expiredSignInClosesTheMemberWindow();

private:
    CLocalAccountService &Service() { return m_service->Service(); }
    // Closes every dialog and tip on the window; false while one refuses.
    bool CloseAll();
    // The text of the toast over the window; empty when none is up.
    QString ToastText() const;
    CUICancelSub *OpenOverseas(const QString &email);
    // The mask takes part in choosing the first receiver: with a mobile number on record, 3 starts
    // with the number and 2 with the e-mail address.
    CInternalCancelSub *OpenDomestic(int mask = 3);
    bool Show(CBaseCancelSub *dialog);
    template<typename T> T *Opened() const;
    // Searches below m_dialog, so a dialog must be open. An unknown name gives null, and callers
    // such as Tip() use the result without a check, so a renamed widget ends in a crash and not in
    // a failed comparison.
    template<typename T> T *Find(const QString &name) const
    {
        return m_dialog->findChild<T *>(name);
    }
    // Two buttons of the dialog carry the name "button_get"; the type CGifButton singles out the
    // one that requests a code.
    CGifButton *SendButton() const { return Find<CGifButton>("button_get"); }
    QPushButton *CancelNowButton() const;
    QString Tip() const { return Find<QLabel>("label_tip")->text(); }
    void Click(QWidget *widget);
    void TypeCode(const QString &code);
    // Asks for a code and types the one the service sent to the address.
    void RequestAndTypeCode(const QString &address);
    // The last request to path asked for a code of the cancellation purpose for the address.
    void ExpectCodeSent(const QString &path, const QString &key, const QString &address);
    void Grab(QWidget *widget, const QString &state) { CWindowHarness::Grab(widget, state); }

    std::unique_ptr<CAccountService> m_service;
    // The member record as it stood after sign-in. Tests alter the copy in the cache and leave
    // this one alone, since init restores from it.
    STMemberInfo m_member;
    // The window deletes itself when closed, so a guarded pointer is needed; when it has turned
    // null, init builds a new window.
    QPointer<CUIMemberInfo> m_window;
    // Turns null when the dialog object is destroyed, not when it is merely hidden. Tests wait for
    // that to learn that the dialog has finished.
    QPointer<CBaseCancelSub> m_dialog;
    // Addresses the code under test wanted to open in a browser, in order; emptied before each
    // test.
    QList<QUrl> m_opened;
};

// Rows added here are global data, so each test function is repeated for every one of them, on top
// of its own rows. The seven rows of cancelAnswers therefore run seven times per language.
void TestCancelFlow::initTestCase_data()
{
    CWindowHarness::AddLanguageRows();
}

// The order counts: the service must run and hold the account before LogIn is called, and the
// listeners for the result must be connected before it as well.
void TestCancelFlow::initTestCase()
{
    m_service = CAccountService::StartInBundle();
    QVERIFY(m_service);
    // The member window is laid out by the width table, which the facade fills.
    CWindowSizeManager::GetInstance()->Init();
    SetProductIdentity("PC-2", "KXBrand");
    Cache().m_strGuestUuid = "guest-2";
    CCacheMemberData::s_isOverseas = true;
    // The store receives the MD5 digest of the password, while LogIn further down is handed the
    // plain text.
    STSampleAccount account
        = CAccountSamples::Member(kEmail, CPublicFunction::encryptMd5(kPassword));
    account.mobile = kMobile;
    m_service->Store().AddAccount(account);
    // Stands in for the real browser: the address is only recorded, and true reports it as opened.
    // The lambda holds this, so it relies on the test object outliving its use.
    CUrlOpener::SetBrowser([this](const QUrl &url) {
        m_opened << url;
        return true;
    });
    CWindowHarness::SetTestStyleSheet(kStyleSheet);

    // The member signs in through the handler; the token goes to the session's secret store.
    CParseMemberInfo::RemoveMemberData();
    // What the facade does with the sign-in's result.
    connect(&Handler(), &CMemberHandler::SignalLoginResult, &Cache(),
            &CCacheMemberData::SlotLoginResult);
    // Connected after the cache's own slot. Direct connections are served in the order they were
    // made, so once the spy has recorded the result the cache has already dealt with it and can be
    // read below.
    QSignalSpy signedIn(&Handler(), &CMemberHandler::SignalLoginResult);
    QVERIFY(Handler().LogIn(kEmail, kPassword, QString(), QString()));
    QVERIFY(signedIn.wait(kAnswerWaitMs));
    QCOMPARE(signedIn.at(0).at(0).toInt(), 200);
    m_member = Cache().m_stMemberInfo;
    QVERIFY(!m_member.token.isEmpty());
    // Both fields are set by hand, so the receivers the tests expect rest on the sample account
    // and not on what the sign-in answer carried.
    m_member.mobile = kMobile;
    m_member.notify_email = account.noticeEmail;
    // Tests compare request counts with absolute numbers, so the traffic of the sign-in must not
    // be counted.
    Service().ClearRequests();
}

void TestCancelFlow::init()
{
    CWindowHarness::SetRowLanguage();
    CCacheMemberData::s_isOverseas = true;
    // Null on the first run, and again after a test that let the window close. Otherwise the
    // window is reused, which saves its round of refresh requests.
    if (!m_window) {
        // The member window refreshes the member as it opens, up to the coupon count; the
        // cases start after that, from the record below.
        Cache().m_stMemberInfo = m_member;
        QSignalSpy coupons(&Handler(), &CMemberHandler::SignalGetCouponCountResult);
        m_window = new CUIMemberInfo(nullptr, nullptr);
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        QVERIFY(coupons.wait(kAnswerWaitMs));
        // Drops the requests of the refresh, so that the first request a test causes is number
        // one.
        Service().ClearRequests();
    }
    // Needed even when the window was created just now, because the refresh may have written to
    // the record; with a reused window it undoes the edits of the test before.
    Cache().m_stMemberInfo = m_member;
    // Stands for the questionnaire that precedes these dialogs: reasons 2 and 3 with a free text.
    // The same values are expected in the /unsubscribe body.
    Cache().GetReportReasonInfo() = {{2, 3}, "Too slow"};
    m_opened.clear();
    QVERIFY(CWindowHarness::ShowAndWait(m_window));
}

void TestCancelFlow::cleanup()
{
    // A code dialog whose cancellation runs closes on its answer, not before.
    QTRY_VERIFY_WITH_TIMEOUT(CloseAll(), kAnswerWaitMs);
    // Closing a dialog and destroying it are separate steps, the second often left to the event
    // loop. Without this wait a dying dialog could still be found under the window by the next
    // test.
    QTRY_VERIFY(!m_dialog);
    // One toast at a time: the next test's may not wait for this one to fade.
    if (m_window)
        qDeleteAll(m_window->findChildren<member_control::CTipBubbleWindow *>());
    // The pause lets the event loop deliver whatever the signal sets off before the records are
    // cleared. A request that arrived after the clearing would be counted by the next test.
    emit Handler().SignalStopRequest();
    QTest::qWait(50);
    Service().ClearReplies();
    Service().ClearRequests();
    // claimOpensTheAccountCentreWithTheOffer swaps the coupon in the catalog; this puts the sample
    // coupon back for the others.
    m_service->Store().SetCatalog(CAccountSamples::Catalog());
}

// Needs a living member window, as the toast is looked up among its children. Because cleanup
// deletes leftover toasts, the one found belongs to the running test.
QString TestCancelFlow::ToastText() const
{
    const auto *toast = m_window->findChild<member_control::CTipBubbleWindow *>();
    return toast ? toast->findChild<QLabel *>()->text() : QString();
}

// Hidden dialogs do not count, and with no member window there is nothing to close, so the result
// is true. The caller repeats the call until no dialog refuses.
bool TestCancelFlow::CloseAll()
{
    bool closed = true;
    for (QDialog *dialog : m_window ? m_window->findChildren<QDialog *>() : QList<QDialog *>()) {
        // close() stands before closed in the condition, so every visible dialog is asked even
        // after one has refused. The other way round, the first refusal would leave the rest open.
        if (dialog->isVisible())
            closed = dialog->close() && closed;
    }
    return closed;
}

// Relies on init having set s_isOverseas to true. The result is null when the dialog does not get
// onto the screen, so callers wrap the call in QVERIFY.
CUICancelSub *TestCancelFlow::OpenOverseas(const QString &email)
{
    auto *dialog = new CUICancelSub(Benefit(), email, m_window);
    return Show(dialog) ? dialog : nullptr;
}

// The region flag has to change before the dialog is constructed and is left changed; init sets it
// back for the next test.
CInternalCancelSub *TestCancelFlow::OpenDomestic(int mask)
{
    CCacheMemberData::s_isOverseas = false;
    auto *dialog = new CInternalCancelSub(Benefit(), mask, m_window);
    return Show(dialog) ? dialog : nullptr;
}

// m_dialog is set before the wait, so cleanup also watches a dialog that never became visible.
// open() returns at once, whereas exec() would hold the test until the dialog closed.
bool TestCancelFlow::Show(CBaseCancelSub *dialog)
{
    m_dialog = dialog;
    dialog->open();
    return QTest::qWaitForWindowExposed(dialog);
}

// Only visible children of the member window count, so a tip that is hidden but not yet deleted is
// treated as gone. A base type works too: Opened<CBaseCancelSub>() finds the dialog of either
// region.
template<typename T> T *TestCancelFlow::Opened() const
{
    if (!m_window)
        return nullptr;
    for (T *found : m_window->findChildren<T *>()) {
        if (found->isVisible())
            return found;
    }
    return nullptr;
}

// Takes the button named "button_get" that is not a CGifButton. Looking it up as a plain
// QPushButton by name alone could return the button that requests the code.
QPushButton *TestCancelFlow::CancelNowButton() const
{
    for (QPushButton *button : m_dialog->findChildren<QPushButton *>("button_get")) {
        if (!qobject_cast<CGifButton *>(button))
            return button;
    }
    return nullptr;
}

// QVERIFY inside a helper leaves only the helper: the test is marked as failed, but its caller
// goes on with the next line. The same holds for the other helpers that verify.
void TestCancelFlow::Click(QWidget *widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton);
}

// Sends key presses instead of calling setText, so the field's input rules apply to each
// character. Clearing first keeps digits of an earlier attempt from using up the six places.
void TestCancelFlow::TypeCode(const QString &code)
{
    auto *edit = Find<QLineEdit>("edit_email");
    edit->clear();
    QTest::keyClicks(edit, code);
}

// Counts from the requests already made, so it can be used at any point of a test. The arrival of
// the request does not mean that the service has issued the code, hence the second wait on the
// store.
void TestCancelFlow::RequestAndTypeCode(const QString &address)
{
    const int before = Service().RequestCount();
    Click(SendButton());
    QVERIFY(Service().WaitForRequests(before + 1));
    QTRY_VERIFY(!m_service->Store().LastCode(address).isEmpty());
    TypeCode(m_service->Store().LastCode(address));
}

// toString() yields an empty text for a JSON number, so this also pins that the type travels as
// the string "5" and not as a number.
void TestCancelFlow::ExpectCodeSent(const QString &path, const QString &key, const QString &address)
{
    const QJsonObject sent = Service().LastBodyOf(path);
    QCOMPARE(sent.value(key).toString(), address);
    QCOMPARE(sent.value("type").toString(), QString("5"));
}

void TestCancelFlow::emailCodeCancelsWithTheChosenReasons()
{
    // The address is handed over with blanks on both sides, and ExpectCodeSent below compares with
    // the bare one, so the dialog has to trim it.
    QVERIFY(OpenOverseas("  " + kEmail + " "));
    QCOMPARE(Find<QLabel>("label_title")->text(), QString("KXBrand Studio-%1").arg(Benefit().name));
    QCOMPARE(m_dialog->layoutDirection(), LanguageManager::GetInstance()->GetLayoutDirection());
    QCOMPARE(SendButton()->text(), Tr("Get"));
    // The hub greys the member window under the dialog.
    auto *mask = m_window->findChild<QLabel *>("label_gray");
    QVERIFY(mask && mask->isVisible());
    Grab(m_dialog, "email code dialog");

    RequestAndTypeCode(kEmail);
    ExpectCodeSent("/send-code", "email", kEmail);
    // The countdown starts with the request: the button is locked and shows the full 60 seconds.
    QVERIFY(!SendButton()->isEnabled());
    QCOMPARE(SendButton()->text(), QString("60s"));
    QVERIFY(Tip().isEmpty());

    // The answer is held back a moment so the overlay can be seen.
    const QString code = Find<QLineEdit>("edit_email")->text();
    Click(CancelNowButton());
    // The code request was the first and /unsubscribe is the second. Waiting for the count makes
    // sure that the body read next exists.
    QVERIFY(Service().WaitForRequests(2));
    const QJsonObject cancel = Service().LastBodyOf("/unsubscribe");
    QCOMPARE(cancel.value("type").toInt(), 1);
    QCOMPARE(cancel.value("id").toInt(), 101);
    QCOMPARE(cancel.value("code").toString(), code);
    QCOMPARE(cancel.value("reason_ids").toArray(), Ids({2, 3}));
    QCOMPARE(cancel.value("other_text").toString(), QString("Too slow"));
    // The field goes along only with codes sent by text message, where its value is "sms"; see
    // textMessageCodeCancelsWithItsCodeType.
    QVERIFY(!cancel.contains("code_type"));

    // The service's coupon comes back: the offer tip replaces the dialog.
    QTRY_VERIFY_WITH_TIMEOUT(Opened<CCancelSubDiscountSuccTip>(), kAnswerWaitMs);
    QTRY_VERIFY(!m_dialog);
    auto *tip = Opened<CCancelSubDiscountSuccTip>();
    const STCancelCoupon coupon = m_service->Store().Catalog().coupon;
    QCOMPARE(tip->findChild<QLabel *>("label_cancel_sub_coupon_name")->text(), coupon.name);
    QCOMPARE(tip->findChild<QLabel *>("label_cancel_sub_coupon_text")->text(), coupon.couponText);
    QVERIFY(tip->width() >= 480);
    auto *card = tip->findChild<QFrame *>("frame_cancel_sub_coupon");
    // Fixed pixels, the same for every language row, so the pictures are not mirrored. The left
    // one ends at 56 + 54 = 110, the lower edge of the card; the right one ends at 253 + 42 = 295,
    // five pixels before the card's edge at 300.
    QCOMPARE(card->size(), QSize(300, 110));
    QCOMPARE(card->findChild<QLabel *>("label_cancel_sub_coupon_left_gift")->geometry(),
             QRect(3, 56, 54, 54));
    QCOMPARE(card->findChild<QLabel *>("label_cancel_sub_coupon_right_gift")->geometry(),
             QRect(253, 14, 42, 42));
    Grab(tip, "offer tip");
}

void TestCancelFlow::codeOfFiveDigitsIsNotSentAndCancelForgetsTheReasons()
{
    QVERIFY(OpenOverseas(kEmail));
    // The letter is refused as it is typed, which leaves five digits, one too few for a code. The
    // dialog then has to answer with its error line and send no request.
    TypeCode("12345a");
    QCOMPARE(Find<QLineEdit>("edit_email")->text(), QString("12345"));
    Click(CancelNowButton());
    QCOMPARE(Tip(), Tr("Please enter the correct verification code."));
    Grab(m_dialog, "code dialog error");
    // That nothing is sent can only be shown by giving a request time to arrive; checked at once,
    // the count would be zero in either case.
    QTest::qWait(200);
    QCOMPARE(Service().RequestsTo("/unsubscribe"), 0);

    // Seven digits cannot be typed: the sixth is the last.
    TypeCode("1234567");
    QCOMPARE(Find<QLineEdit>("edit_email")->text(), QString("123456"));

    // Cancel abandons the flow with its reasons.
    Click(Find<QPushButton>("button_cancel"));
    QTRY_VERIFY(!m_dialog);
    QVERIFY(Cache().GetReportReasonInfo().reason_ids.isEmpty());
    QVERIFY(Cache().GetReportReasonInfo().other_text.isEmpty());
}

// The outcome names the one thing that may remain on the screen after the answer. Toasts are kept
// as source texts, because the rows are built before init sets the language; the test translates
// them.
void TestCancelFlow::cancelAnswers_data()
{
    QTest::addColumn<STScriptedReply>("reply");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("toast");

    // The coupon text alone decides between offer and success: both objects have the name "Stay",
    // yet the one with an empty coupon_text leads to the plain success tip.
    const QJsonObject coupon {{"name", "Stay"}, {"coupon_text", "20% off"}, {"link_params", ""}};
    const QJsonObject nameOnly {{"name", "Stay"}, {"coupon_text", ""}, {"link_params", ""}};
    QTest::newRow("200 with coupon text")
        << STScriptedReply::Json(200, "ok", coupon) << "offer" << QString();
    QTest::newRow("200 without coupon text")
        << STScriptedReply::Json(200, "ok", nameOnly) << "success" << QString();
    QTest::newRow("421 wrong code") << STScriptedReply::Json(421, "wrong") << "stays" << QString();
    QTest::newRow("400 toast") << STScriptedReply::Json(400, "failure") << "toast"
                               << "The operation failure.";
    QTest::newRow("441 toast")
        << STScriptedReply::Json(441, "not automatic") << "toast"
        << "The current status is not automatic subscription, do not need to unsubscribe.";
    QTest::newRow("500") << STScriptedReply::Json(500, "server") << "failed" << QString();
    // A code with no treatment of its own ends like a server error, in the failed tip.
    QTest::newRow("other code") << STScriptedReply::Json(460, "other") << "failed" << QString();
}

void TestCancelFlow::cancelAnswers()
{
    QFETCH(STScriptedReply, reply);
    QFETCH(QString, outcome);
    QFETCH(QString, toast);
    Service().SetReply("/unsubscribe", reply);
    QVERIFY(OpenOverseas(kEmail));
    // No code was requested. That does not matter, because the scripted reply answers /unsubscribe
    // whatever code is sent; six digits are enough to pass the dialog's own check.
    TypeCode("123456");
    Click(CancelNowButton());
    QVERIFY(Service().WaitForRequests(1));

    // A wrong code is the one answer that keeps the dialog: it shows the error line and frees the
    // button again, so that the person can correct the code.
    if (outcome == "stays") {
        QTRY_COMPARE_WITH_TIMEOUT(Tip(), Tr("Please enter the correct verification code."),
                                  kAnswerWaitMs);
        QVERIFY(m_dialog->isVisible());
        QVERIFY(CancelNowButton()->isEnabled());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog, kAnswerWaitMs);
    // Gives a tip or toast that follows the dialog's end time to appear before the checks for
    // presence and absence.
    QTest::qWait(50);
    // Each check works in both directions, so a second, unwanted tip fails as well. In the toast
    // rows all three lookups must give null.
    QCOMPARE(Opened<CCancelSubDiscountSuccTip>() != nullptr, outcome == "offer");
    QCOMPARE(Opened<CCancelSubSuccTip>() != nullptr, outcome == "success");
    QCOMPARE(Opened<CCancelSubFailedTip>() != nullptr, outcome == "failed");
    QCOMPARE(ToastText(), Tr(toast));
    if (outcome == "success") {
        auto *tip = Opened<CCancelSubSuccTip>();
        QCOMPARE(tip->width(), 430);
        // Both tips use a label of the same name; this property is what the style sheet's
        // [failed="true"] selector goes by to colour the icon.
        QCOMPARE(tip->findChild<QLabel *>("cancel_label_icon")->property("failed"),
                 QVariant(false));
        Grab(tip, "success tip");
        Click(tip->findChild<QPushButton *>("button_get"));
        QTRY_VERIFY(!Opened<CCancelSubSuccTip>());
    } else if (outcome == "failed") {
        auto *tip = Opened<CCancelSubFailedTip>();
        QCOMPARE(tip->width(), 430);
        QCOMPARE(tip->findChild<QLabel *>("cancel_label_icon")->property("failed"), QVariant(true));
        Grab(tip, "failed tip");
    }
}

void TestCancelFlow::textMessageCodeCancelsWithItsCodeType()
{
    QVERIFY(OpenDomestic());
    QCOMPARE(Find<QLineEdit>("edit_cancel_sub_receiver")->text(), kMobile);
    QCOMPARE(Find<QLabel>("label_title")->text(),
             Tr("You are canceling") + "Studio-" + Benefit().name);
    QCOMPARE(SendButton()->text(), Tr("Send vertification code"));
    Grab(m_dialog, "text message code dialog");

    RequestAndTypeCode(kMobile);
    ExpectCodeSent("/send-sms-code", "mobile", kMobile);
    // The request just made left the code in the store under the mobile number, so the service
    // itself accepts it here, with no scripted reply.
    Click(CancelNowButton());
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog, kAnswerWaitMs);
    QCOMPARE(Service().LastBodyOf("/unsubscribe").value("code_type").toString(), QString("sms"));
    QTRY_VERIFY(Opened<CCancelSubDiscountSuccTip>());
}

void TestCancelFlow::domesticReceivers_data()
{
    QTest::addColumn<QString>("mobile");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<QString>("link");

    QTest::newRow("mobile and e-mail") << kMobile << 3 << kMobile << "Switch to mailbox";
    QTest::newRow("e-mail only") << QString() << 3 << kEmail << QString();
    // Shows that the mask outweighs the number: a mobile is on record, yet 2 starts with the
    // e-mail address and the link offers the way to the mobile.
    QTest::newRow("mask 2 with a mobile") << kMobile << 2 << kEmail << "Switch to mobile";
}

void TestCancelFlow::domesticReceivers()
{
    QFETCH(QString, mobile);
    QFETCH(int, mask);
    QFETCH(QString, receiver);
    QFETCH(QString, link);
    // Must happen before the dialog opens, as its receiver is chosen from this record. init
    // restores the number.
    Cache().m_stMemberInfo.mobile = mobile;
    CInternalCancelSub *dialog = OpenDomestic(mask);
    QVERIFY(dialog);
    QCOMPARE(Find<QLineEdit>("edit_cancel_sub_receiver")->text(), receiver);
    auto *switchLink = Find<QLabel>("label_cancel_sub_change");
    QCOMPARE(switchLink->isVisible(), !link.isEmpty());
    if (link.isEmpty())
        return;
    // The translated link carries the fixed colour #3EBAFA, which the dialog replaces by its
    // linkColor property. The test style sheet sets that property to #1a73e8, so the comparison
    // makes the same replacement.
    QCOMPARE(switchLink->text(), Tr(link).replace("#3EBAFA", dialog->linkColor().name()));

    // Switching to the e-mail receiver sends an e-mail code, cancelled without a code type.
    if (receiver == kMobile) {
        // Only the row that starts with the mobile number gets here; with mask 2 the e-mail
        // address is already the receiver and the switch is not needed.
        QVERIFY(CWindowHarness::ClickAnyLink(switchLink));
        QCOMPARE(Find<QLineEdit>("edit_cancel_sub_receiver")->text(), kEmail);
        QCOMPARE(Find<QLabel>("label_code")->text(),
                 Tr("A verification code will be sent to your email address."));
    }
    RequestAndTypeCode(kEmail);
    QCOMPARE(Service().RequestsTo("/send-code"), 1);
    QCOMPARE(Service().RequestsTo("/send-sms-code"), 0);
    Click(CancelNowButton());
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog, kAnswerWaitMs);
    QVERIFY(!Service().LastBodyOf("/unsubscribe").contains("code_type"));
}

void TestCancelFlow::sendFailureStopsTheCountdown_data()
{
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<STScriptedReply>("reply");
    QTest::addColumn<bool>("errorLine");
    QTest::addColumn<QString>("toast");

    // 412: the service's own refusal of an address that is none.
    QTest::newRow("412") << "not-an-address" << STScriptedReply() << true << QString();
    QTest::newRow("500") << kEmail << STScriptedReply::Json(500, "server") << true << QString();
    QTest::newRow("407 toast") << kEmail << STScriptedReply::Json(407, "too many") << false
                               << "Too many requests. Please try again in an hour.";
}

void TestCancelFlow::sendFailureStopsTheCountdown()
{
    QFETCH(QString, receiver);
    QFETCH(STScriptedReply, reply);
    QFETCH(bool, errorLine);
    QFETCH(QString, toast);
    // An empty reply in the row means that nothing is scripted, so the service judges the address
    // itself, as in the 412 row.
    if (!reply.body.isEmpty())
        Service().SetReply("/send-code", reply);
    QVERIFY(OpenOverseas(receiver));
    Click(SendButton());
    QVERIFY(!SendButton()->isEnabled());
    // Waits for at most 20 seconds while the countdown runs for 60, so the button can only be free
    // again because the failure stopped the countdown.
    QTRY_VERIFY_WITH_TIMEOUT(SendButton()->isEnabled(), kAnswerWaitMs);
    QCOMPARE(SendButton()->text(), Tr("Get"));
    // A failure is reported in one place: either the error line or the toast, never both. The 407
    // row has the toast and an empty line.
    QCOMPARE(Tip(), errorLine ? Tr("Failed to send, please try again.") : QString());
    QCOMPARE(ToastText(), Tr(toast));
    if (errorLine)
        Grab(m_dialog, "send failed");
}

void TestCancelFlow::emptyReceiverSendsNothing_data()
{
    QTest::addColumn<bool>("overseas");
    QTest::newRow("overseas") << true;
    QTest::newRow("domestic, no mobile and no e-mail") << false;
}

void TestCancelFlow::emptyReceiverSendsNothing()
{
    QFETCH(bool, overseas);
    Cache().m_stMemberInfo.mobile.clear();
    Cache().m_stMemberInfo.email.clear();
    // The cast gives both branches of the conditional a common type, since pointers to two sibling
    // classes have none. The single blank counts as an empty address once it is trimmed.
    QVERIFY(overseas ? static_cast<CBaseCancelSub *>(OpenOverseas(" ")) : OpenDomestic());
    Click(SendButton());
    QCOMPARE(Tip(), Tr("Failed to send, please try again."));
    QVERIFY(SendButton()->isEnabled());
    QCOMPARE(SendButton()->text(), overseas ? Tr("Get") : Tr("Send vertification code"));
    QTest::qWait(200);
    // The error line must come from the dialog's own check, before anything reaches the network.
    QCOMPARE(Service().RequestCount(), 0);

    // A send of somebody else failing later is no result of this dialog.
    Handler().SendEmail("not-an-address", 11);
    QVERIFY(Service().WaitForRequests(1));
    // Wipes the dialog's own error from above, so text in the line after the wait could only come
    // from the foreign send.
    Find<QLabel>("label_tip")->clear();
    QTest::qWait(300);
    QVERIFY(Tip().isEmpty());
}

void TestCancelFlow::secondCancellationWaitsForTheFirst()
{
    const QJsonObject plain {{"name", ""}, {"coupon_text", ""}, {"link_params", ""}};
    // The 2500 ms leave room for the attempts below, whose pauses add up to 100 + 1100 + 200 =
    // 1400 ms. Lengthening them means lengthening the delay too, or the answer arrives before the
    // checks.
    Service().SetReply("/unsubscribe", STScriptedReply::Json(200, "ok", plain).Delayed(2500));
    QVERIFY(OpenOverseas(kEmail));
    TypeCode("123456");
    Click(CancelNowButton());
    QVERIFY(Service().WaitForRequests(1));
    QTest::qWait(100);
    Grab(m_dialog, "code dialog overlay");

    // The overlay covers the button; a second press by the keyboard, a second later (a body
    // with another time stamp, which the transport sends again), changes nothing either.
    QTest::qWait(1100);
    CancelNowButton()->setFocus();
    // Three ways around the overlay: Space presses the focused button, Escape asks the dialog to
    // reject, and closing the window handle acts like the close button of the window system.
    QTest::keyClick(CancelNowButton(), Qt::Key_Space);
    QTest::keyClick(m_dialog, Qt::Key_Escape);
    QVERIFY(m_dialog->windowHandle());
    m_dialog->windowHandle()->close();
    QTest::qWait(200);
    QVERIFY(m_dialog && m_dialog->isVisible());
    QCOMPARE(Service().RequestsTo("/unsubscribe"), 1);
    // The refused attempts must not count as abandoning the flow, which would have emptied the
    // reasons.
    QCOMPARE(Cache().GetReportReasonInfo().reason_ids, QVector<int>({2, 3}));

    QTRY_VERIFY_WITH_TIMEOUT(Opened<CCancelSubSuccTip>(), kAnswerWaitMs);
    QVERIFY(!m_dialog);
    QVERIFY(!Opened<CCancelSubFailedTip>());
    QCOMPARE(Service().RequestsTo("/unsubscribe"), 1);
}

void TestCancelFlow::changeLinkAsksForTheChoiceOfEmail()
{
    QSignalSpy asked(CWidgetSupport::Instance(), &CWidgetSupport::signalShowChangeEmailWindow);
    QVERIFY(OpenOverseas(m_member.notify_email));
    QVERIFY(CWindowHarness::ClickAnyLink(Find<QLabel>("label_cancel_sub_change")));
    QCOMPARE(asked.count(), 1);
    // The signal carries the address in use and the subscription, so the choice dialog can
    // preselect the one and hand on the other.
    QCOMPARE(asked.at(0).at(0).toString(), m_member.notify_email);
    const auto info = asked.at(0).at(1).value<CUIPermissionItem::STCancelSubscribeInfo>();
    QCOMPARE(info.id, 101);
    QCOMPARE(info.name, Benefit().name);
    QTRY_VERIFY(!m_dialog);
}

void TestCancelFlow::choiceOfEmail_data()
{
    QTest::addColumn<QString>("notify");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("clickNotify");
    QTest::addColumn<QString>("chosen");

    const QString notify = "notice." + kEmail;
    QTest::newRow("account e-mail kept") << notify << kEmail << false << kEmail;
    // Here the current address equals the notification address, so the second row is checked from
    // the start and no click is needed.
    QTest::newRow("notification pre-selected") << notify << notify << false << notify;
    QTest::newRow("notification chosen") << notify << kEmail << true << notify;
    QTest::newRow("notification not set") << QString() << kEmail << false << kEmail;
    QTest::newRow("notification like markup")
        << "<b>lea</b>@example.org" << kEmail << true << "<b>lea</b>@example.org";
}

void TestCancelFlow::choiceOfEmail()
{
    QFETCH(QString, notify);
    QFETCH(QString, current);
    QFETCH(bool, clickNotify);
    QFETCH(QString, chosen);
    Cache().m_stMemberInfo.notify_email = notify;
    QSignalSpy asked(CWidgetSupport::Instance(), &CWidgetSupport::signalShowCancelSubWindow);
    QPointer<CUIChangeEmail> choice
        = new CUIChangeEmail(current, QVariant::fromValue(Benefit(2, 102)), m_window);
    choice->open();
    QVERIFY(QTest::qWaitForWindowExposed(choice));
    const QList<CSingleItem *> rows = choice->findChildren<CSingleItem *>();
    // The first row is the account address, the second the notification address; the checks below
    // depend on that order.
    QCOMPARE(rows.size(), 2);
    QRadioButton *notifyButton = rows.at(1)->GetButton();
    QCOMPARE(notifyButton->isVisible(), !notify.isEmpty());
    // Also right for the row without a notification address: the current one is then the account
    // address and differs from the empty text.
    QCOMPARE(notifyButton->isChecked(), current == notify);
    QCOMPARE(rows.at(0)->GetButton()->isChecked(), current == kEmail);
    auto *notifyLabel = rows.at(1)->findChild<QLabel *>("label_single_item_info");
    QCOMPARE(notifyLabel->text(), notify.isEmpty() ? Tr("Not set") : notify);
    QCOMPARE(notifyLabel->textFormat(), Qt::PlainText);
    const bool markup = notify.contains('<');
    Grab(choice,
         notify.isEmpty() ? "choice of email, no notification"
                          : (markup ? "choice of email, address like markup" : "choice of email"));
    if (clickNotify)
        Click(notifyButton);

    // The public connect call adds no second connection.
    choice->connectSignalAndSlot();
    Click(choice->findChild<QPushButton *>("button_change_email_next"));
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.at(0).at(0).toString(), chosen);
    QCOMPARE(asked.at(0).at(1).value<CUIPermissionItem::STCancelSubscribeInfo>().id, 102);
    QTRY_VERIFY(!choice);
}

void TestCancelFlow::accountInformationLinkKeepsTheChoiceOpen()
{
    QPointer<CUIChangeEmail> choice
        = new CUIChangeEmail(kEmail, QVariant::fromValue(Benefit()), m_window);
    choice->open();
    QVERIFY(QTest::qWaitForWindowExposed(choice));
    QVERIFY(
        CWindowHarness::ClickAnyLink(choice->findChild<QLabel *>("label_change_email_tail_tip")));
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened.at(0), QUrl(Handler().GetUrl(PageAccountInformation)));
    // Time for an unwanted closing to take effect; checked at once, the dialog would look open in
    // any case.
    QTest::qWait(100);
    QVERIFY(choice && choice->isVisible());
    choice->close();
}

void TestCancelFlow::claimOpensTheAccountCentreWithTheOffer_data()
{
    QTest::addColumn<QJsonObject>("linkParams");
    QTest::addColumn<QString>("couponId");

    QTest::newRow("separators in a value")
        << QJsonObject {{"coupon_id", "C&20&signal=x"}, {"source", "unsubscribe"}}
        << "C&20&signal=x";
    QTest::newRow("empty parameters") << QJsonObject() << QString();
}

void TestCancelFlow::claimOpensTheAccountCentreWithTheOffer()
{
    QFETCH(QJsonObject, linkParams);
    QFETCH(QString, couponId);
    STCatalog catalog = CAccountSamples::Catalog();
    catalog.coupon.linkParams = linkParams;
    // Set before the cancellation, as the coupon comes back in the answer to /unsubscribe.
    m_service->Store().SetCatalog(catalog);
    QVERIFY(OpenOverseas(kEmail));
    RequestAndTypeCode(kEmail);
    Click(CancelNowButton());
    QTRY_VERIFY_WITH_TIMEOUT(Opened<CCancelSubDiscountSuccTip>(), kAnswerWaitMs);
    QPointer<CCancelSubDiscountSuccTip> tip = Opened<CCancelSubDiscountSuccTip>();
    Click(tip->findChild<QPushButton *>("button_get"));
    QTRY_VERIFY(!tip);

    QCOMPARE(m_opened.size(), 1);
    const QUrl opened = m_opened.at(0);
    const QString centre = Handler().GetUrl(PageAccountCenter);
    // Compares the part before the query only, because the offer's parameters change what follows.
    // Without a "?" indexOf gives -1, and left(-1) returns the whole text.
    QVERIFY2(opened.toString().startsWith(centre.left(centre.indexOf('?'))),
             qPrintable(opened.toString()));
    const QUrlQuery query(opened);
    QCOMPARE(query.allQueryItemValues("signal").size(), 1);
    QCOMPARE(query.queryItemValue("coupon_id", QUrl::FullyDecoded), couponId);
    QVERIFY(!opened.toString(QUrl::FullyDecoded).contains(m_member.token));
    // With no parameters in the offer nothing may be added: the page opens exactly as GetUrl gives
    // it.
    if (couponId.isEmpty())
        QCOMPARE(opened, QUrl(centre));
}

void TestCancelFlow::longCouponNameIsElided()
{
    const QString name = "Stay with us and keep every feature of the studio for another year";
    const QString text = "A coupon of 20% off your next year, valid for thirty days after today";
    // Built directly, without a cancellation, to control both texts. With the member window as
    // parent, CloseAll still reaches it if a check fails early.
    auto *tip = new CCancelSubDiscountSuccTip(name, text, QString(), m_window);
    tip->open();
    QVERIFY(QTest::qWaitForWindowExposed(tip));
    auto *nameLabel = tip->findChild<QLabel *>("label_cancel_sub_coupon_name");
    auto *textLabel = tip->findChild<QLabel *>("label_cancel_sub_coupon_text");
    QVERIFY(nameLabel->text().endsWith(QChar(0x2026)));
    // Takes the ellipsis off the end and checks that the rest is an unchanged beginning of the
    // name, so the cut is at the end and nowhere else.
    QVERIFY(name.startsWith(nameLabel->text().chopped(1)));
    QVERIFY(nameLabel->width() <= 220);
    QVERIFY(nameLabel->fontMetrics().horizontalAdvance(nameLabel->text()) <= nameLabel->width());
    QCOMPARE(textLabel->text(), text);
    QVERIFY(textLabel->width() <= 170);
    // Taller than one line of its font: the coupon text is wrapped within its 170 pixels, whereas
    // the name is cut.
    QVERIFY(textLabel->height() > textLabel->fontMetrics().height());
    Grab(tip, "offer tip, long coupon");
    tip->close();
}

void TestCancelFlow::operateAgainOpensAFreshDialog_data()
{
    QTest::addColumn<bool>("overseas");
    QTest::addColumn<bool>("switchToEmail");
    QTest::addColumn<QString>("receiver");

    QTest::newRow("overseas: the account e-mail") << true << false << kEmail;
    QTest::newRow("domestic text message") << false << false << kMobile;
    QTest::newRow("domestic e-mail") << false << true << kEmail;
}

void TestCancelFlow::operateAgainOpensAFreshDialog()
{
    QFETCH(bool, overseas);
    QFETCH(bool, switchToEmail);
    QFETCH(QString, receiver);
    Service().SetReply("/unsubscribe", STScriptedReply::Json(460, "other"));
    // The overseas dialog opens with the notification address, while the row expects the account
    // address afterwards, so the new dialog does not take over the address. The domestic rows do
    // return to the kind of receiver in use before.
    QVERIFY(overseas ? static_cast<CBaseCancelSub *>(OpenOverseas(m_member.notify_email))
                     : OpenDomestic());
    if (switchToEmail)
        QVERIFY(CWindowHarness::ClickAnyLink(Find<QLabel>("label_cancel_sub_change")));
    TypeCode("123456");
    Click(CancelNowButton());
    QTRY_VERIFY_WITH_TIMEOUT(Opened<CCancelSubFailedTip>(), kAnswerWaitMs);
    QPointer<CCancelSubFailedTip> tip = Opened<CCancelSubFailedTip>();
    Click(tip->findChild<QPushButton *>("button_again"));
    QTRY_VERIFY(!tip);

    // The tip opened this dialog, not Show, so m_dialog is set by hand; Find and cleanup depend on
    // it.
    m_dialog = Opened<CBaseCancelSub>();
    QVERIFY(m_dialog);
    QCOMPARE(qobject_cast<CUICancelSub *>(m_dialog) != nullptr, overseas);
    QCOMPARE(Find<QLineEdit>("edit_cancel_sub_receiver")->text(), receiver);
    QCOMPARE(Find<QLineEdit>("edit_email")->text(), QString());
}

void TestCancelFlow::expiredSignInClosesTheMemberWindow()
{
    // The facade opens no sign-in dialog of its own here: it would wait for the person.
    CMemberManager::GetInstance()->EnableUI(false);
    Service().SetReply("/unsubscribe", STScriptedReply::Json(401, "expired"));
    QVERIFY(OpenOverseas(kEmail));
    TypeCode("123456");
    Click(CancelNowButton());
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog, kAnswerWaitMs);
    // Started once the dialog is gone, which is shortly after the answer. The window must then
    // stay for at least 1400 ms, and the wait below allows it 5 seconds to close.
    QElapsedTimer sinceAnswer;
    sinceAnswer.start();
    const QPointer<CUIMemberInfo> window = m_window;
    QTRY_VERIFY(Cache().m_stMemberInfo.token.isEmpty());
    QVERIFY(!Opened<CCancelSubFailedTip>());
    // The token is already gone here but the window still stands, so dropping the sign-in and
    // closing the window are separate steps.
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(!window, 5000);
    QVERIFY(sinceAnswer.elapsed() >= 1400);
}

KX_WINDOW_TEST_MAIN(TestCancelFlow)
#include "tst_cancelflow.moc"
