/*
 * Sends response codes through the filter of CErrorCommon and checks what follows: silence, a
 * toast over the member window, a sign-out that closes the window and prompts for a new sign-in,
 * or false for the caller to deal with. init() builds a fresh member window with an inner dialog,
 * which goes to the filter with the window's class name. A timer closes the modal prompt and
 * leaves what it saw in m_prompt for the slots to compare. Declaration order matters: the first
 * slot needs a process without a facade, the second creates the one later prompts come from.
 */
#include "CWindowHarness.h"
#include "SignInTestTools.h"

#include "CAccountService.h"
#include "CBaseLoginAndReg.h"
#include "CCacheMemberData.h"
#include "CErrorCommon.h"
#include "CMemberHandler.h"
#include "CMemberManager.h"
#include "CTipBubbleWindow.h"
#include "CUIMemberInfo.h"
#include "CWidgetSupport.h"
#include "CWindowSizeManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace SignInTestTools;

namespace {

// Passed beside the inner dialog: the toast and the close are expected on the ancestor of this
// class, not on the dialog itself.
const QString kMemberWindow = "CUIMemberInfo";
// The pause expected between the filter call and the closing of the window. With the timer
// tolerance below, a close counts as on time from 1500 * 95 / 100 = 1425 ms.
constexpr int kSignOutDelayMs = 1500;
// Coarse timers may fire up to 5 % early.
constexpr int kEarliestCloseMs = kSignOutDelayMs * 95 / 100;
// Upper bound of the polling waits. They return as soon as their condition holds, so only a
// failing run spends it in full.
constexpr int kWaitMs = 10000;

CommonResponseData Response(int code, const QString &message = QString())
{
    CommonResponseData response;
    response.code = code;
    response.message = message;
    return response;
}

// Looks through all widgets, so a toast is found whatever its parent, and a hidden one counts too.
QList<member_control::CTipBubbleWindow *> Toasts()
{
    QList<member_control::CTipBubbleWindow *> toasts;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *toast = qobject_cast<member_control::CTipBubbleWindow *>(widget))
            toasts.append(toast);
    }
    return toasts;
}

// What became of the sign-in dialog the filter has the facade open: it runs modally, so a timer
// reads and closes it from inside its loop.
struct STSignInPrompt
{
    int count = 0;
    QString message;
    QWidget *parent = nullptr;
    // On m_clock; -1 until a prompt has been seen, which keeps "none" apart from one opened at 0
    // ms.
    qint64 openedAtMs = -1;
};

} // namespace

class TestErrorFilter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanup();

    void signOutWithoutFacadeMakesNone();
    void successIsHandledSilently();
    void toastCodesShowOneToastOverTheWindow_data();
    void toastCodesShowOneToastOverTheWindow();
    void otherCodesAreLeftToTheCaller_data();
    void otherCodesAreLeftToTheCaller();
    void toastCodeWithoutAncestorShowsNothing();
    void signOutCodesSignOutThenCloseAndPrompt_data();
    void signOutCodesSignOutThenCloseAndPrompt();
    void windowGoneBeforeThePauseEnds();
    void signOutWithoutAncestorClosesNothing();
    void errorInfoTranslatesFixedCodesOnly_data();
    void errorInfoTranslatesFixedCodesOnly();

private:
    CErrorCommon &Filter() { return *CErrorCommon::Instance(); }
    void SignInMember();
    // Answers the sign-in dialog of the facade, once it is up, by recording and closing it.
    void WatchForPrompt();

    // Members are destroyed in reverse order, so the service outlives both windows.
    std::unique_ptr<CAccountService> m_service;
    // The host's main window and the facade's parent.
    std::unique_ptr<QMainWindow> m_hostWindow;
    std::unique_ptr<CUIMemberInfo> m_memberWindow;
    // Owned by the member window: it goes with that window, and the pointer then reads null.
    QPointer<QDialog> m_innerDialog;
    QTimer m_promptWatch;
    QElapsedTimer m_clock;
    STSignInPrompt m_prompt;
};

// Qt Test takes these rows as global data: each slot is repeated for every one of them, and all
// repeats of one slot finish before the next slot starts. The first slot therefore has no facade
// in any language.
void TestErrorFilter::initTestCase_data()
{
    CWindowHarness::AddLanguageRows();
}

