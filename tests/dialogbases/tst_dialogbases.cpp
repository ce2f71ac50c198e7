#include "CWindowHarness.h"

#include "CInnerDialogBase.h"
#include "CStyleDialog.h"
#include "CTitleBarPlatform.h"
#include "CWidgetTitle.h"
#include "LanguageManager.h"

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

using Constraint = CTitleBarPlatform::STConstraint;

// Counts the calls of UpdateText and notes whether the dialog was visible during the latest one.
// The visibility flag starts as true, so a later check for false can pass only if an update really
// ran while the dialog was hidden.
class CCountingInnerDialog : public CInnerDialogBase
{
public:
    using CInnerDialogBase::CInnerDialogBase;
    void UpdateText() override
    {
        ++m_nUpdates;
        m_bVisibleAtUpdate = isVisible();
    }
    int m_nUpdates = 0;
    bool m_bVisibleAtUpdate = true;
};

// A window with a title strip 10 px in from its corner, so a press at the strip's origin is not
// at the window's (where QTest would put a press at (0, 0) in the middle).
struct STStripWindow
{
    explicit STStripWindow(bool parentlessStrip)
    {
        window.setLayoutDirection(LanguageManager::GetInstance()->GetLayoutDirection());
        // A strip made without a parent gets the window as its parent when the layout adds it
        // below, so the window owns it in both cases. The drag target is set before that, which is
        // why it is passed explicitly and not left to the strip's parent.
        title = new CWidgetTitle(parentlessStrip ? nullptr : &window);
        title->setMinimumHeight(35);
        title->setEnabledMouseDrag(&window, true);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->addWidget(title);
        // Takes up the spare height so the strip stays at the top of the window.
        layout->addStretch();
        window.resize(300, 200);
        window.move(100, 100);
    }

    // The window-local point under a point of the strip, where the window is now.
    QPoint Local(const QPoint &inStrip) const { return title->mapTo(&window, inStrip); }

    CStyleDialog window;
    CWidgetTitle *title;
};

// Lists the constraints expected for the three buttons, the horizontal one before the top one for
// each button. Vectors compare in order, so this order matters to the callers. From the right edge
// the insets count leftwards and turn negative: right to left with top 20, button 1 gets Right
// with -33 and Top with 20.
QVector<Constraint> Placement(Qt::LayoutDirection direction, int top)
{
    const int side
        = direction == Qt::RightToLeft ? CTitleBarPlatform::Right : CTitleBarPlatform::Left;
    const double factor = direction == Qt::RightToLeft ? -1 : 1;
    QVector<Constraint> constraints;
    const double insets[] = {14, 33, 53};
    for (int button = 0; button < 3; ++button) {
        constraints.append({button, side, side, 1.0, factor * insets[button]});
        constraints.append(
            {button, CTitleBarPlatform::Top, CTitleBarPlatform::Top, 1.0, double(top)});
    }
    return constraints;
}

} // namespace

class TestDialogBases : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void init();

    void titleBarIsFixedOnceOnFirstPaint_data();
    void titleBarIsFixedOnceOnFirstPaint();
    void titleBarRecordsGoWithTheirWindows();
    void innerDialogUpdatesTextOnceBeforeFirstShow();
    void titleStripDragsItsWindowByThePointersMovement_data();
    void titleStripDragsItsWindowByThePointersMovement();
    void closeButtonSitsAtTheLeadingEndAndClosesTheParent();

    void titleBarPlanPinsTheButtonsFromTheLeadingSide_data();
    void titleBarPlanPinsTheButtonsFromTheLeadingSide();
    void directionChangesReplaceTheButtonsOwnConstraints();
    void accessoryStripGrowsTheTitleBarToItsFullHeight_data();
    void accessoryStripGrowsTheTitleBarToItsFullHeight();
    void styleMaskAndButtonSwitchesAreRecorded();
};

void TestDialogBases::initTestCase_data()
{
    CWindowHarness::AddLanguageRows();
}

void TestDialogBases::init()
{
    CWindowHarness::SetRowLanguage();
    CTitleBarPlatform::ClearRecord();
}

void TestDialogBases::titleBarIsFixedOnceOnFirstPaint_data()
{
    QTest::addColumn<bool>("withParent");
    QTest::newRow("with a parent") << true;
    QTest::newRow("without a parent") << false;
}

