/*
 * Drives the two subscription-cancelling dialogs with real mouse and key events over a member
 * window, and checks what they announce and what they store. A local account service is started
 * once, a member is signed in, and the three reasons it gives are kept; before each test row those
 * reasons, an empty choice, a new window and new signal spies are put in place. The dialogs are
 * observed through two CWidgetSupport signals, which the spies record, and through the reason
 * choice held in the cache. The last test calls the trimming function ExcessRun directly, with no
 * dialog.
 */
#include "CWindowHarness.h"
#include "SignInTestTools.h"

#include "CAccountSamples.h"
#include "CAccountService.h"
#include "CCacheMemberData.h"
#include "CCancelSubConfirm.h"
#include "CCancelSubQuestion.h"
#include "CCheckBox.h"
#include "CMemberHandler.h"
#include "CPublicFunction.h"
#include "CUIMemberInfo.h"
#include "CUIPermissionItem.h"
#include "CWidgetSupport.h"
#include "CWindowSizeManager.h"
#include "LanguageManager.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QtTest>

#include <memory>

using namespace SignInTestTools;

namespace {

const QString kEmail = "erin@kxmember.test";
const QString kPassword = "secret-1";
// Upper limit for the waits on the service; a wait ends as soon as its answer is in.
constexpr int kAnswerWaitMs = 20000;
// The reasons as the service's catalogue gives them, once the cache has put the other one last.
constexpr int kReasonA = 2;
constexpr int kReasonB = 3;
// The lowest id, yet last in the list, so tests must not take id order for list order. This is the
// reason that brings up the text box.
constexpr int kReasonOther = 1;

// Enough of a host style sheet to see the buttons, the boxes and the list.
const char *const kStyleSheet
    = "CUIMemberInfo { background: #f4f6f8; }"
      "CCancelSubConfirm, CCancelSubQuestion { background: #ffffff; }"
      "QLabel#label_cancel_sub_confirm_icon { min-width: 64px; min-height: 64px;"
      " background: #f5b400; border-radius: 32px; }"
      "QLabel#label_cancel_sub_confirm_title, QLabel#label_cancel_sub_question_title"
      " { font-size: 16px; font-weight: bold; color: #202020; }"
      "QLabel#label_cancel_sub_confirm_content { color: #555555; }"
      "QPushButton { min-height: 32px; min-width: 120px; padding: 0 12px; border-radius: 4px;"
      " border: 1px solid #3ebafa; background: #ffffff; color: #3ebafa; }"
      "QPushButton#button_cancel_sub_confirm_yes, QPushButton#button_cancel_sub_question_cancel"
      " { background: #3ebafa; color: #ffffff; }"
      "QPushButton#button_cancel_sub_question_cancel:disabled { background: #c0c7cf;"
      " border-color: #c0c7cf; }"
      "QScrollArea#ScrollArea, QWidget#scrollAreaWidgetContents { background: transparent; }"
      "QTextEdit#textEdit_cancel_sub_other_reason { border: 1px solid #c0c7cf; }";

using CancelInfo = CUIPermissionItem::STCancelSubscribeInfo;

// Serves both as the input of the dialogs and as the expected payload of their signals, so a field
// lost on the way shows up in CarriesBenefit.
CancelInfo Benefit()
{
    CancelInfo info;
    info.type = 2;
    info.id = 4107;
    info.pay_channel = 19;
    info.is_unsubscribe = 1;
    info.name = "Studio Pro";
    return info;
}

// The cancellation data a hub signal carried, checked field by field.
bool CarriesBenefit(const QVariant &payload)
{
    // The type is checked first because value() gives a default-built struct when the variant
    // holds another type, and the mismatch would then show only as wrong fields.
    if (qstrcmp(payload.typeName(), "CUIPermissionItem::STCancelSubscribeInfo") != 0)
        return false;
    const CancelInfo info = payload.value<CancelInfo>();
    const CancelInfo expected = Benefit();
    return info.type == expected.type && info.id == expected.id
        && info.pay_channel == expected.pay_channel
        && info.is_unsubscribe == expected.is_unsubscribe && info.name == expected.name;
}

// Returns a reference into the cache: assigning through it changes the stored choice itself, which
// init() and SetChoice() rely on.
STReportReasonInfo &Choice()
{
    return Cache().GetReportReasonInfo();
}

// Plants a choice as an earlier flow would leave it, so that a test can tell an overwritten choice
// from an untouched one.
void SetChoice(const QVector<int> &ids, const QString &text)
{
    Choice().reason_ids = ids;
    Choice().other_text = text;
}

// A failed QVERIFY returns from this helper only: the failure is recorded, but the calling test
// goes on with its next line.
void Click(QWidget *widget)
{
    QVERIFY(widget);
    QVERIFY(widget->isVisible());
    QTest::mouseClick(widget, Qt::LeftButton);
}

// Pastes through the clipboard and Ctrl+V, so that the edit's own paste handling runs. The
// clipboard takes ownership of data, which the caller must neither delete nor use again.
void Paste(QWidget *edit, QMimeData *data)
{
    QGuiApplication::clipboard()->setMimeData(data);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

void PasteText(QWidget *edit, const QString &text)
{
    auto *data = new QMimeData;
    data->setText(text);
    Paste(edit, data);
}

// The service answers in the member's language: the same reasons, worded in Arabic for Arabic.
QVector<STReasonInfo> InLanguage(QVector<STReasonInfo> reasons)
{
    if (!LanguageManager::GetInstance()->IsRTL())
        return reasons;
    const QMap<int, QString> arabic {{kReasonA, QString::fromUtf8("لم أعد بحاجة إليه")},
                                     {kReasonB, QString::fromUtf8("ميزات ناقصة")},
                                     {kReasonOther, QString::fromUtf8("باهظ الثمن")}};
    // The list was passed by value, so m_serviceReasons keeps the service's wording for later
    // rows. A reason whose id is not in the map keeps its text.
    for (STReasonInfo &reason : reasons)
        reason.text = arabic.value(reason.id, reason.text);
    return reasons;
}

// One character that takes two UTF-16 units in a QString. It counts as two towards the 500 limit,
// and a cut between its halves would leave a broken character.
QString Emoji()
{
    return QString::fromUtf8("\xF0\x9F\x98\x80");
}

} // namespace

class TestCancelConfirm : public QObject
{
    Q_OBJECT

private slots:
    // Rows added here are global: Qt Test repeats every test function, with each of its own rows,
    // once for each of them.
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanup();

