#include "CWindowHarness.h"
#include "MemberWindowTools.h"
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
#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QtTest>

using namespace MemberWindowTools;
using namespace SignInTestTools;

namespace {

const QString kEmail = "lea@kxmember.test";
const QString kPassword = "secret-9";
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

bool IsInside(const QWidget *widget, const char *ancestorName)
{
    for (const QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (up->objectName() == ancestorName)
            return true;
    }
    return false;
}

} // namespace

class TestMemberWindowFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanup();

    void activeCardsFirstThenExpiredInReverse();
    void foldingSurvivesARebuildThatShowsTheList();
    void overseasCancelsByTheNotificationAddress();
    void domesticCancelsAChildByTextMessage();

private:
    CLocalAccountService &Service() { return m_service->Service(); }
    // Opens the member's window on these "/permissions" entries of the service and waits until
    // the opening's refresh is built in and the overlay is down.
    bool OpenMemberWith(const QJsonArray &benefits);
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
    STMemberInfo m_member;
    QPointer<CUIMemberInfo> m_window;
    QString m_flow;
};

void TestMemberWindowFlow::initTestCase_data()
{
    CWindowHarness::AddLanguageRows();
}

void TestMemberWindowFlow::initTestCase()
{
    m_service = CAccountService::StartInBundle();
    QVERIFY(m_service);
    SetProductIdentity("PC-9", "KXBrand");
    Cache().m_strGuestUuid = "guest-9";
    Cache().m_strGuestID = "G-9";
    CCacheMemberData::s_isOverseas = true;
    m_account = m_service->Store().AddAccount(
        CAccountSamples::Member(kEmail, CPublicFunction::encryptMd5(kPassword)));
    CUrlOpener::SetBrowser([](const QUrl &) { return true; });
    CHostResolver::SetResolver([](const QString &) { return true; });
    CWindowHarness::SetTestStyleSheet(kStyleSheet);

    // As in a host: the facade's queued handling fills the member cache, the reasons included;
    // its own prompts stay off.
    CMemberManager::GetInstance()->EnableUI(false);
    CParseMemberInfo::RemoveMemberData();
    const std::optional<STMemberInfo> member = SignInMember(kEmail, kPassword);
    QVERIFY(member);
    m_member = *member;
}

void TestMemberWindowFlow::init()
{
    CWindowHarness::SetRowLanguage();
    Cache().m_stMemberInfo = m_member;
    Cache().m_nMemberState = 1;
    Cache().GetReportReasonInfo() = {};
    Service().ClearRequests();
}

void TestMemberWindowFlow::cleanup()
{
    delete m_window;
    emit Handler().SignalStopRequest();
    QTest::qWait(50);
    Service().ClearReplies();
    CCacheMemberData::s_isOverseas = true;
}

bool TestMemberWindowFlow::OpenMemberWith(const QJsonArray &benefits)
{
    STSampleAccount account = m_account;
    account.benefits = benefits;
    m_service->Store().UpdateAccount(account);
    QSignalSpy coupons(&Handler(), &CMemberHandler::SignalGetCouponCountResult);
    m_window = new CUIMemberInfo(nullptr, nullptr);
    return CWindowHarness::ShowAndWait(m_window) && coupons.wait(kAnswerWaitMs)
        && QTest::qWaitFor([this] { return !OverlayUp(m_window); }, 3000);
}

template<typename T> T *TestMemberWindowFlow::Opened() const
{
    for (T *found : m_window->findChildren<T *>()) {
        if (found->isVisible())
            return found;
    }
    return nullptr;
}

CUIPermissionItem *TestMemberWindowFlow::Card() const
{
    for (CUIPermissionItem *card : m_window->findChildren<CUIPermissionItem *>()) {
        if (card->findChild<QLabel *>("label_title")->text() == kBenefit)
            return card;
    }
    return nullptr;
}

QPushButton *TestMemberWindowFlow::CardButton(const char *name, bool child) const
{
    for (QPushButton *button : Card()->findChildren<QPushButton *>(name)) {
        if (button->isVisible() && IsInside(button, "widget_gray") == child)
            return button;
    }
    return nullptr;
}

void TestMemberWindowFlow::Click(QWidget *widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton);
}

void TestMemberWindowFlow::ConfirmWithReasons(const QVector<int> &reasons, const QString &otherText)
{
    CCancelSubConfirm *confirm = nullptr;
    QTRY_VERIFY((confirm = Opened<CCancelSubConfirm>()) != nullptr);
    Grab(confirm, "confirmation");
    Click(confirm->findChild<QPushButton *>("button_cancel_sub_confirm_yes"));

    // The service's reasons were fetched at sign-in: the questionnaire comes next.
    CCancelSubQuestion *question = nullptr;
    QTRY_VERIFY((question = Opened<CCancelSubQuestion>()) != nullptr);
    for (CCheckBox *box : question->findChildren<CCheckBox *>("checkBox_cancel_sub_reason")) {
        if (reasons.contains(box->property("reasonID").toInt()))
            Click(box);
    }
    if (!otherText.isEmpty()) {
        auto *other = question->findChild<QTextEdit *>("textEdit_cancel_sub_other_reason");
        QVERIFY(other->isVisible());
        other->setFocus();
        QTest::keyClicks(other, otherText);
    }
    Grab(question, "reasons");
    auto *cancelPlan = question->findChild<QPushButton *>("button_cancel_sub_question_cancel");
    QVERIFY(cancelPlan->isEnabled());
    Click(cancelPlan);
}