void TestDialogBases::titleBarIsFixedOnceOnFirstPaint()
{
    QFETCH(bool, withParent);
    // Declared before the dialog so that it is destroyed after it; the other way round, the parent
    // would try to delete a dialog that lives on the stack.
    QWidget parent;
    CStyleDialog dialog(withParent ? &parent : nullptr);
    dialog.setLayoutDirection(LanguageManager::GetInstance()->GetLayoutDirection());
    dialog.resize(200, 120);
    QVERIFY(CWindowHarness::ShowAndWait(&dialog));

    const unsigned long long view = dialog.winId();
    // The fix comes with the first paint, which may follow the show with some delay, so the check
    // polls for it.
    QTRY_COMPARE(CTitleBarPlatform::RecordedCalls(view).size(), 1);
    // repaint() paints before it returns, so a second fix would already be in the record when the
    // calls are counted again.
    dialog.repaint();
    dialog.repaint();
    const QVector<CTitleBarPlatform::STCall> calls = CTitleBarPlatform::RecordedCalls(view);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].function, QString("fixTitleBar"));
    QCOMPARE(calls[0].topOffset, 13);
    QCOMPARE(calls[0].direction, LanguageManager::GetInstance()->GetLayoutDirection());
}

void TestDialogBases::titleBarRecordsGoWithTheirWindows()
{
    const int baseline = CTitleBarPlatform::RecordedViews();
    QVector<unsigned long long> views;
    for (int i = 0; i < 50; ++i) {
        auto *dialog = new CStyleDialog;
        dialog->resize(200, 120);
        QVERIFY(CWindowHarness::ShowAndWait(dialog));
        const unsigned long long view = dialog->winId();
        QTRY_COMPARE(CTitleBarPlatform::RecordedState(view).constraints.size(), 6);
        views << view;
        delete dialog;
    }
    QCOMPARE(CTitleBarPlatform::RecordedViews(), baseline);
    for (unsigned long long view : qAsConst(views)) {
        QVERIFY(CTitleBarPlatform::RecordedCalls(view).isEmpty());
        QVERIFY(CTitleBarPlatform::RecordedState(view).constraints.isEmpty());
    }
}

void TestDialogBases::innerDialogUpdatesTextOnceBeforeFirstShow()
{
    CCountingInnerDialog dialog;
    dialog.resize(200, 120);
    QCOMPARE(dialog.m_nUpdates, 0);
    QVERIFY(CWindowHarness::ShowAndWait(&dialog));
    QCOMPARE(dialog.m_nUpdates, 1);
    QVERIFY(!dialog.m_bVisibleAtUpdate);
    for (int width : {220, 240, 260}) {
        // Waiting for each width makes sure the resize was handled, so a text update tied to it
        // would show in the count.
        dialog.resize(width, 120);
        QTRY_COMPARE(dialog.width(), width);
    }
    QCOMPARE(dialog.m_nUpdates, 1);
    QCOMPARE(dialog.property("needUpdate"), QVariant(true));
}

void TestDialogBases::titleStripDragsItsWindowByThePointersMovement_data()
{
    // The held buttons travel as an int mask, so one row can combine left and right.
    QTest::addColumn<int>("held");
    QTest::addColumn<QPoint>("pressInStrip");
    QTest::addColumn<bool>("dragEnabled");
    QTest::addColumn<bool>("parentlessStrip");
    QTest::addColumn<bool>("moves");

    const int left = Qt::LeftButton;
    QTest::newRow("left moves by the delta") << left << QPoint(60, 12) << true << false << true;
    QTest::newRow("parentless strip drags its window")
        << left << QPoint(60, 12) << true << true << true;
    QTest::newRow("right does not")
        << int(Qt::RightButton) << QPoint(60, 12) << true << false << false;
    QTest::newRow("left and right do not")
        << int(Qt::LeftButton | Qt::RightButton) << QPoint(60, 12) << true << false << false;
    QTest::newRow("press at the strip's origin does not")
        << left << QPoint(0, 0) << true << false << false;
    QTest::newRow("drag disabled does not") << left << QPoint(60, 12) << false << false << false;
}

