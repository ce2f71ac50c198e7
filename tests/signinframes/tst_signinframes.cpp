/*
 * Drives the frames of the sign-in dialog with real clicks and keys against a local account
 * service, and checks both what they show and what they send. A test builds a CHostWindow, adds a
 * frame to it, shows it, acts on the frame's widgets and then reads the service's recorded
 * requests. The service, the member handler, the cache and the list of opened pages are shared by
 * all tests, so init() and cleanup() reset what a row could hand to the next. The whole set runs
 * once for each language row, which is why expected texts go through Tr(). The last test takes
 * pictures of the frames for viewing.
 */
#include "CWindowHarness.h"
#include "SignInTestTools.h"

#include "CAccountLinkFrame.h"
#include "CAccountLoginFrame.h"
#include "CAccountService.h"
#include "CBindFrame.h"
#include "CCacheMemberData.h"
#include "CConnectSupport.h"
#include "CFirstLoginPolicyFrame.h"
#include "CGifButton.h"
#include "CHostBundle.h"
#include "CMemberHandler.h"
#include "CPublicFunction.h"
#include "CQRCodeFrame.h"
#include "CSetPasswordFrame.h"
#include "CThirdPartyFailedFrame.h"
#include "CThirdPartyLoginFrame.h"
#include "CUrlOpener.h"
#include "CWidgetSupport.h"
#include "CustomButtonEdit.h"
#include "LanguageManager.h"
#include "QRCodeWidget.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtTest>

#include <qrcodegen/qrcodegen.hpp>

#include <memory>

using namespace SignInTestTools;

// Lets a test table hold this type: addColumn() and QFETCH() need it as a metatype. It must stand
// outside any namespace and before its first use in a column.
Q_DECLARE_METATYPE(QVector<ENThirdLoginType>)

namespace {

const QString kMobile = "13800138000";
const QString kEmail = "ann@kxmember.test";
// Filled before main() runs, so SitePages() has to work without an application object.
const CAccountService::STSitePages kPages = CAccountService::SitePages();
// The two link colours differ so that a test can tell an enabled link from a disabled one by the
// colour name in the label's markup.
const QColor kLinkColor("#1a73e8");
const QColor kDisabledLinkColor("#9aa0a6");
// The waits in the polling tests are multiples of this: five intervals make 500 ms, long enough
// for a poll that still runs to show itself.
constexpr int kScanPollMs = 100;

// Enough of a host style sheet to see marks, the hot box and the pictures behind object names.
const char *const kStyleSheet
    = "*[error=\"true\"] { border: 1px solid #d93025; }"
      "QLabel#label_tip { color: #d93025; }"
      "QLabel#label_logo { background: #3EBAFA; border-radius: 4px; }"
      "QLabel#kx_member_title_label { font-size: 16px; font-weight: bold; }"
      "QLabel#kx_member_tip_label { color: #777777; }"
      "QPushButton#lumo_agree_button { border: 1px solid #999999; border-radius: 3px; }"
      "QPushButton#lumo_agree_button[hot=\"true\"] { border-color: #d93025; }"
      "QPushButton#lumo_agree_button:checked { background: #3EBAFA; }"
      "QLabel#lumo_label_third_party_line { background: #dddddd; }"
      "QPushButton#button_third_party_wechat_login { background: #2DB84D; border-radius: 15px; }"
      "QLabel#lumo_label_m_wechat_icon { background: #2DB84D; border-radius: 12px; }"
      "QLabel#lumo_label_third_party_failed_icon { background: #d93025; border-radius: 30px; }";

// The words of a link text, without its markup.
QString Plain(const QString &richText)
{
    // Both sides of a comparison go through this, since a frame puts its own colour markup around
    // a translated link.
    QTextDocument document;
    document.setHtml(richText);
    return document.toPlainText();
}

// Clicks across the label until the wanted link reacts; the target, empty when none did.
QString ClickLink(QLabel *label, const QString &wanted)
{
    // Steps over the label in a grid of 4 pixels, so it needs no knowledge of where a language
    // places the link. In a label 30 pixels high the rows are y = 2, 6 and so on up to 26. When
    // another link reacts, takeFirst() drops that signal and the search goes on. The other link
    // has then been followed too, so tests that count opened pages use a label with one link.
    QSignalSpy activated(label, &QLabel::linkActivated);
    for (int y = 2; y < label->height(); y += 4) {
        for (int x = 2; x < label->width(); x += 4) {
            QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
            if (!activated.isEmpty() && activated.takeFirst().at(0).toString() == wanted)
                return wanted;
        }
    }
    return QString();
}

// Grabs after every layout (the frames' own too) has taken in the latest changes of visibility.
void Grab(QWidget *window, const QString &state)
{
    QTest::qWait(50);
    CWindowHarness::Grab(window, state);
}

// Takes the first match and returns null when there is none. The text must be the translated one,
// as callers get it from Tr().
QPushButton *ButtonWithText(QWidget *root, const QString &text)
{
    const QList<QPushButton *> buttons = root->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// A window of the sign-in dialog's width in the language's direction, holding the frames.
class CHostWindow : public QWidget
{
public:
    explicit CHostWindow(int height = 520)
    {
        setLayoutDirection(LanguageManager::GetInstance()->GetLayoutDirection());
        // With side margins of 40 a frame added by Add() is 340 - 40 - 40 = 260 pixels wide.
        setFixedSize(340, height);
        m_pLayout = new QVBoxLayout(this);
        m_pLayout->setContentsMargins(40, 20, 40, 20);
        // Frames keep their own height above it; a page takes it all.
        m_pLayout->addStretch();
    }

    // The window takes ownership through the layout, so callers may create frames with a null
    // parent and need not delete them.
    template<typename Frame> Frame *Add(Frame *frame)
    {
        // The frames take their link colours from these properties, so they are set here, before a
        // test makes a frame write its link.
        frame->setProperty("linkColor", kLinkColor);
        frame->setProperty("disabledLinkColor", kDisabledLinkColor);
        // The stretch stays the last item: the first frame goes to index 0, the second to index 1,
        // each just above it.
        m_pLayout->insertWidget(m_pLayout->count() - 1, frame);
        return frame;
    }

    // A sub-page fills the window, as in the dialog's page stack.
    template<typename Frame> Frame *AddPage(Frame *frame)
    {
        // Without side margins the page gets the full 340 pixels. The factor of 1 set below
        // outweighs the stretch's 0, so the page also takes all the height that is left.
        m_pLayout->setContentsMargins(0, 20, 0, 20);
        Add(frame);
        m_pLayout->setStretchFactor(frame, 1);
        return frame;
    }

private:
    QVBoxLayout *m_pLayout = nullptr;
};

} // namespace

class TestSignInFrames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanup();