void TestMemberWindowFlow::RequestAndTypeCode(CBaseCancelSub *dialog, const QString &address)
{
    QCOMPARE(dialog->findChild<QLineEdit *>("edit_cancel_sub_receiver")->text(), address);
    Click(dialog->findChild<CGifButton *>("button_get"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->Store().LastCode(address).isEmpty(), kAnswerWaitMs);
    QTest::keyClicks(dialog->findChild<QLineEdit *>("edit_email"),
                     m_service->Store().LastCode(address));
}

QJsonObject TestMemberWindowFlow::CancelNow(CBaseCancelSub *dialog)
{
    Grab(dialog, "code typed");
    const QPointer<CBaseCancelSub> guard(dialog);
    for (QPushButton *button : dialog->findChildren<QPushButton *>("button_get")) {
        if (!qobject_cast<CGifButton *>(button))
            QTest::mouseClick(button, Qt::LeftButton);
    }
    if (!QTest::qWaitFor([&guard] { return !guard; }, kAnswerWaitMs))
        return {};
    return Service().LastBodyOf("/unsubscribe");
}

void TestMemberWindowFlow::CloseTipAndAwaitRebuild()
{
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

void TestMemberWindowFlow::activeCardsFirstThenExpiredInReverse()
{
    QVERIFY(
        OpenMemberWith({WireBenefit("901", "First", true), WireBenefit("902", "Second", false),
                        WireBenefit("903", "Third", true), WireBenefit("904", "Fourth", false)}));
    const QList<CUIPermissionItem *> cards = CardsInOrder(m_window);
    QStringList names;
    for (CUIPermissionItem *card : cards)
        names << card->findChild<QLabel *>("label_title")->text();
    QCOMPARE(names, QStringList({"First", "Third", "Fourth", "Second"}));
    auto *header = m_window->findChild<QLabel *>("label_title_ex");
    QVERIFY(header->isVisible());
    QCOMPARE(header->text(), Tr("Expired Benefits"));
    // The header comes after the active cards and before the expired ones.
    QVERIFY(header->mapTo(m_window, QPoint()).y() > cards.at(1)->mapTo(m_window, QPoint()).y());
    QVERIFY(header->mapTo(m_window, QPoint()).y() < cards.at(2)->mapTo(m_window, QPoint()).y());
    // The member view: the title greets the member, not the visitor.
    QVERIFY(m_window->findChild<QLabel *>("label_email")->isVisible());
    QVERIFY(!m_window->findChild<QLabel *>("label_guest")->isVisible());
    CWindowHarness::Grab(m_window, "member view expired open");
}

void TestMemberWindowFlow::foldingSurvivesARebuildThatShowsTheList()
{
    QVERIFY(
        OpenMemberWith({WireBenefit("901", "First", true), WireBenefit("902", "Second", false)}));
    auto *box = m_window->findChild<QCheckBox *>("chk_hide");
    QCOMPARE(box->text(), Tr("Show less"));
    const QPointer<CUIPermissionItem> expired = CardsInOrder(m_window).last();
    QVERIFY(expired->isVisible());
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(box->text(), Tr("Show more"));
    QVERIFY(!expired->isVisible());
    // The longer text reaches the layout through a posted request.
    QTRY_VERIFY(box->width() >= box->sizeHint().width());
    CWindowHarness::Grab(m_window, "member view folded");

    // The refresh button's rebuild shows the list again; the box keeps its state.
    Click(m_window->findChild<QPushButton *>("button_refresh"));
    QTRY_VERIFY_WITH_TIMEOUT(!expired, kAnswerWaitMs);
    // The layout shows the new cards on its next turn.
    QTRY_VERIFY(CardsInOrder(m_window).last()->isVisible());
    QVERIFY(box->isChecked());
    QCOMPARE(box->text(), Tr("Show more"));
}

void TestMemberWindowFlow::overseasCancelsByTheNotificationAddress()
{
    m_flow = "overseas";
    QVERIFY(OpenMemberWith(m_account.benefits));
    Click(CardButton("button_cancel", false));
    ConfirmWithReasons({3, 1}, "Too slow to start");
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
    Click(rows.at(1)->GetButton());
    Grab(choice, "choice of e-mail");
    Click(choice->findChild<QPushButton *>("button_change_email_next"));

    QTRY_VERIFY((code = Opened<CUICancelSub>()) != nullptr);
    RequestAndTypeCode(code, m_account.noticeEmail);
    const QString typed = code->findChild<QLineEdit *>("edit_email")->text();
    const QJsonObject sent = CancelNow(code);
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
    QVERIFY(CardButton("button_cancel", true));
}

void TestMemberWindowFlow::domesticCancelsAChildByTextMessage()
{
    m_flow = "domestic";
    CCacheMemberData::s_isOverseas = false;
    QVERIFY(OpenMemberWith(m_account.benefits));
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
    QCOMPARE(sent.value("other_text").toString(), QString());

    // The child benefit offers Renew now; the card's own subscription still runs.
    CloseTipAndAwaitRebuild();
    QVERIFY(CardButton("button_buy", true));
    QVERIFY(!CardButton("button_cancel", true));
    QVERIFY(CardButton("button_cancel", false));
}

KX_WINDOW_TEST_MAIN(TestMemberWindowFlow)
#include "tst_memberwindowflow.moc"