    void confirmationButtons_data();
    void confirmationButtons();
    void reasonsRunInTwoColumnsInListOrder();
    void longListScrollsWithinItsHeight();
    void cancelPlanFollowsTicksAndOtherText();
    void pastedOtherReasonKeepsAtMost500Characters_data();
    void pastedOtherReasonKeepsAtMost500Characters();
    void otherReasonTakesPlainTextOnly();
    void cancelPlanStoresTheChoice_data();
    void cancelPlanStoresTheChoice();
    void skipAndRemain_data();
    void skipAndRemain();
    void laterFlowThroughSkipSendsNoEarlierChoice();
    void excessRun_data();
    void excessRun();

private:
    CCancelSubConfirm *OpenConfirm();
    CCancelSubQuestion *OpenQuestion();
    template<typename Dialog> Dialog *Open(Dialog *dialog);
    // Searches below m_dialog, so a dialog must be open. The result is null when no child has both
    // the type and the name.
    template<typename T> T *Find(const char *name) const { return m_dialog->findChild<T *>(name); }
    // The reason check box of that id.
    CCheckBox *Reason(int id) const;
    QTextEdit *OtherBox() const { return Find<QTextEdit>("textEdit_cancel_sub_other_reason"); }
    QPushButton *CancelPlan() const
    {
        return Find<QPushButton>("button_cancel_sub_question_cancel");
    }
    void TypeOther(const QString &text);
    void Grab(const QString &state) { CWindowHarness::Grab(m_dialog, state); }