void TestErrorFilter::initTestCase()
{
    m_service = CAccountService::StartInBundle();
    QVERIFY(m_service);
    // The member window is laid out by the width table, which the facade fills.
    CWindowSizeManager::GetInstance()->Init();
    m_hostWindow.reset(new QMainWindow);
    m_hostWindow->resize(900, 640);
    QVERIFY(CWindowHarness::ShowAndWait(m_hostWindow.get()));
    m_promptWatch.setInterval(20);
    connect(&m_promptWatch, &QTimer::timeout, this, &TestErrorFilter::WatchForPrompt);
    Handler();
}

void TestErrorFilter::init()
{
    CWindowHarness::SetRowLanguage();
    // A visitor with offers cached: the member window opens without asking the service.
    Cache().m_stMemberInfo = STMemberInfo();
    Cache().m_stMemberInfo.license.resize(1);
    m_memberWindow.reset(new CUIMemberInfo(m_hostWindow.get(), nullptr));
    m_innerDialog = new QDialog(m_memberWindow.get());
    QVERIFY(CWindowHarness::ShowAndWait(m_memberWindow.get()));
    m_prompt = STSignInPrompt();
    // Started before the watch, because WatchForPrompt() reads it.
    m_clock.start();
    m_promptWatch.start();
}

void TestErrorFilter::cleanup()
{
    m_promptWatch.stop();
    // Toasts() returns a list of its own, so deleting inside the loop is fine. A toast deleted
    // here leaves its parent's child list and is not deleted again with the window.
    for (member_control::CTipBubbleWindow *toast : Toasts())
        delete toast;
    m_memberWindow.reset();
}

// Writes the signed-in state straight into the cache, without a request to the service. The slots
// then expect state 1 where the filter must not sign out, and 0 with an empty token where it must.
void TestErrorFilter::SignInMember()
{
    STMemberInfo member;
    member.email = "errol@kxmember.test";
    member.token = "token-1";
    Cache().m_stMemberInfo = member;
    Cache().m_nMemberState = 1;
}

void TestErrorFilter::WatchForPrompt()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *prompt = qobject_cast<CBaseLoginAndReg *>(window);
        // A dialog that was closed but not yet deleted is still listed; without the visibility
        // test the next poll would count it again.
        if (!prompt || !prompt->isVisible())
            continue;
        ++m_prompt.count;
        m_prompt.openedAtMs = m_clock.elapsed();
        m_prompt.parent = prompt->parentWidget();
        m_prompt.message = prompt->findChild<QLabel *>("label_message")->text();
        CWindowHarness::Grab(prompt, "sign-in prompt");
        // Ends the modal loop this timer event runs in, so that the call which opened the dialog
        // can return.
        prompt->close();
    }
}

// Runs first, before any facade exists: one made by the filter would open the sign-in dialog.
void TestErrorFilter::signOutWithoutFacadeMakesNone()
{
    SignInMember();
    QSignalSpy signOuts(&Handler(), &CMemberHandler::SignalLogoutResult);
    QVERIFY(Filter().ErrorFilter(Response(401), m_innerDialog, kMemberWindow));
    QTRY_VERIFY_WITH_TIMEOUT(!m_memberWindow->isVisible(), kWaitMs);
    // A prompt would come after the window has closed. Another 300 ms, about 15 polls of the
    // watch, gives a wrong one time to be counted.
    QTest::qWait(300);
    QCOMPARE(signOuts.size(), 1);
    QCOMPARE(m_prompt.count, 0);
}

// Creates the facade as a child of the host window. The sign-out slots further down need it for
// their prompts, so this one has to stay before them.
void TestErrorFilter::successIsHandledSilently()
{
    // The host's facade from here on.
    QCOMPARE(CMemberManager::GetInstance(m_hostWindow.get())->parent(), m_hostWindow.get());
    SignInMember();
    QSignalSpy signOuts(&Handler(), &CMemberHandler::SignalLogoutResult);
    QVERIFY(Filter().ErrorFilter(Response(200), m_innerDialog, kMemberWindow));
    // 1500 + 200 = 1700 ms, past the pause, so a sign-out, close or prompt that starts late would
    // still be caught.
    QTest::qWait(kSignOutDelayMs + 200);
    QVERIFY(Toasts().isEmpty());
    QCOMPARE(signOuts.size(), 0);
    QVERIFY(m_memberWindow->isVisible());
    QCOMPARE(m_prompt.count, 0);
}