    void loginTypeChoosesTheFields_data();
    void loginTypeChoosesTheFields();
    void sendCodeCountsDownOnlyAfterASentCode_data();
    void sendCodeCountsDownOnlyAfterASentCode();
    void enablingTheGroupEndsTheCountdown();

    void saveRefusesBadPasswords_data();
    void saveRefusesBadPasswords();
    void saveWithMatchingPasswordsPostsTheReset();

    void scanAnswerEndsThePoll_data();
    void scanAnswerEndsThePoll();
    void scanAnswerOfAnotherCodeIsIgnored();
    void emptyCodeStopsThePoll_data();
    void emptyCodeStopsThePoll();
    void qrLinkFollowsStatusAndEnabling();

    void twoShakesShareOneOrigin();
    void linksOpenTheirPages_data();
    void linksOpenTheirPages();
    void providerRowVisibility_data();
    void providerRowVisibility();

    void grabPages();

private:
    CLocalAccountService &Service() { return m_service->Service(); }
    int RequestsTo(const QString &path) const { return m_service->Service().RequestsTo(path); }
    QJsonObject LastBodyOf(const QString &path) const
    {
        return m_service->Service().LastBodyOf(path);
    }
    // Opens a sign-in under the code, as "/auth-login" does; the frame polls its state.
    CQRCodeFrame *ShowPolledCode(CHostWindow &window, const QString &requestId,
                                 const QString &loginCode);

    std::unique_ptr<CAccountService> m_service;
    // The addresses the frames asked to open. The browser installed in initTestCase() fills it and
    // init() empties it for each row.
    QList<QUrl> m_opened;
};

// Table of the whole class: Qt Test runs each test for each language row and, within it, for each
// row of the test's own table. A slow row added below is therefore paid for once per language.
void TestSignInFrames::initTestCase_data()
{
    CWindowHarness::AddLanguageRows();
}

void TestSignInFrames::initTestCase()
{
    // The handler takes the service's address once, when it is made.
    m_service = CAccountService::StartInBundle();
    QVERIFY(m_service);
    SetProductIdentity("PC-1", "kxbrand");
    // Read once by each QR-code page when it is made.
    Cache().SetCheckScanTimeousMS(kScanPollMs);
    // Nothing is opened for real. The function holds this object's address, which is fine as the
    // object lives until the last test has ended.
    CUrlOpener::SetBrowser([this](const QUrl &url) {
        m_opened << url;
        return true;
    });
    CWindowHarness::SetTestStyleSheet(kStyleSheet);
    CMemberHandler::GetInstance();
}

// Runs before each row, so the language is in place before the test makes its widgets.
void TestSignInFrames::init()
{
    CWindowHarness::SetRowLanguage();
    m_opened.clear();
}

void TestSignInFrames::cleanup()
{
    // Order matters: stop the requests, give those on their way 50 ms to finish, then clear the
    // records. A request recorded after the clearing would be counted in the next row, where some
    // tests expect exactly 0.
    emit CMemberHandler::GetInstance()->SignalStopRequest();
    QTest::qWait(50);
    Service().ClearReplies();
    Service().ClearRequests();
}