    std::unique_ptr<CAccountService> m_service;
    // Kept apart from the cache because some tests empty or replace the cached list; init()
    // restores it from here.
    QVector<STReasonInfo> m_serviceReasons;
    std::unique_ptr<CUIMemberInfo> m_window;
    // Turns null when the dialog is destroyed, not merely hidden. The tests wait for that, so a
    // dialog has to delete itself once it is closed.
    QPointer<QDialog> m_dialog;
    // Records requests for the questionnaire; the cancellation data is the first argument.
    std::unique_ptr<QSignalSpy> m_reasonWindow;
    // Records requests for the code window; the first argument is a string, expected empty, and
    // the cancellation data is the second.
    std::unique_ptr<QSignalSpy> m_codeWindow;
};

void TestCancelConfirm::initTestCase_data()
{
    CWindowHarness::AddLanguageRows();
}

void TestCancelConfirm::initTestCase()
{
    m_service = CAccountService::StartInBundle();
    // If a check fails in initTestCase(), Qt Test runs none of the test functions.
    QVERIFY(m_service);
    // The member window is laid out by the width table, which the facade fills.
    CWindowSizeManager::GetInstance()->Init();
    Cache().m_strProductID = "7";
    m_service->Store().AddAccount(
        CAccountSamples::Member(kEmail, CPublicFunction::encryptMd5(kPassword)));

    // A member signed in through the handler, then the reasons the service offers.
    QSignalSpy signedIn(&Handler(), &CMemberHandler::SignalLoginResult);
    // A true result only means that the request went out; the outcome comes with the signal, for
    // which the spy is already listening.
    QVERIFY(Handler().LogIn(kEmail, kPassword, QString(), QString()));
    // wait() counts only signals that arrive after it starts, so this relies on the result being
    // delivered later, through the event loop.
    QVERIFY(signedIn.wait(kAnswerWaitMs));
    QCOMPARE(signedIn.at(0).at(0).toInt(), 200);
    // The cache is handed the result explicitly, with the code and text the signal carried, before
    // the reasons are asked for.
    Cache().SlotLoginResult(200, signedIn.at(0).at(1).toString(), false);
    Handler().GetQuestionForCancelSub();
    // The answer arrives asynchronously, so the cached list is polled until all three reasons are
    // there.
    QTRY_COMPARE_WITH_TIMEOUT(Cache().GetQuestionInfo().size(), 3, kAnswerWaitMs);
    m_serviceReasons = Cache().GetQuestionInfo();
    const QVector<int> ids {m_serviceReasons.at(0).id, m_serviceReasons.at(1).id,
                            m_serviceReasons.at(2).id};
    // Later tests use positions 0 and 2 of this list as A and Other. The parentheses keep the
    // macro from splitting the braced list at its commas.
    QCOMPARE(ids, (QVector<int> {kReasonA, kReasonB, kReasonOther}));
    CWindowHarness::SetTestStyleSheet(kStyleSheet);
}

void TestCancelConfirm::init()
{
    // The language comes first, because the wording of the reasons and the layout direction below
    // are both read from it.
    CWindowHarness::SetRowLanguage();
    Cache().SetQuestionInfo(InLanguage(m_serviceReasons));
    // The cache outlives a test, so without this a choice stored by one row would reach the next.
    Choice() = STReportReasonInfo();
    m_window = std::make_unique<CUIMemberInfo>(nullptr, nullptr);
    m_window->setLayoutDirection(LanguageManager::GetInstance()->GetLayoutDirection());
    m_window->resize(800, 560);
    QVERIFY(CWindowHarness::ShowAndWait(m_window.get()));
    // New spies for each row start empty, so the tests can compare total counts and read the first
    // entry.
    m_reasonWindow = std::make_unique<QSignalSpy>(CWidgetSupport::Instance(),
                                                  &CWidgetSupport::signalShowCancelSubReasonWindow);
    m_codeWindow = std::make_unique<QSignalSpy>(CWidgetSupport::Instance(),
                                                &CWidgetSupport::signalShowCancelSubWindow);
}

void TestCancelConfirm::cleanup()
{
    // cleanup() also runs after a failed test, which may have left its dialog open.
    if (m_dialog)
        m_dialog->close();
    // The dialog was given the window as its second argument, so it has to be gone before the
    // window is destroyed.
    QTRY_VERIFY(!m_dialog);
    m_window.reset();
}

template<typename Dialog> Dialog *TestCancelConfirm::Open(Dialog *dialog)
{
    // Remembered before the wait, so that cleanup() can close the dialog even if it never gets
    // exposed and null is returned.
    m_dialog = dialog;
    // open() returns at once, where exec() would block and leave the test unable to click.
    dialog->open();
    if (!QTest::qWaitForWindowExposed(dialog))
        return nullptr;
    return dialog;
}

CCancelSubConfirm *TestCancelConfirm::OpenConfirm()
{
    return Open(new CCancelSubConfirm(Benefit(), m_window.get()));
}

CCancelSubQuestion *TestCancelConfirm::OpenQuestion()
{
    return Open(new CCancelSubQuestion(Benefit(), m_window.get()));
}

CCheckBox *TestCancelConfirm::Reason(int id) const
{
    // The reason boxes share one object name, so the id in their reasonID property tells them
    // apart. An unknown id gives null, which Click() reports as a failure.
    for (CCheckBox *box : m_dialog->findChildren<CCheckBox *>("checkBox_cancel_sub_reason")) {
        if (box->property("reasonID").toInt() == id)
            return box;
    }
    return nullptr;
}

void TestCancelConfirm::TypeOther(const QString &text)
{
    // The click gives the box the focus, which pasting needs too, so an empty text is also of use
    // here. It also moves the cursor to where it lands; the tests call this only while the box is
    // empty, so typing starts at position 0.
    Click(OtherBox());
    QTest::keyClicks(OtherBox(), text);
}

void TestCancelConfirm::confirmationButtons_data()
{
    QTest::addColumn<bool>("hasReasons");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("reasonWindows");
    QTest::addColumn<int>("codeWindows");
    QTest::newRow("sure, with reasons") << true << "button_cancel_sub_confirm_yes" << 1 << 0;
    // With no reasons to offer, the questionnaire is passed over and the code window is asked for
    // directly.
    QTest::newRow("sure, without reasons") << false << "button_cancel_sub_confirm_yes" << 0 << 1;
    QTest::newRow("think about it") << true << "button_cancel_sub_confirm_no" << 0 << 0;
}

void TestCancelConfirm::confirmationButtons()
{
    QFETCH(bool, hasReasons);
    QFETCH(QString, button);
    QFETCH(int, reasonWindows);
    QFETCH(int, codeWindows);
    // Emptied before the dialog is built, so it holds whether the list is read on opening or on
    // the click.
    if (!hasReasons)
        Cache().SetQuestionInfo({});
    QVERIFY(OpenConfirm());
    QCOMPARE(Find<QLabel>("label_cancel_sub_confirm_title")->text(),
             Tr("Are you sure you want to unsubscribe?"));
    QCOMPARE(Find<QPushButton>("button_cancel_sub_confirm_yes")->text(), Tr("I'm sure"));
    QCOMPARE(Find<QPushButton>("button_cancel_sub_confirm_no")->text(), Tr("I'll think about it"));
    QCOMPARE(m_dialog->layoutDirection(), LanguageManager::GetInstance()->GetLayoutDirection());
    // The member window is greyed while the dialog shows.
    const QPointer<QLabel> mask = m_window->findChild<QLabel *>("label_gray");
    QVERIFY(mask && mask->isVisible());
    // Only the first row meets both conditions, so the picture is taken once per language.
    if (hasReasons && reasonWindows)
        Grab("confirmation");

    // The temporary byte array lives until the end of the whole statement, so the pointer stays
    // valid during the search.
    Click(Find<QPushButton>(button.toLatin1().constData()));
    QTRY_VERIFY(!m_dialog);
    // The mask may be either hidden or deleted; the QPointer covers both.
    QTRY_VERIFY(!mask || !mask->isVisible());
    QCOMPARE(m_reasonWindow->size(), reasonWindows);
    QCOMPARE(m_codeWindow->size(), codeWindows);
    if (reasonWindows)
        QVERIFY(CarriesBenefit(m_reasonWindow->at(0).at(0)));
    if (codeWindows) {
        QCOMPARE(m_codeWindow->at(0).at(0).toString(), QString());
        QVERIFY(CarriesBenefit(m_codeWindow->at(0).at(1)));
    }
}

void TestCancelConfirm::reasonsRunInTwoColumnsInListOrder()
{
    QVERIFY(OpenQuestion());
    const QList<CCheckBox *> boxes
        = m_dialog->findChildren<CCheckBox *>("checkBox_cancel_sub_reason");
    QCOMPARE(boxes.size(), 3);
    CCheckBox *a = Reason(kReasonA);
    CCheckBox *b = Reason(kReasonB);
    CCheckBox *other = Reason(kReasonOther);
    QVERIFY(a && b && other);
    const QVector<STReasonInfo> &reasons = Cache().GetQuestionInfo();
    QCOMPARE(a->findChild<QLabel *>("label_checkBox_content")->text(), reasons.at(0).text);
    QCOMPARE(other->findChild<QLabel *>("label_checkBox_content")->text(), reasons.at(2).text);

    // A and B side by side in the first row, A at the leading side; Other alone below A.
    const bool rtl = LanguageManager::GetInstance()->IsRTL();
    QCOMPARE(a->y(), b->y());
    // Right-to-left layout mirrors the columns, so the leading box A then has the larger x.
    QVERIFY(rtl ? a->x() > b->x() : a->x() < b->x());
    QCOMPARE(other->x(), a->x());
    QVERIFY(other->y() > a->y() + a->height());
    QVERIFY(!OtherBox()->isVisible());
    // With nothing ticked there is nothing to send, so the button starts disabled.
    QVERIFY(!CancelPlan()->isEnabled());
    QCOMPARE(Find<QLabel>("label_cancel_sub_question_title")->text(),
             Tr("We'd like to know why you want to unsubscribe"));
    Grab("questionnaire");
}

void TestCancelConfirm::longListScrollsWithinItsHeight()
{
    QVector<STReasonInfo> reasons;
    // Ids 2 to 11 make ten reasons; with Other that is eleven, or six rows of two columns, more
    // than the fixed list height can show.
    for (int id = 2; id < 12; ++id)
        reasons.append({QString("Reason number %1").arg(id), id});
    reasons.append({"Something else", kReasonOther});
    Cache().SetQuestionInfo(reasons);
    QVERIFY(OpenQuestion());
    auto *list = Find<QScrollArea>("ScrollArea");
    QCOMPARE(list->height(), 175);
    QCOMPARE(list->width(), 522);
    QVERIFY(list->verticalScrollBar()->isVisible());
    // Each reason starts beside its box, whatever the direction of its words.
    for (CCheckBox *box : m_dialog->findChildren<CCheckBox *>("checkBox_cancel_sub_reason"))
        QVERIFY(
            CWindowHarness::TextAtLeadingEdge(box->findChild<QLabel *>("label_checkBox_content")));
    Grab("questionnaire with a long list");
}

// The button needs at least one tick and, while Other is ticked, some text in its box as well. The
// steps below walk through the combinations in one dialog, each building on the state the last one
// left.
void TestCancelConfirm::cancelPlanFollowsTicksAndOtherText()
{
    QVERIFY(OpenQuestion());
    auto *list = Find<QScrollArea>("ScrollArea");
    Click(Reason(kReasonA));
    QVERIFY(CancelPlan()->isEnabled());

    Click(Reason(kReasonOther));
    QVERIFY(OtherBox()->isVisible());
    QVERIFY(!CancelPlan()->isEnabled());
    // The list area grows by 60 while the text box shows and returns to 175 when it is hidden.
    QCOMPARE(list->height(), 175 + 60);
    // The dialog follows its new size hint only after the layout has been worked out again, hence
    // the wait.
    QTRY_COMPARE(m_dialog->height(), m_dialog->sizeHint().height());
    Grab("other reason empty");

    TypeOther("x");
    QVERIFY(CancelPlan()->isEnabled());
    QTest::keyClick(OtherBox(), Qt::Key_Backspace);
    QVERIFY(!CancelPlan()->isEnabled());
    TypeOther("Too slow on my old laptop");
    QVERIFY(CancelPlan()->isEnabled());
    Grab("other reason typed");

    // Unticking A leaves the other reason in charge; unticking Other gives A's say back.
    Click(Reason(kReasonA));
    QVERIFY(CancelPlan()->isEnabled());
    Click(Reason(kReasonA));
    Click(Reason(kReasonOther));
    QVERIFY(!OtherBox()->isVisible());
    QCOMPARE(list->height(), 175);
    QVERIFY(CancelPlan()->isEnabled());
    // This removes the last tick, so the text typed earlier, now hidden, does not keep the button
    // enabled.
    Click(Reason(kReasonA));
    QVERIFY(!CancelPlan()->isEnabled());
}

void TestCancelConfirm::pastedOtherReasonKeepsAtMost500Characters_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("leftPresses");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("cursor");
    // Ten digits times 52 make 520 characters, 20 over the limit.
    const QString digits = QString("0123456789").repeated(52);
    QTest::newRow("520 into an empty box") << QString() << 0 << digits << digits.left(500) << 500;
    // Six steps left from the end of the 11 characters put the cursor at 5. Pasting 495 gives 506,
    // so the last 6 pasted go: 5 + 489 + 6 = 500, with the cursor at 5 + 489 = 494.
    QTest::newRow("into the middle, the last pasted go")
        << "hello world" << 6 << digits.left(495) << "hello" + digits.left(489) + " world" << 494;
    // 499 letters, a pair across the 500th place, 19 more: the pair goes whole.
    const QString paired = QString(499, 'a') + Emoji() + QString(19, 'b');
    // The text has 499 + 2 + 19 = 520 units. Cutting 20 would start at 500, between the halves of
    // the pair, so 21 go and 499 stay.
    QTest::newRow("a pair across the cut") << QString() << 0 << paired << QString(499, 'a') << 499;
}

