/*
 * Cancels a subscription from the member window against a local account service, once for an
 * overseas member with a code sent by e-mail and once for a domestic member with a code sent by
 * text message. A single sign-in fills the member cache, and a copy of it is kept; before each
 * case the service account and the cache are put back from the kept copies, so neither case sees
 * the other's cancellation. A case opens the window, clicks a card button, answers the
 * confirmation and the questionnaire, and types the code read from the service's store. It then
 * compares the request the service received and the buttons of the rebuilt cards. The helpers must
 * run in that order, because each dialog is brought up by the step before it.
 */
#include "CWindowHarness.h"
#include "SignInTestTools.h"

#include "CAccountSamples.h"
#include "CAccountService.h"
#include "CCacheMemberData.h"
#include "CCancelSubConfirm.h"
#include "CCancelSubDiscountSuccTip.h"
#include "CCancelSubQuestion.h"
#include "CCheckBox.h"
#include "CGifButton.h"
#include "CHostResolver.h"
#include "CInternalCancelSub.h"
#include "CLoadingWidget.h"
#include "CMemberHandler.h"
#include "CMemberManager.h"
#include "CParseMemberInfo.h"
#include "CPublicFunction.h"
#include "CSingleItem.h"
#include "CUICancelSub.h"
#include "CUIChangeEmail.h"
#include "CUIMemberInfo.h"
#include "CUIPermissionItem.h"
#include "CUrlOpener.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QtTest>

using namespace SignInTestTools;

namespace {

const QString kEmail = "lea@kxmember.test";
const QString kPassword = "secret-9";
// Upper limit for steps that need an answer from the service. The waits end as soon as their
// condition holds, so a passing run does not spend this time.
constexpr int kAnswerWaitMs = 20000;
// The sample benefit cancellable in the program, and its child benefit.
const QString kBenefit = "Studio Pro";
constexpr int kBenefitId = 101;
constexpr int kChildId = 102;

// Enough of a host style sheet to see the dialogs over the window.
const char *const kStyleSheet
    = "CBaseCancelSub, CUIChangeEmail { qproperty-linkColor: #1a73e8; }"
      "CInnerDialogBase { background: #ffffff; }"
      "QLabel#label_line { background: #dddddd; }"
      "QLineEdit { border: 1px solid #cccccc; border-radius: 3px; padding: 0 6px; }";

// Climbs the parent chain by object name, starting at the parent, so a widget never counts as
// inside itself. CardButton relies on it to tell apart buttons that share one name.
bool IsInside(const QWidget *widget, const char *ancestorName)
{
    for (const QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (up->objectName() == ancestorName)
            return true;
    }
    return false;
}

} // namespace

class TestWindowCancelFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanup();

    void overseasCancelsByTheNotificationAddress();
    void domesticCancelsAChildByTextMessage();

private:
    CLocalAccountService &Service() { return m_service->Service(); }
    // Opens the window and waits until the opening's refresh is built in, overlay down.
    bool OpenWindow();
    template<typename T> T *Opened() const;
    CUIPermissionItem *Card() const;
    // The visible button of the card's head row or, with child, of its child benefit.
    QPushButton *CardButton(const char *name, bool child) const;
    void Click(QWidget *widget);
    // Confirms, ticks the reasons (typing the other one's text when it is among them) and
    // cancels the plan: the code dialog follows.
    void ConfirmWithReasons(const QVector<int> &reasons, const QString &otherText);
    // Asks for a code to the dialog's receiver and types the one the service sent.
    void RequestAndTypeCode(CBaseCancelSub *dialog, const QString &address);
    // The cancellation as the service got it, after Cancel Subscription Now.
    QJsonObject CancelNow(CBaseCancelSub *dialog);
    // The offer tip closes; the facade's refresh rebuilds the window.
    void CloseTipAndAwaitRebuild();
    void Grab(QWidget *widget, const QString &state)
    {
        CWindowHarness::Grab(widget, m_flow + " " + state);
    }

    std::unique_ptr<CAccountService> m_service;
    STSampleAccount m_account;
    // The cached member as it stood after sign-in; init() copies it back over whatever a case
    // left.
    STMemberInfo m_member;
    // Turns null by itself when the window is destroyed, so the delete in cleanup() also works for
    // a case that failed before opening one.
    QPointer<CUIMemberInfo> m_window;
    // Set first in each case. It prefixes the names of the grabbed pictures, which keeps the two
    // flows apart where they show the same dialog.
    QString m_flow;
};

void TestWindowCancelFlow::initTestCase_data()
{
    CWindowHarness::AddLanguageRows();
}