void TestDialogBases::titleStripDragsItsWindowByThePointersMovement()
{
    QFETCH(int, held);
    QFETCH(QPoint, pressInStrip);
    QFETCH(bool, dragEnabled);
    QFETCH(bool, parentlessStrip);
    QFETCH(bool, moves);

    STStripWindow fixture(parentlessStrip);
    // The fixture has already switched dragging on; this call replaces that with the row's
    // setting.
    fixture.title->setEnabledMouseDrag(&fixture.window, dragEnabled);
    QVERIFY(CWindowHarness::ShowAndWait(&fixture.window));
    // Events go to the native window, not to the strip, so Qt itself picks the widget under the
    // point, as with a real pointer.
    QWindow *handle = fixture.window.windowHandle();
    const QPoint start = fixture.window.pos();
    // Kept in global coordinates because the window moves under the pointer. After the first step
    // has moved it by (15, 10), the second target maps to the press point plus (25, 15) within the
    // window, not plus (40, 25).
    const QPoint pressGlobal = fixture.title->mapToGlobal(pressInStrip);
    QVector<Qt::MouseButton> buttons;
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        if (held & button)
            buttons.append(button);
    }

    // In the row with both buttons the left press arrives first and alone, so the right press that
    // follows must still keep the window from moving.
    for (Qt::MouseButton button : buttons)
        QTest::mousePress(handle, button, {}, fixture.Local(pressInStrip));
    // Two steps: each must follow the pointer, adding nothing of the window's frame.
    for (const QPoint &delta : {QPoint(15, 10), QPoint(40, 25)})
        QTest::mouseMove(handle, handle->mapFromGlobal(pressGlobal + delta));
    // Read while the buttons are still held, so the result comes from the moves and not from the
    // release.
    const QPoint end = fixture.window.pos();
    for (Qt::MouseButton button : buttons)
        QTest::mouseRelease(handle, button, {},
                            handle->mapFromGlobal(pressGlobal + QPoint(40, 25)));

    // Both deltas count from the press point, so the window ends at (40, 25) from its start, not
    // at their sum (55, 35).
    QCOMPARE(end, moves ? start + QPoint(40, 25) : start);
}

void TestDialogBases::closeButtonSitsAtTheLeadingEndAndClosesTheParent()
{
    STStripWindow fixture(false);
    QPushButton *close = fixture.title->findChild<QPushButton *>("btn_close");
    QVERIFY(close);
    QCOMPARE(fixture.title->objectName(), QString("widgetTitle"));
    QVERIFY(CWindowHarness::ShowAndWait(&fixture.window));
    QVERIFY(!close->isVisible());
    CWindowHarness::Grab(&fixture.window, "title_strip_without_close");

    fixture.title->ShowCloseButton();
    QTRY_VERIFY(close->isVisible());
    QCOMPARE(close->size(), QSize(16, 16));
    // Measures the gap from the side where reading starts. right() is the last pixel inside the
    // button, hence the extra 1: in a strip 280 px wide, a 16 px button at x 249 has right() 264,
    // and 280 - 264 - 1 gives 15.
    const int leading = LanguageManager::GetInstance()->IsRTL()
        ? fixture.title->width() - close->geometry().right() - 1
        : close->x();
    QCOMPARE(leading, 15);
    CWindowHarness::Grab(&fixture.window, "title_strip_with_close");

    QSignalSpy closed(fixture.title, &CWidgetTitle::signalCilckClose);
    bool parentClosedFirst = false;
    // The lambda runs while the signal is being emitted, so it sees whether the window was already
    // hidden at that moment. Checking after the click could not tell which came first.
    connect(fixture.title, &CWidgetTitle::signalCilckClose, this,
            [&] { parentClosedFirst = !fixture.window.isVisible(); });
    QTest::mouseClick(close, Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    QVERIFY(parentClosedFirst);
}

void TestDialogBases::titleBarPlanPinsTheButtonsFromTheLeadingSide_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("attribute");
    QTest::addColumn<QVector<double>>("constants");
    QTest::newRow("left to right")
        << int(Qt::LeftToRight) << int(CTitleBarPlatform::Left) << QVector<double> {14, 33, 53};
    QTest::newRow("right to left")
        << int(Qt::RightToLeft) << int(CTitleBarPlatform::Right) << QVector<double> {-14, -33, -53};
}