void TestSignInFrames::loginTypeChoosesTheFields_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("code");
    QTest::addColumn<bool>("password");
    // With -1 the test never calls SetLoginType(). The frame then reports -1 itself and shows the
    // fields of both types.
    QTest::newRow("not set") << -1 << true << true;
    QTest::newRow("verification code") << 0 << true << false;
    QTest::newRow("password") << 1 << false << true;
}

void TestSignInFrames::loginTypeChoosesTheFields()
{
    QFETCH(int, type);
    QFETCH(bool, code);
    QFETCH(bool, password);

    CHostWindow window(260);
    auto *frame = window.Add(new CAccountLoginFrame(nullptr));
    if (type >= 0)
        frame->SetLoginType(type);
    QVERIFY(CWindowHarness::ShowAndWait(&window));

    QCOMPARE(frame->GetLoginType(), type);
    QVERIFY(frame->m_pAccountEdit->isVisible());
    QCOMPARE(frame->m_pCodeEdit->isVisible(), code);
    // The send button and the code's tip follow the code edit; the account edit is visible in all
    // three rows.
    QCOMPARE(frame->m_pSendCodeButton->isVisible(), code);
    QCOMPARE(frame->m_pCodeTip->isVisible(), code);
    QCOMPARE(frame->m_pPasswordEdit->isVisible(), password);
    QCOMPARE(frame->m_pPasswordTip->isVisible(), password);
    QCOMPARE(frame->m_pPasswordEdit->placeholderText(), Tr("Please enter a password."));
}

void TestSignInFrames::sendCodeCountsDownOnlyAfterASentCode_data()
{
    QTest::addColumn<QString>("account");
    // The request a valid account leads to; empty where the account must be refused without any
    // request.
    QTest::addColumn<QString>("path");
    // Name of the JSON member that carries the account, which differs between the two requests.
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("message");

    QTest::newRow("mobile") << kMobile << "/send-sms-code"
                            << "mobile" << QString();
    QTest::newRow("e-mail") << kEmail << "/send-code"
                            << "email" << QString();
    QTest::newRow("invalid") << "12345" << QString() << QString()
                             << "Please enter a valid mobile phone number or email address.";
    QTest::newRow("empty") << QString() << QString() << QString()
                           << "The input box cannot be empty.";
}