void TestWindowCancelFlow::initTestCase()
{
    m_service = CAccountService::StartInBundle();
    QVERIFY(m_service);
    SetProductIdentity("PC-9", "KXBrand");
    Cache().m_strGuestUuid = "guest-9";
    Cache().m_strGuestID = "G-9";
    CCacheMemberData::s_isOverseas = true;
    m_account = m_service->Store().AddAccount(
        CAccountSamples::Member(kEmail, CPublicFunction::encryptMd5(kPassword)));
    // These replacements report success without doing anything, so a link or a host lookup passed
    // to them needs neither a browser nor a network.
    CUrlOpener::SetBrowser([](const QUrl &) { return true; });
    CHostResolver::SetResolver([](const QString &) { return true; });
    qApp->setStyleSheet(kStyleSheet);

    // As in a host: the facade's queued handling fills the member cache, the reasons included;
    // its own prompts stay off.
    CMemberManager::GetInstance()->EnableUI(false);
    CParseMemberInfo::RemoveMemberData();
    // The spy exists before LogIn() is called, so an early answer cannot be missed.
    QSignalSpy signedIn(&Handler(), &CMemberHandler::SignalLoginResult);
    QVERIFY(Handler().LogIn(kEmail, kPassword, QString(), QString()));
    QVERIFY(signedIn.wait(kAnswerWaitMs));
    // The login signal alone is not enough: the queued handling may still be filling the cache.
    // The reasons and the token are polled for, and only then is the copy taken that later cases
    // start from.
    QTRY_VERIFY_WITH_TIMEOUT(!Cache().GetQuestionInfo().isEmpty(), kAnswerWaitMs);
    QTRY_VERIFY(!Cache().m_stMemberInfo.token.isEmpty());
    m_member = Cache().m_stMemberInfo;
    QTest::qWait(300);
}

void TestWindowCancelFlow::init()
{
    CWindowHarness::SetRowLanguage();
    // Each case cancels from the service's untouched benefits.
    m_service->Store().UpdateAccount(m_account);
    // A finished case has refreshed the cache with a cancelled benefit; the copy from sign-in
    // undoes that.
    Cache().m_stMemberInfo = m_member;
    Cache().m_nMemberState = 1;
    Cache().GetReportReasonInfo() = {};
    // Without this, the count of text-message requests and the last cancellation body could come
    // from an earlier case.
    Service().ClearRequests();
}

// The window is deleted before the stop signal, so none of its widgets is left to react to it, and
// the event loop then runs for 50 ms to let queued work finish. The overseas flag is set back here
// because the domestic case clears it and may return early.
void TestWindowCancelFlow::cleanup()
{
    delete m_window;
    emit Handler().SignalStopRequest();
    QTest::qWait(50);
    Service().ClearReplies();
    CCacheMemberData::s_isOverseas = true;
}

// Gives false on a time-out so that the caller's QVERIFY ends the case. Clicking earlier would
// risk hitting cards that the refresh is about to replace.
bool TestWindowCancelFlow::OpenWindow()
{
    QSignalSpy coupons(&Handler(), &CMemberHandler::SignalGetCouponCountResult);
    m_window = new CUIMemberInfo(nullptr, nullptr);
    if (!CWindowHarness::ShowAndWait(m_window) || !coupons.wait(kAnswerWaitMs))
        return false;
    auto *overlay = m_window->findChild<CLoadingWidget *>();
    QMovie *spinner = overlay ? overlay->findChild<QMovie *>() : nullptr;
    // The order matters: a missing spinner ends the expression before the lambda can dereference
    // it, and the card is looked for only once the overlay has stopped.
    return spinner
        && QTest::qWaitFor([spinner] { return spinner->state() != QMovie::Running; }, 3000)
        && Card();
}

// Hidden dialogs of the same type are skipped, and null means none is showing yet. That lets
// callers poll it inside QTRY_VERIFY.
template<typename T> T *TestWindowCancelFlow::Opened() const
{
    for (T *found : m_window->findChildren<T *>()) {
        if (found->isVisible())
            return found;
    }
    return nullptr;
}

// Searches anew on each call, because a rebuild replaces the cards and a kept pointer would
// dangle. Cards are told apart by title text, so each one must have a label_title.
CUIPermissionItem *TestWindowCancelFlow::Card() const
{
    for (CUIPermissionItem *card : m_window->findChildren<CUIPermissionItem *>()) {
        if (card->findChild<QLabel *>("label_title")->text() == kBenefit)
            return card;
    }
    return nullptr;
}