void TestCancelConfirm::pastedOtherReasonKeepsAtMost500Characters()
{
    QFETCH(QString, typed);
    QFETCH(int, leftPresses);
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    QFETCH(int, cursor);
    QVERIFY(OpenQuestion());
    Click(Reason(kReasonOther));
    TypeOther(typed);
    for (int i = 0; i < leftPresses; ++i)
        QTest::keyClick(OtherBox(), Qt::Key_Left);
    PasteText(OtherBox(), pasted);
    QCOMPARE(OtherBox()->toPlainText(), kept);
    QCOMPARE(OtherBox()->textCursor().position(), cursor);
    QVERIFY(CancelPlan()->isEnabled());

    // The stored text must be the trimmed one, not what was pasted.
    Click(CancelPlan());
    QTRY_VERIFY(!m_dialog);
    QCOMPARE(Choice().other_text, kept);
}

void TestCancelConfirm::otherReasonTakesPlainTextOnly()
{
    QVERIFY(OpenQuestion());
    Click(Reason(kReasonOther));
    auto *data = new QMimeData;
    // The clipboard offers both forms. Had the HTML been taken, the table's x would appear in the
    // text and the first word would be bold.
    data->setHtml("<b>Late</b> fees<img src=\"fee.png\"><table><tr><td>x</td></tr></table>");
    data->setText("Late fees");
    Paste(OtherBox(), data);
    QCOMPARE(OtherBox()->toPlainText(), QString("Late fees"));
    QTextCursor start(OtherBox()->document());
    // charFormat() describes the character before the cursor, so position 1 reads the first
    // letter.
    start.setPosition(1);
    QCOMPARE(start.charFormat().fontWeight(), int(QFont::Normal));

    Click(CancelPlan());
    QTRY_VERIFY(!m_dialog);
    QCOMPARE(Choice().other_text, QString("Late fees"));
}