// Through the bind page, whose send-code button clears the group's old marks first.
void TestSignInFrames::sendCodeCountsDownOnlyAfterASentCode()
{
    QFETCH(QString, account);
    QFETCH(QString, path);
    QFETCH(QString, member);
    QFETCH(QString, message);

    CHostWindow window;
    auto *page = window.AddPage(new CBindFrame(nullptr));
    CAccountLoginFrame *group = page->m_pAccountFrame;
    QVERIFY(CWindowHarness::ShowAndWait(&window));
    // The bind page signs in by code only, so the group's password edit is hidden here.
    QVERIFY(!group->m_pPasswordEdit->isVisible());
    // Plants a mark and a tip as an earlier refusal would leave them. The click must remove both,
    // also when the account itself is then refused.
    CWidgetSupport::PolishStyle(group->m_pCodeEdit, {{"error", true}});
    group->m_pCodeTip->setText(Tr("Please enter the correct verification code."));

    // The two blanks test the trimming: "  13800138000" must arrive as 13800138000, and in the
    // empty row the blanks alone count as empty input.
    QTest::keyClicks(group->m_pAccountEdit, "  " + account);
    CGifButton *send = group->m_pSendCodeButton;
    const QString resting = send->text();
    QTest::mouseClick(send, Qt::LeftButton);

    QVERIFY(!IsMarked(group->m_pCodeEdit));
    QVERIFY(group->m_pCodeTip->text().isEmpty());
    if (path.isEmpty()) {
        QCOMPARE(group->m_pAccountTip->text(), Tr(message));
        QVERIFY(IsMarked(group->m_pAccountEdit));
        // Time for a request to arrive that should not have been sent; only then does a count of 0
        // say something.
        QTest::qWait(300);
        QCOMPARE(Service().RequestCount(), 0);
        QVERIFY(send->isEnabled());
        QCOMPARE(send->text(), resting);
        return;
    }
    QVERIFY(!IsMarked(group->m_pAccountEdit));
    // The button is blocked and reads 60s right after the click, before the request is seen at the
    // service, so a second click cannot send another code.
    QVERIFY(!send->isEnabled());
    QCOMPARE(send->text(), QString("60s"));
    QTRY_COMPARE_WITH_TIMEOUT(RequestsTo(path), 1, 10000);
    QCOMPARE(LastBodyOf(path).value(member).toString(), account);
    // Going through QVariant accepts the value as a JSON number or as a string.
    QCOMPARE(LastBodyOf(path).value("type").toVariant().toString(), QString("11"));
    // The store has a code under the trimmed account, so the service took the request and did not
    // merely receive it. After that the count must go on to 59s.
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->Store().LastCode(account).isEmpty(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(send->text(), QString("59s"), 2000);
}

void TestSignInFrames::enablingTheGroupEndsTheCountdown()
{
    CHostWindow window;
    auto *page = window.AddPage(new CBindFrame(nullptr));
    CAccountLoginFrame *group = page->m_pAccountFrame;
    QVERIFY(CWindowHarness::ShowAndWait(&window));
    CGifButton *send = group->m_pSendCodeButton;
    const QString resting = send->text();
    QTest::keyClicks(group->m_pAccountEdit, kMobile);
    QTest::mouseClick(send, Qt::LeftButton);
    QVERIFY(!send->isEnabled());

    // Disables the group while its countdown is still running. The send button is not in the list
    // below, as the countdown has disabled it already.
    page->EnableWidget(false);
    for (QWidget *widget :
         {static_cast<QWidget *>(group->m_pAccountEdit), static_cast<QWidget *>(group->m_pCodeEdit),
          static_cast<QWidget *>(page->m_pCompleteButton),
          static_cast<QWidget *>(page->m_pLinkLabel)})
        QVERIFY(!widget->isEnabled());
    // QColor::name() gives lower-case digits, the markup may hold either, so case is ignored.
    QVERIFY(page->m_pLinkLabel->text().contains(kDisabledLinkColor.name(), Qt::CaseInsensitive));
    QCOMPARE(Plain(page->m_pLinkLabel->text()), Plain(Tr("Previous")));
    Grab(&window, "bind_disabled_counting");

    page->EnableWidget(true);
    // Enabling frees the button at once, while its text may show the seconds until the next step
    // of the countdown.
    QVERIFY(send->isEnabled());
    QVERIFY(page->m_pCompleteButton->isEnabled());
    QVERIFY(page->m_pLinkLabel->text().contains(kLinkColor.name(), Qt::CaseInsensitive));
    // The countdown ends at its next step and does not start again.
    QTRY_COMPARE_WITH_TIMEOUT(send->text(), resting, 1500);
    // Longer than one step of a second, so a countdown that had started again would have changed
    // the text by now.
    QTest::qWait(1200);
    QCOMPARE(send->text(), resting);
    QVERIFY(send->isEnabled());
}

// The passwords are checked in order and the first fault ends the check. In the first row "abc" is
// too short as well, but only the empty first field is reported.
void TestSignInFrames::saveRefusesBadPasswords_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("firstMarked");
    QTest::addColumn<QString>("firstTip");
    QTest::addColumn<QString>("secondTip");

    const QString empty = "The input box cannot be empty.";
    const QString length = "Password length must be 6-16 characters.";
    QTest::newRow("first empty, second not checked")
        << QString() << "abc" << true << empty << QString();
    QTest::newRow("first too short") << "abc"
                                     << "abcdef" << true << length << QString();
    QTest::newRow("second too short") << "abcdef"
                                      << "abc" << false << QString() << length;
    // Both lengths are fine here, and the difference is reported at the second field alone.
    QTest::newRow("different") << "abcdef"
                               << "abcdeg" << false << QString()
                               << "The two passwords are inconsistent, please reset.";
}

void TestSignInFrames::saveRefusesBadPasswords()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, firstMarked);
    QFETCH(QString, firstTip);
    QFETCH(QString, secondTip);

    CHostWindow window;
    auto *page = window.AddPage(new CSetPasswordFrame(nullptr));
    QVERIFY(CWindowHarness::ShowAndWait(&window));
    // The edit is filled by typing, so its own limits on characters apply as they do for a user.
    QTest::keyClicks(page->m_pPasswordEdit, first);
    QTest::keyClicks(page->m_pConfirmEdit, second);
    QTest::mouseClick(ButtonWithText(page, Tr("Save")), Qt::LeftButton);

    QCOMPARE(IsMarked(page->m_pPasswordEdit), firstMarked);
    QCOMPARE(page->m_pPasswordTip->text(), firstTip.isEmpty() ? QString() : Tr(firstTip));
    // The second field must be marked exactly when it has a tip; that is why the table has no
    // column for its mark.
    QCOMPARE(IsMarked(page->m_pConfirmEdit), !secondTip.isEmpty());
    QCOMPARE(page->m_pConfirmTip->text(), secondTip.isEmpty() ? QString() : Tr(secondTip));
    QTest::qWait(300);
    QCOMPARE(RequestsTo("/reset-password"), 0);
    // Makes a file name from the row's name: "first empty, second not checked" becomes
    // "set_password_first_empty_second_not_checked".
    CWindowHarness::Grab(
        &window, "set_password_" + QString(QTest::currentDataTag()).replace(' ', '_').remove(','));
}