// The head row and the child benefit use the same object names, so being under widget_gray decides
// between them. Null is a valid answer, used to show that a button is gone, but Card() itself must
// exist.
QPushButton *TestWindowCancelFlow::CardButton(const char *name, bool child) const
{
    for (QPushButton *button : Card()->findChildren<QPushButton *>(name)) {
        if (button->isVisible() && IsInside(button, "widget_gray") == child)
            return button;
    }
    return nullptr;
}

// A failed QVERIFY returns from this helper alone; the caller carries on with the failure
// recorded.
void TestWindowCancelFlow::Click(QWidget *widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton);
}

void TestWindowCancelFlow::ConfirmWithReasons(const QVector<int> &reasons, const QString &otherText)
{
    CCancelSubConfirm *confirm = nullptr;
    // The assignment sits inside the polled expression, so the dialog is searched for again on
    // each try and the pointer holds the one that was finally visible.
    QTRY_VERIFY((confirm = Opened<CCancelSubConfirm>()) != nullptr);
    Grab(confirm, "confirmation");
    Click(confirm->findChild<QPushButton *>("button_cancel_sub_confirm_yes"));

    // The service's reasons were fetched at sign-in: the questionnaire comes next.
    CCancelSubQuestion *question = nullptr;
    QTRY_VERIFY((question = Opened<CCancelSubQuestion>()) != nullptr);
    // Boxes are clicked in the order the dialog's children are listed; the order inside `reasons`
    // has no effect on the clicks.
    for (CCheckBox *box : question->findChildren<CCheckBox *>("checkBox_cancel_sub_reason")) {
        if (reasons.contains(box->property("reasonID").toInt()))
            Click(box);
    }
    // The ticking comes first because the text field has to be showing before anything is typed
    // into it.
    if (!otherText.isEmpty()) {
        auto *other = question->findChild<QTextEdit *>("textEdit_cancel_sub_other_reason");
        QVERIFY(other->isVisible());
        other->setFocus();
        QTest::keyClicks(other, otherText);
    }
    Grab(question, "reasons");
    auto *cancelPlan = question->findChild<QPushButton *>("button_cancel_sub_question_cancel");
    // A click on a disabled button does nothing, so checking here reports the cause instead of a
    // later time-out on the code dialog.
    QVERIFY(cancelPlan->isEnabled());
    Click(cancelPlan);
}

void TestWindowCancelFlow::RequestAndTypeCode(CBaseCancelSub *dialog, const QString &address)
{
    QCOMPARE(dialog->findChild<QLineEdit *>("edit_cancel_sub_receiver")->text(), address);
    Click(dialog->findChild<CGifButton *>("button_get"));
    // The code is looked up under the expected address, so one issued for a different receiver
    // would time out here.
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->Store().LastCode(address).isEmpty(), kAnswerWaitMs);
    QTest::keyClicks(dialog->findChild<QLineEdit *>("edit_email"),
                     m_service->Store().LastCode(address));
}

QJsonObject TestWindowCancelFlow::CancelNow(CBaseCancelSub *dialog)
{
    Grab(dialog, "code typed");
    // Turns null when the dialog is destroyed, which is taken as the end of the cancellation.
    const QPointer<CBaseCancelSub> guard(dialog);
    // Two buttons share the name button_get. The one that requests the code is a CGifButton and is
    // skipped; the plain one cancels.
    for (QPushButton *button : dialog->findChildren<QPushButton *>("button_get")) {
        if (!qobject_cast<CGifButton *>(button))
            QTest::mouseClick(button, Qt::LeftButton);
    }
    // An empty object makes the caller's comparisons fail, since a missing type reads as 0.
    if (!QTest::qWaitFor([&guard] { return !guard; }, kAnswerWaitMs))
        return {};
    return Service().LastBodyOf("/unsubscribe");
}

void TestWindowCancelFlow::CloseTipAndAwaitRebuild()
{
    // Must be taken before the tip closes. Its turning null proves the rebuild; otherwise the
    // checks could pass or fail on the old card's buttons.
    const QPointer<CUIPermissionItem> before = Card();
    CCancelSubDiscountSuccTip *tip = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((tip = Opened<CCancelSubDiscountSuccTip>()) != nullptr, kAnswerWaitMs);
    Grab(tip, "offer tip");
    const QPointer<CCancelSubDiscountSuccTip> guard(tip);
    QTest::keyClick(tip, Qt::Key_Escape);
    QTRY_VERIFY(!guard);
    QTRY_VERIFY_WITH_TIMEOUT(!before, kAnswerWaitMs);
    // The layout shows the new cards on its next turn.
    QTRY_VERIFY(Card() && Card()->isVisible());
    Grab(m_window, "rebuilt window");
}