void TestCancelConfirm::cancelPlanStoresTheChoice_data()
{
    QTest::addColumn<QVector<int>>("clicks");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVector<int>>("ids");
    QTest::addColumn<QString>("otherText");
    // Other is clicked first, yet the stored ids follow the list, where A comes before it. The
    // outer spaces must survive.
    QTest::newRow("A and Other, text as typed")
        << QVector<int> {kReasonOther, kReasonA} << " my own words " << QVector<int> {2, 1}
        << " my own words ";
    QTest::newRow("A only") << QVector<int> {kReasonA} << QString() << QVector<int> {2}
                            << QString();
    QTest::newRow("B then A, in list order")
        << QVector<int> {kReasonB, kReasonA} << QString() << QVector<int> {2, 3} << QString();
    // The second click on Other unticks it, and its text must then be left out of the choice.
    QTest::newRow("Other ticked, typed, unticked")
        << QVector<int> {kReasonA, kReasonOther, kReasonOther} << "forgotten" << QVector<int> {2}
        << QString();
}

void TestCancelConfirm::cancelPlanStoresTheChoice()
{
    QFETCH(QVector<int>, clicks);
    QFETCH(QString, typed);
    QFETCH(QVector<int>, ids);
    QFETCH(QString, otherText);
    // An earlier choice is in place, so each row also shows that it is replaced and not added to.
    SetChoice({3}, "earlier");
    QVERIFY(OpenQuestion());
    for (int id : qAsConst(clicks)) {
        Click(Reason(id));
        // A second click on Other hides its box, so the text is typed only after the click that
        // shows it.
        if (id == kReasonOther && OtherBox()->isVisible() && !typed.isEmpty())
            TypeOther(typed);
    }
    Click(CancelPlan());
    QTRY_VERIFY(!m_dialog);
    QCOMPARE(Choice().reason_ids, ids);
    QCOMPARE(Choice().other_text, otherText);
    QCOMPARE(m_codeWindow->size(), 1);
    QCOMPARE(m_codeWindow->at(0).at(0).toString(), QString());
    QVERIFY(CarriesBenefit(m_codeWindow->at(0).at(1)));
    QCOMPARE(m_reasonWindow->size(), 0);
}