// A refused attempt leaves marks that the next Save clears before it posts.
void TestSignInFrames::saveWithMatchingPasswordsPostsTheReset()
{
    CHostWindow window;
    auto *page = window.AddPage(new CSetPasswordFrame(nullptr));
    QVERIFY(CWindowHarness::ShowAndWait(&window));
    QCOMPARE(page->m_pPasswordEdit->placeholderText(),
             Tr("Please enter the password. The password length must be 6-16 characters."));
    QTest::keyClicks(page->m_pPasswordEdit, "abcdef");
    QTest::keyClicks(page->m_pConfirmEdit, "abcdeg");
    QPushButton *save = ButtonWithText(page, Tr("Save"));
    QTest::mouseClick(save, Qt::LeftButton);
    QVERIFY(IsMarked(page->m_pConfirmEdit));

    // Turns "abcdeg" into "abcde" and then "abcdef", so the fields agree.
    QTest::keyClick(page->m_pConfirmEdit, Qt::Key_Backspace);
    QTest::keyClicks(page->m_pConfirmEdit, "f");
    QTest::mouseClick(save, Qt::LeftButton);
    QVERIFY(!IsMarked(page->m_pConfirmEdit));
    QVERIFY(page->m_pConfirmTip->text().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(RequestsTo("/reset-password"), 1, 10000);
    const QJsonObject body = LastBodyOf("/reset-password");
    // The body carries the converted password, not the text that was typed.
    QCOMPARE(body.value("password").toString(), CConnectSupport::ConvertPassword("abcdef"));
    QCOMPARE(body.value("has_register_password").toString(), QString("2"));
    // The member must be missing altogether; an empty value would fail here too.
    QVERIFY(!body.contains("current_password"));
}

// Two codes are passed on purpose. The page knows requestId, while the service answers with
// loginCode; the page acts on an answer only when they agree, apart from case. Returns null when
// the window could not be shown, so callers check the page before use.
CQRCodeFrame *TestSignInFrames::ShowPolledCode(CHostWindow &window, const QString &requestId,
                                               const QString &loginCode)
{
    // The state is what links page and service: the page sends it in each "/check-state" request,
    // and the service finds the sign-in by it.
    const STProviderSignIn signIn = m_service->Store().OpenSignIn(loginCode, "wechatofficial");
    auto *page = window.AddPage(new CQRCodeFrame("m_wechat", nullptr));
    page->setProperty("requestId", requestId);
    page->setProperty("state", signIn.state);
    if (!CWindowHarness::ShowAndWait(&window))
        return nullptr;
    // Starts the polling, so requestId and state have to be set before. What the picture encodes
    // plays no part, as the poll goes by the state.
    page->UpdateQRCode(QRCodeWidget::ToSvgString(
        qrcodegen::QrCode::encodeText("https://example.test/a", qrcodegen::QrCode::Ecc::LOW), 4));
    return page;
}

// The status is 3 after a scan and 2 after expiry. With both, the scan wins, so the link offers a
// new scan instead of the way back.
void TestSignInFrames::scanAnswerEndsThePoll_data()
{
    QTest::addColumn<bool>("scanned");
    QTest::addColumn<bool>("expired");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("link");

    QTest::newRow("scanned") << true << false << 3 << "Scan code again";
    QTest::newRow("expired") << false << true << 2 << "Back";
    QTest::newRow("scanned and expired") << true << true << 3 << "Scan code again";
}

void TestSignInFrames::scanAnswerEndsThePoll()
{
    QFETCH(bool, scanned);
    QFETCH(bool, expired);
    QFETCH(int, status);
    QFETCH(QString, link);

    CHostWindow window;
    // The service answers with its own spelling of the code; the page compares without case.
    CQRCodeFrame *page = ShowPolledCode(window, "CODE-1", "code-1");
    QVERIFY(page);
    // Status 1 is a code on display that waits for its scan.
    QCOMPARE(page->m_pQRCodeWidget->GetStatus(), 1);
    QCOMPARE(Plain(page->m_pLinkLabel->text()), Plain(Tr("Back")));
    // Polling while nobody scanned: the answers change nothing.
    QTRY_VERIFY_WITH_TIMEOUT(RequestsTo("/check-state") >= 3, 10000);
    // Shows that the requests carry this page's state, so the later answer belongs to this
    // sign-in.
    QCOMPARE(LastBodyOf("/check-state").value("state").toString(),
             page->property("state").toString());
    QCOMPARE(page->m_pQRCodeWidget->GetStatus(), 1);

    // Scanned first: a poll between the two changes sees the outcome that wins anyway.
    if (scanned)
        QVERIFY(m_service->Store().MarkScanned("code-1"));
    if (expired)
        QVERIFY(m_service->Store().ExpireScan("code-1"));
    QTRY_COMPARE_WITH_TIMEOUT(page->m_pQRCodeWidget->GetStatus(), status, 10000);
    QCOMPARE(Plain(page->m_pLinkLabel->text()), Plain(Tr(link)));
    QVERIFY(page->m_pLinkLabel->text().contains(kLinkColor.name(), Qt::CaseInsensitive));
    // Taken after the status has changed, then compared after five intervals: a poll that went on
    // would have raised the count.
    const int polls = RequestsTo("/check-state");
    QTest::qWait(kScanPollMs * 5);
    QCOMPARE(RequestsTo("/check-state"), polls);
}

// The page asks as "code-mine" but the answers name "code-other", so a scan reported for that one
// must change nothing here.
void TestSignInFrames::scanAnswerOfAnotherCodeIsIgnored()
{
    CHostWindow window;
    CQRCodeFrame *page = ShowPolledCode(window, "code-mine", "code-other");
    QVERIFY(page);
    QVERIFY(m_service->Store().MarkScanned("code-other"));
    QTRY_VERIFY_WITH_TIMEOUT(RequestsTo("/check-state") >= 3, 10000);
    // Two more intervals, so that an answer given after the scan was marked has time to reach the
    // page.
    QTest::qWait(200);
    QCOMPARE(page->m_pQRCodeWidget->GetStatus(), 1);
    // Ignoring the answer must not end the poll either, so the count still has to grow.
    const int polls = RequestsTo("/check-state");
    QTRY_VERIFY_WITH_TIMEOUT(RequestsTo("/check-state") > polls, 5000);
}

void TestSignInFrames::emptyCodeStopsThePoll_data()
{
    QTest::addColumn<QByteArray>("svg");
    QTest::newRow("null") << QByteArray();
    // Not null, yet no code to scan: it stops the poll as well.
    QTest::newRow("empty") << QByteArray("");
}

void TestSignInFrames::emptyCodeStopsThePoll()
{
    QFETCH(QByteArray, svg);

    CHostWindow window;
    CQRCodeFrame *page = ShowPolledCode(window, "code-2", "code-2");
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(RequestsTo("/check-state") >= 2, 10000);

    // Status 0 follows at once, as the code is taken off the display.
    page->UpdateQRCode(svg);
    QCOMPARE(page->m_pQRCodeWidget->GetStatus(), 0);
    // A request already under way when the code was emptied may still be recorded. Waiting two
    // intervals before the count is taken keeps it out of the comparison.
    QTest::qWait(kScanPollMs * 2);
    const int polls = RequestsTo("/check-state");
    QTest::qWait(kScanPollMs * 5);
    QCOMPARE(RequestsTo("/check-state"), polls);

    // A new code polls again.
    page->UpdateQRCode(QRCodeWidget::ToSvgString(
        qrcodegen::QrCode::encodeText("https://example.test/b", qrcodegen::QrCode::Ecc::LOW), 4));
    QCOMPARE(page->m_pQRCodeWidget->GetStatus(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(RequestsTo("/check-state") > polls, 5000);
}

// Sets the status by hand and gives the page no code, so no poll can change the status in between.
void TestSignInFrames::qrLinkFollowsStatusAndEnabling()
{
    CHostWindow window;
    auto *page = window.AddPage(new CQRCodeFrame("m_wechat", nullptr));
    QVERIFY(CWindowHarness::ShowAndWait(&window));
    // The object name contains the local code given to the constructor, and the style sheet draws
    // the icon by that name.
    QVERIFY(page->findChild<QLabel *>("lumo_label_m_wechat_icon"));

    page->EnableWidget(false);
    QVERIFY(!page->isEnabled());
    QCOMPARE(Plain(page->m_pLinkLabel->text()), Plain(Tr("Back")));
    QVERIFY(page->m_pLinkLabel->text().contains(kDisabledLinkColor.name(), Qt::CaseInsensitive));

    // Changed while the page is disabled. The link is looked at after EnableWidget(true), which
    // must write it for the current status and not bring back the text from before.
    page->m_pQRCodeWidget->SetStatus(3);
    page->EnableWidget(true);
    QVERIFY(page->isEnabled());
    QCOMPARE(Plain(page->m_pLinkLabel->text()), Plain(Tr("Scan code again")));
    QVERIFY(page->m_pLinkLabel->text().contains(kLinkColor.name(), Qt::CaseInsensitive));
}

// The origin is taken by the first shake, so a shake started mid-way ends where the row was.
void TestSignInFrames::twoShakesShareOneOrigin()
{
    // A plain widget without a layout: a layout would put the row back in its place and disturb
    // both the shake and the positions checked here.
    QWidget window;
    window.setLayoutDirection(LanguageManager::GetInstance()->GetLayoutDirection());
    window.resize(340, 100);
    auto *row = new CFirstLoginPolicyFrame(&window);
    row->setGeometry(40, 30, 260, 32);
    QVERIFY(CWindowHarness::ShowAndWait(&window));
    const QRect origin = row->geometry();

    row->Shake(10);
    QVERIFY(row->m_pAgreeButton->property("hot").toBool());
    // Looked up once and read again after the later shakes, so the row has to keep one animation
    // object and reuse it.
    auto *animation = row->findChild<QPropertyAnimation *>();
    QVERIFY(animation);
    QCOMPARE(animation->duration(), 500);
    QCOMPARE(animation->easingCurve().type(), QEasingCurve::InOutSine);
    // 19 key frames: two to the left and two to the right in turn, the last one right.
    const QString sides = "--++--++--++--++--+";
    // The frames lie at 0.05, 0.10 and so on up to 0.95. With an origin at x = 40 the first two
    // are at 30 and the next two at 50. keyValueAt() gives an invalid value where no key frame is
    // set, so a missing one fails the comparison.
    for (int step = 1; step <= 19; ++step) {
        const int dx = sides.at(step - 1) == '-' ? -10 : 10;
        QCOMPARE(animation->keyValueAt(step / 20.0).toRect(), origin.translated(dx, 0));
    }
    // The last frame is off to the right, so it is the end value that brings the row back.
    QCOMPARE(animation->endValue().toRect(), origin);

    // Waits until the row is really away from its place, within the 500 ms of the first shake. A
    // second shake that took its origin now would start from the wrong spot and leave the row
    // there.
    QTRY_VERIFY_WITH_TIMEOUT(row->geometry() != origin, 400);
    row->Shake(10);
    QCOMPARE(animation->startValue().toRect(), origin);
    QTRY_COMPARE_WITH_TIMEOUT(animation->state(), QAbstractAnimation::Stopped, 2000);
    QCOMPARE(row->geometry(), origin);

    // After a reset the next shake takes the row's place at that time.
    row->move(40, 60);
    row->ResetShakeOrigin();
    row->Shake(6);
    // Without the reset the start would still be at y = 30. The first key frame is 40 - 6 = 34.
    QCOMPARE(animation->startValue().toRect(), QRect(40, 60, 260, 32));
    QCOMPARE(animation->keyValueAt(0.05).toRect(), QRect(34, 60, 260, 32));
    QTRY_COMPARE_WITH_TIMEOUT(animation->state(), QAbstractAnimation::Stopped, 2000);
    QCOMPARE(row->geometry(), QRect(40, 60, 260, 32));
}

// The link column is the anchor to click, the page column the address expected for it. An anchor
// the frame does not know must open nothing.
void TestSignInFrames::linksOpenTheirPages_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("page");
    QTest::newRow("terms") << "Terms" << kPages.terms;
    QTest::newRow("privacy") << "Policy" << kPages.privacy;
    QTest::newRow("other anchor") << "Other" << QString();
    QTest::newRow("password reset") << "Forgot" << kPages.forgotPassword;
}

void TestSignInFrames::linksOpenTheirPages()
{
    QFETCH(QString, link);
    QFETCH(QString, page);

    CHostWindow window(200);
    auto *policy = window.Add(new CFirstLoginPolicyFrame(nullptr));
    auto *links = window.Add(new CAccountLinkFrame(nullptr));
    // One link in the label, so the clicks across it reach no other.
    policy->m_pPolicyLabel->setText(QString("I agree to <a href=\"%1\">the page</a>.").arg(link));
    // The translated text brings its own anchor, "Forgot", which the click below looks for in each
    // language.
    links->m_pRightLinkLabel->setText(Tr("Forgot Password?"));
    QVERIFY(CWindowHarness::ShowAndWait(&window));

    QLabel *label = link == "Forgot" ? links->m_pRightLinkLabel : policy->m_pPolicyLabel;
    // Proves that the link was really hit. Without it the "other anchor" row would pass even if no
    // click had reached the link.
    QCOMPARE(ClickLink(label, link), link);
    if (page.isEmpty()) {
        QVERIFY(m_opened.isEmpty());
        return;
    }
    QCOMPARE(m_opened.size(), 1);
    // Compared without the query, so parameters added to the address do not count.
    QCOMPARE(m_opened.first().toString(QUrl::RemoveQuery), page);
}

// The host's list of supported providers uses provider codes, the disabled list uses the enum. The
// row shows only if WeChat is in the first and not in the second.
void TestSignInFrames::providerRowVisibility_data()
{
    QTest::addColumn<QStringList>("supported");
    QTest::addColumn<QVector<ENThirdLoginType>>("disabled");
    QTest::addColumn<bool>("visible");

    QTest::newRow("supported") << QStringList {"Google", "wechatofficial"}
                               << QVector<ENThirdLoginType>() << true;
    QTest::newRow("not supported")
        << QStringList {"Google", "Apple"} << QVector<ENThirdLoginType>() << false;
    QTest::newRow("disabled by the host")
        << QStringList {"wechatofficial"} << QVector<ENThirdLoginType> {ThirdLoginWeChat} << false;
    QTest::newRow("another one disabled")
        << QStringList {"wechatofficial"} << QVector<ENThirdLoginType> {ThirdLoginGoogle} << true;
}

void TestSignInFrames::providerRowVisibility()
{
    QFETCH(QStringList, supported);
    QFETCH(QVector<ENThirdLoginType>, disabled);
    QFETCH(bool, visible);

    // Both lists are set before the row is made, and CheckVisible() is called once the window is
    // shown.
    Cache().SetOnlineSupportedTPLType(supported);
    Cache().DisableThirdPartyLoginType(disabled);
    CHostWindow window(200);
    auto *row = window.Add(new CThirdPartyLoginFrame(nullptr));
    QVERIFY(CWindowHarness::ShowAndWait(&window));
    row->CheckVisible();

    QCOMPARE(row->isVisible(), visible);
    QPushButton *wechat = row->findChild<QPushButton *>("button_third_party_wechat_login");
    QCOMPARE(row->m_mapThirdPartyButtons.value(ThirdLoginWeChat), wechat);
    // isVisible() would be false for any button in a hidden row; isVisibleTo() asks for the
    // button's own state within the row.
    QCOMPARE(wechat->isVisibleTo(row), visible);
    // The cache is shared, and grabPages() needs WeChat not to be disabled.
    Cache().DisableThirdPartyLoginType({});
}

// Every frame in the states a reviewer needs to see.
void TestSignInFrames::grabPages()
{
    // Set again because providerRowVisibility() leaves the list of its last row in the cache. Each
    // block below has its own window, which is destroyed with its frames before the next one is
    // made.
    Cache().SetOnlineSupportedTPLType({"wechatofficial"});
    {
        CHostWindow window(430);
        auto *group = window.Add(new CAccountLoginFrame(nullptr));
        auto *links = window.Add(new CAccountLinkFrame(nullptr));
        auto *policy = window.Add(new CFirstLoginPolicyFrame(nullptr));
        auto *providers = window.Add(new CThirdPartyLoginFrame(nullptr));
        links->m_pLeftLinkLabel->setText(Tr("Back"));
        links->m_pRightLinkLabel->setText(Tr("Forgot Password?"));
        policy->m_pPolicyLabel->setText(
            Tr("By creating account, I agree that I have read and accepted the Terms of Use and "
               "Privacy Policy."));
        providers->CheckVisible();
        QVERIFY(CWindowHarness::ShowAndWait(&window));
        group->SetLoginType(1);
        Grab(&window, "main_parts_password");
        group->SetLoginType(0);
        // Too short for a mobile number and no e-mail address, so the send-code call marks the
        // field and shows its tip without sending anything.
        QTest::keyClicks(group->m_pAccountEdit, "12");
        group->ClickToSendVertificationCode();
        // The row shakes from where the settled layout put it.
        QTest::qWait(50);
        // An offset of 0 turns on the hot box but keeps the row in place, so the picture does not
        // depend on the moment it is taken.
        policy->Shake(0);
        Grab(&window, "main_parts_code_marked_hot");
    }
    {
        CHostWindow window;
        window.AddPage(new CThirdPartyFailedFrame(nullptr))
            ->m_pLinkLabel->setText(CPublicFunction::GetLinkText(Tr("Back"), kLinkColor));
        QVERIFY(CWindowHarness::ShowAndWait(&window));
        Grab(&window, "failed_page");
    }
    {
        CHostWindow window;
        CQRCodeFrame *page = ShowPolledCode(window, "code-grab", "code-grab");
        QVERIFY(page);
        // The title has room for one line and takes one.
        auto *title = page->findChild<QLabel *>("kx_member_title_label");
        // Less than two line heights means one line, also for languages with longer words.
        QVERIFY(title->height() < 2 * title->fontMetrics().lineSpacing());
        Grab(&window, "qr_page_code");
        QVERIFY(m_service->Store().MarkScanned("code-grab"));
        QTRY_COMPARE_WITH_TIMEOUT(page->m_pQRCodeWidget->GetStatus(), 3, 10000);
        Grab(&window, "qr_page_scanned");
        // The scan has ended the poll, so no answer can overwrite the status set here by hand.
        // EnableWidget(true) then brings the link in line with it.
        page->m_pQRCodeWidget->SetStatus(2);
        page->EnableWidget(true);
        Grab(&window, "qr_page_expired");
    }
    {
        CHostWindow window;
        auto *page = window.AddPage(new CBindFrame(nullptr));
        page->EnableWidget(true);
        QVERIFY(CWindowHarness::ShowAndWait(&window));
        Grab(&window, "bind_page");
    }
    {
        CHostWindow window;
        auto *page = window.AddPage(new CSetPasswordFrame(nullptr));
        page->m_pLinkLabel->setText(CPublicFunction::GetLinkText(Tr("Back"), kLinkColor));
        QVERIFY(CWindowHarness::ShowAndWait(&window));
        Grab(&window, "set_password_page");
    }
}

KX_WINDOW_TEST_MAIN(TestSignInFrames)
#include "tst_signinframes.moc"