void TestWindowCancelFlow::overseasCancelsByTheNotificationAddress()
{
    m_flow = "overseas";
    QVERIFY(OpenWindow());
    Click(CardButton("button_cancel", false));
    ConfirmWithReasons({3, 1}, "Too slow to start");
    // Failed checks in the helper return only from the helper, so the case has to stop itself
    // here.
    if (QTest::currentTestFailed())
        return;

    // The account's e-mail first; "Change" lets the member pick the notification address.
    CUICancelSub *code = nullptr;
    QTRY_VERIFY((code = Opened<CUICancelSub>()) != nullptr);
    QCOMPARE(code->findChild<QLineEdit *>("edit_cancel_sub_receiver")->text(), kEmail);
    QVERIFY(CWindowHarness::ClickAnyLink(code->findChild<QLabel *>("label_cancel_sub_change")));
    CUIChangeEmail *choice = nullptr;
    QTRY_VERIFY((choice = Opened<CUIChangeEmail>()) != nullptr);
    const QList<CSingleItem *> rows = choice->findChildren<CSingleItem *>();
    QCOMPARE(rows.size(), 2);
    // The second row is the notification address, as the receiver compared in the next dialog
    // confirms.
    Click(rows.at(1)->GetButton());
    Grab(choice, "choice of e-mail");
    Click(choice->findChild<QPushButton *>("button_change_email_next"));

    QTRY_VERIFY((code = Opened<CUICancelSub>()) != nullptr);
    RequestAndTypeCode(code, m_account.noticeEmail);
    // Read before CancelNow(), which waits until the dialog and its fields are destroyed.
    const QString typed = code->findChild<QLineEdit *>("edit_email")->text();
    const QJsonObject sent = CancelNow(code);
    // The head row's button sends type 1 with the benefit's id, 101; the child's button in the
    // domestic case sends type 2 with 102.
    QCOMPARE(sent.value("type").toInt(), 1);
    QCOMPARE(sent.value("id").toInt(), kBenefitId);
    QCOMPARE(sent.value("code").toString(), typed);
    QCOMPARE(sent.value("reason_ids").toArray(), QJsonArray({3, 1}));
    QCOMPARE(sent.value("other_text").toString(), QString("Too slow to start"));
    QVERIFY(!sent.contains("code_type"));

    // Cancelled: the rebuilt card offers Renew in place of Cancel Subscription.
    CloseTipAndAwaitRebuild();
    QVERIFY(CardButton("button_renew", false));
    QVERIFY(!CardButton("button_cancel", false));
    // Cancelling the card's own subscription leaves its child benefit running.
    QVERIFY(CardButton("button_cancel", true));
}

void TestWindowCancelFlow::domesticCancelsAChildByTextMessage()
{
    m_flow = "domestic";
    // Set before the window is built, so nothing in it is created for an overseas member.
    CCacheMemberData::s_isOverseas = false;
    QVERIFY(OpenWindow());
    Click(CardButton("button_cancel", true));
    ConfirmWithReasons({2}, QString());
    if (QTest::currentTestFailed())
        return;

    // The member has a mobile number: the code goes by text message.
    CInternalCancelSub *code = nullptr;
    QTRY_VERIFY((code = Opened<CInternalCancelSub>()) != nullptr);
    RequestAndTypeCode(code, m_account.mobile);
    QCOMPARE(Service().RequestsTo("/send-sms-code"), 1);
    const QString typed = code->findChild<QLineEdit *>("edit_email")->text();
    const QJsonObject sent = CancelNow(code);
    QCOMPARE(sent.value("type").toInt(), 2);
    QCOMPARE(sent.value("id").toInt(), kChildId);
    QCOMPARE(sent.value("code").toString(), typed);
    QCOMPARE(sent.value("code_type").toString(), QString("sms"));
    QCOMPARE(sent.value("reason_ids").toArray(), QJsonArray({2}));
    // A missing key would pass too, because it also reads as an empty string.
    QCOMPARE(sent.value("other_text").toString(), QString());

    // The child benefit offers Renew now; the card's own subscription still runs.
    CloseTipAndAwaitRebuild();
    // The child's renewal button is named button_buy, while the head row's is button_renew.
    QVERIFY(CardButton("button_buy", true));
    QVERIFY(!CardButton("button_cancel", true));
    QVERIFY(CardButton("button_cancel", false));
}

KX_WINDOW_TEST_MAIN(TestWindowCancelFlow)
#include "tst_windowcancelflow.moc"