void TestCancelConfirm::skipAndRemain_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("codeWindows");
    QTest::newRow("skip") << "button_cancel_sub_question_skip" << 1;
    QTest::newRow("remain") << "button_cancel_sub_question_remain" << 0;
}

void TestCancelConfirm::skipAndRemain()
{
    QFETCH(QString, button);
    QFETCH(int, codeWindows);
    SetChoice({3}, "earlier");
    QVERIFY(OpenQuestion());
    // This tick differs from the planted choice, so writing it on skip or remain would be noticed
    // below.
    Click(Reason(kReasonA));
    Click(Find<QPushButton>(button.toLatin1().constData()));
    QTRY_VERIFY(!m_dialog);
    QCOMPARE(m_codeWindow->size(), codeWindows);
    if (codeWindows) {
        QCOMPARE(m_codeWindow->at(0).at(0).toString(), QString());
        QVERIFY(CarriesBenefit(m_codeWindow->at(0).at(1)));
    }
    // Neither writes the choice: only Cancel my plan does.
    QCOMPARE(Choice().reason_ids, QVector<int> {3});
    QCOMPARE(Choice().other_text, QString("earlier"));
}

void TestCancelConfirm::laterFlowThroughSkipSendsNoEarlierChoice()
{
    // A first flow stores a choice, and its cancellation ends without emptying it.
    QVERIFY(OpenQuestion());
    Click(Reason(kReasonA));
    Click(Reason(kReasonOther));
    TypeOther("first flow");
    Click(CancelPlan());
    QTRY_VERIFY(!m_dialog);
    // Both flows run inside one test because init() would empty the choice between two.
    QCOMPARE(Choice().reason_ids, (QVector<int> {2, 1}));

    // The next flow starts at the confirmation and skips the questionnaire.
    QVERIFY(OpenConfirm());
    Click(Find<QPushButton>("button_cancel_sub_confirm_yes"));
    QTRY_VERIFY(!m_dialog);
    // Confirming clears the stored choice before the questionnaire is reached, which is why
    // skipping, which writes nothing, cannot pass on the first flow's answer.
    QVERIFY(Choice().reason_ids.isEmpty());
    QVERIFY(Choice().other_text.isEmpty());
    QVERIFY(OpenQuestion());
    Click(Find<QPushButton>("button_cancel_sub_question_skip"));
    QTRY_VERIFY(!m_dialog);
    QVERIFY(Choice().reason_ids.isEmpty());
    QVERIFY(Choice().other_text.isEmpty());
}