void TestDialogBases::titleBarPlanPinsTheButtonsFromTheLeadingSide()
{
    QFETCH(int, direction);
    QFETCH(int, attribute);
    QFETCH(QVector<double>, constants);

    fixTitleBar(7, 13, Qt::LayoutDirection(direction));
    const CTitleBarPlatform::STWindowState state = CTitleBarPlatform::RecordedState(7);
    const CTitleBarPlatform::STFixPlan &plan = state.lastFix;
    QVERIFY(plan.movable);
    QCOMPARE(plan.titleVisibility, 1);
    QVERIFY(plan.titlebarAppearsTransparent);
    QVERIFY(!plan.showsBaselineSeparator);
    // Three buttons with one horizontal and one top constraint each. The counts below check that
    // each is there once, whatever the order.
    QCOMPARE(plan.constraints.size(), 6);
    for (int button = 0; button < 3; ++button) {
        const Constraint horizontal {button, attribute, attribute, 1.0, constants[button]};
        const Constraint top {button, CTitleBarPlatform::Top, CTitleBarPlatform::Top, 1.0, 13};
        QCOMPARE(plan.constraints.count(horizontal), 1);
        QCOMPARE(plan.constraints.count(top), 1);
    }
    // On a view fixed for the first time, the plan's constraints are all there is.
    QCOMPARE(state.constraints, plan.constraints);
}

void TestDialogBases::directionChangesReplaceTheButtonsOwnConstraints()
{
    fixTitleBar(8, 13, Qt::LeftToRight);
    changeTitleBtnDirection(8, 20, Qt::RightToLeft);
    changeTitleBtnDirection(8, 24, Qt::LeftToRight);
    // Three placements ran on this view, but only the last may remain: 6 constraints with top 24,
    // not 18 piled up.
    QCOMPARE(CTitleBarPlatform::RecordedState(8).constraints, Placement(Qt::LeftToRight, 24));

    // Constraints of other views in the title bar are not the buttons' to remove.
    const Constraint other {CTitleBarPlatform::OtherView, CTitleBarPlatform::Left,
                            CTitleBarPlatform::Left, 1.0, 80};
    // The plan function takes the existing constraints as an argument, so this part needs no
    // recorded view. The foreign constraint must come through unchanged and stay first.
    const QVector<Constraint> existing
        = QVector<Constraint> {other} + Placement(Qt::LeftToRight, 13);
    QCOMPARE(CTitleBarPlatform::PlanChangeDirection(existing, 13, Qt::RightToLeft),
             QVector<Constraint> {other} + Placement(Qt::RightToLeft, 13));
}

void TestDialogBases::accessoryStripGrowsTheTitleBarToItsFullHeight_data()
{
    QTest::addColumn<double>("superviewHeight");
    QTest::addColumn<double>("accessoryHeight");
    // The accessory makes up what the title bar lacks to reach 35: a height of 28 needs 7 more,
    // and 40 needs none, so the result stops at 0 and does not become -5.
    QTest::newRow("no superview") << 0.0 << 35.0;
    QTest::newRow("standard title bar") << 28.0 << 7.0;
    QTest::newRow("already taller") << 40.0 << 0.0;
}

void TestDialogBases::accessoryStripGrowsTheTitleBarToItsFullHeight()
{
    QFETCH(double, superviewHeight);
    QFETCH(double, accessoryHeight);
    QCOMPARE(
        CTitleBarPlatform::PlanFixTitleBar(superviewHeight, 13, Qt::LeftToRight).accessoryHeight,
        accessoryHeight);
}

void TestDialogBases::styleMaskAndButtonSwitchesAreRecorded()
{
    fixTitleBar(9, 13, Qt::LeftToRight);
    // Full-size content view set, resizable cleared, the rest kept.
    QCOMPARE(CTitleBarPlatform::RecordedState(9).styleMask, 0x8007ull);
    // Resizing is the bit 0x8, so switching it on turns 0x8007 into 0x800F. Switching it off twice
    // must leave 0x8007, which shows that the bit is cleared and not toggled.
    enableResize(9, true);
    QCOMPARE(CTitleBarPlatform::RecordedState(9).styleMask, 0x800Full);
    enableResize(9, false);
    enableResize(9, false);
    QCOMPARE(CTitleBarPlatform::RecordedState(9).styleMask, 0x8007ull);

    enableCloseBtn(9, false);
    enableMiniaturizeButton(9, false);
    enableZoomButton(9, false);
    enableZoomButton(9, true);
    const CTitleBarPlatform::STWindowState state = CTitleBarPlatform::RecordedState(9);
    // The array holds close, miniaturize and zoom in that order. Zoom was switched off and then
    // on, so the last call decides.
    QCOMPARE(QVector<bool>(state.buttonEnabled, state.buttonEnabled + 3),
             (QVector<bool> {false, false, true}));
    // One fix, three resize calls and four button switches: calls that change nothing are recorded
    // too.
    QCOMPARE(CTitleBarPlatform::RecordedCalls(9).size(), 8);
}

KX_WINDOW_TEST_MAIN(TestDialogBases)
#include "tst_dialogbases.moc"