void TestErrorFilter::toastCodesShowOneToastOverTheWindow_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("400") << 400 << "The operation failure.";
    QTest::newRow("407") << 407 << "Too many requests. Please try again in an hour.";
    QTest::newRow("441")
        << 441 << "The current status is not automatic subscription, do not need to unsubscribe.";
    QTest::newRow("475") << 475 << "Request too many times, please try again ten minutes later.";
    QTest::newRow("493") << 493 << "SMS sending failed.";
    QTest::newRow("494") << 494 << "SMS is not configured.";
}

void TestErrorFilter::toastCodesShowOneToastOverTheWindow()
{
    QFETCH(int, code);
    QFETCH(QString, message);
    SignInMember();
    QSignalSpy signOuts(&Handler(), &CMemberHandler::SignalLogoutResult);
    QVERIFY(Filter().ErrorFilter(Response(code, "from the service"), m_innerDialog, kMemberWindow));
    // Read without any wait: the toast has to exist by the time ErrorFilter() returns.
    const QList<member_control::CTipBubbleWindow *> toasts = Toasts();
    QCOMPARE(toasts.size(), 1);
    member_control::CTipBubbleWindow *toast = toasts.first();
    QCOMPARE(toast->parentWidget(), m_memberWindow.get());
    QCOMPARE(toast->findChild<QLabel *>("bubble_label")->text(), Tr(message));
    // The toast is positioned in screen coordinates. With the member window's top at screen y 100,
    // a toast at y 260 gives the expected 160.
    QCOMPARE(m_memberWindow->mapFromGlobal(toast->pos()).y(), 160);
    CWindowHarness::Grab(toast, QString("toast %1").arg(code));

    // A second code while the toast is up is dropped, and still handled.
    QVERIFY(Filter().ErrorFilter(Response(code), m_innerDialog, kMemberWindow));
    QCOMPARE(Toasts().size(), 1);
    QTest::qWait(100);
    QCOMPARE(signOuts.size(), 0);
    QCOMPARE(Cache().m_nMemberState, 1);
}

// Mostly direct neighbours of handled codes: 199 beside 200, 406 between 405 and 407, 440 and 442
// around 441, 474 and 476 around 475. A filter that tested ranges instead of exact codes would
// fail here.
void TestErrorFilter::otherCodesAreLeftToTheCaller_data()
{
    QTest::addColumn<int>("code");
    for (int code : {199, 403, 406, 408, 421, 440, 442, 474, 476, 492, 500})
        QTest::newRow(qPrintable(QString::number(code))) << code;
}

void TestErrorFilter::otherCodesAreLeftToTheCaller()
{
    QFETCH(int, code);
    SignInMember();
    QSignalSpy signOuts(&Handler(), &CMemberHandler::SignalLogoutResult);
    QVERIFY(
        !Filter().ErrorFilter(Response(code, "from the service"), m_innerDialog, kMemberWindow));
    QVERIFY(Toasts().isEmpty());
    QTest::qWait(100);
    QCOMPARE(signOuts.size(), 0);
    QCOMPARE(Cache().m_nMemberState, 1);
}

// The dialog has no parent, so there is no window to put the toast on. The code still counts as
// handled: true does not tell the caller that something was shown.
void TestErrorFilter::toastCodeWithoutAncestorShowsNothing()
{
    QDialog alone;
    QVERIFY(Filter().ErrorFilter(Response(400), &alone, kMemberWindow));
    QVERIFY(Toasts().isEmpty());
}

void TestErrorFilter::signOutCodesSignOutThenCloseAndPrompt_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("401") << 401 << "Login has expired. Please login again.";
    QTest::newRow("402") << 402
                         << "Your account has been logged in on another PC. If you do not request "
                            "the login, please change your password.";
    QTest::newRow("405") << 405 << "Your password has been changed. Please login again.";
}