// The run is half-open, from first up to but not including last. It covers the units over the
// limit and ends at the cursor where possible; its bounds widen so that a pair is never split.
void TestCancelConfirm::excessRun_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    const QString letters(502, 'a');
    // Exactly 500 characters leave no excess, shown as the empty run 0 to 0 wherever the cursor
    // is.
    QTest::newRow("within the limit") << QString(500, 'a') << 500 << 0 << 0;
    QTest::newRow("before the cursor at the end") << letters << 502 << 500 << 502;
    QTest::newRow("before the cursor in the middle") << letters << 300 << 298 << 300;
    // Two units are over but only one lies before the cursor, so the run starts at 0 and reaches
    // past it.
    QTest::newRow("cursor nearer the start than the excess") << letters << 1 << 0 << 2;
    // A cursor beyond the text counts as its end, 502, which gives the same run as the cursor at
    // the end.
    QTest::newRow("cursor past the end") << letters << 900 << 500 << 502;
    // The text has 502 units, with the pair at 299 and 300. The plain run 300 to 302 would begin
    // inside it, so first moves back to 299.
    QTest::newRow("pair at the start of the run")
        << QString(299, 'a') + Emoji() + QString(201, 'b') << 302 << 299 << 302;
    // The pair sits at 1 and 2. The plain run 0 to 2 would end inside it, so last moves on to 3.
    QTest::newRow("pair at the end of the run") << "a" + Emoji() + QString(499, 'b') << 0 << 0 << 3;
}

void TestCancelConfirm::excessRun()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(int, first);
    QFETCH(int, last);
    const QPair<int, int> run = cancel_sub_question::ExcessRun(text, cursor, 500);
    QCOMPARE(run.first, first);
    QCOMPARE(run.second, last);
}

// The .moc include that follows is needed because the Q_OBJECT class is declared in this source
// file and not in a header.
KX_WINDOW_TEST_MAIN(TestCancelConfirm)
#include "tst_cancelconfirm.moc"