void TestErrorFilter::signOutCodesSignOutThenCloseAndPrompt()
{
    QFETCH(int, code);
    QFETCH(QString, message);
    SignInMember();
    // -1 stands for "did not happen". The check below tests for >= 0 as well, since -1 alone would
    // pass as earlier than 1425.
    qint64 signedOutAtMs = -1;
    qint64 closedAtMs = -1;
    // The lambda writes to locals of this slot. Its context object is the member window, so the
    // connection ends when cleanup() destroys that window.
    connect(&Handler(), &CMemberHandler::SignalLogoutResult, m_memberWindow.get(),
            [&] { signedOutAtMs = m_clock.elapsed(); });
    connect(m_memberWindow.get(), &QDialog::finished, this,
            [&] { closedAtMs = m_clock.elapsed(); });
    // init() started the clock while setting up; the times compared below have to count from the
    // filter call.
    m_clock.restart();
    QVERIFY(Filter().ErrorFilter(Response(code, "from the service"), m_innerDialog, kMemberWindow));

    // The prompt's modal loop runs nested in this wait, so once the count reads 1 here the other
    // fields of m_prompt are filled in too.
    QTRY_COMPARE_WITH_TIMEOUT(m_prompt.count, 1, kWaitMs);
    QVERIFY(signedOutAtMs >= 0 && signedOutAtMs < kEarliestCloseMs);
    QCOMPARE(Cache().m_nMemberState, 0);
    QVERIFY(Cache().m_stMemberInfo.token.isEmpty());
    QVERIFY2(closedAtMs >= kEarliestCloseMs, qPrintable(QString::number(closedAtMs)));
    QVERIFY(m_prompt.openedAtMs >= closedAtMs);
    QCOMPARE(m_prompt.message, Tr(message));
    // The prompt belongs to the facade's parent, not to the member window that has just closed.
    QCOMPARE(m_prompt.parent, m_hostWindow.get());
}

void TestErrorFilter::windowGoneBeforeThePauseEnds()
{
    SignInMember();
    QVERIFY(Filter().ErrorFilter(Response(401), m_innerDialog, kMemberWindow));
    QTest::qWait(200);
    // About 200 ms into the 1500 ms pause. The inner dialog goes too, so neither widget known to
    // the filter is left when the pause ends, and the prompt must open all the same.
    m_memberWindow.reset();
    QTRY_COMPARE_WITH_TIMEOUT(m_prompt.count, 1, kWaitMs);
    QCOMPARE(m_prompt.message, Tr("Login has expired. Please login again."));
}

void TestErrorFilter::signOutWithoutAncestorClosesNothing()
{
    SignInMember();
    auto *other = new QDialog(m_hostWindow.get());
    QVERIFY(CWindowHarness::ShowAndWait(other));
    // Its ancestors are a plain dialog and the host window, while a visible CUIMemberInfo exists
    // elsewhere. The sign-out must go through without closing either window.
    auto *inner = new QDialog(other);
    QVERIFY(Filter().ErrorFilter(Response(405), inner, kMemberWindow));
    QTRY_COMPARE_WITH_TIMEOUT(m_prompt.count, 1, kWaitMs);
    QVERIFY(other->isVisible());
    QVERIFY(m_memberWindow->isVisible());
    QCOMPARE(Cache().m_nMemberState, 0);
    delete other;
}

// An empty key marks the rows in which the service's own message must come back unchanged.
void TestErrorFilter::errorInfoTranslatesFixedCodesOnly_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("key");
    QTest::newRow("401") << 401 << "Login has expired. Please login again.";
    QTest::newRow("494") << 494 << "SMS is not configured.";
    QTest::newRow("421, the service's own") << 421 << QString();
    QTest::newRow("200, the service's own") << 200 << QString();
}

void TestErrorFilter::errorInfoTranslatesFixedCodesOnly()
{
    QFETCH(int, code);
    QFETCH(QString, key);
    const QString sent = "Verification code is wrong.";
    // The response carries the same text in every row: 401 must replace it with the translated
    // fixed text, 421 must return it as sent.
    QCOMPARE(Filter().GetErrorInfo(Response(code, sent)), key.isEmpty() ? sent : Tr(key));
}

KX_WINDOW_TEST_MAIN(TestErrorFilter)
#include "tst_errorfilter.moc"
