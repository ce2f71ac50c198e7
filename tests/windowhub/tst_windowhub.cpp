/*
 * Runs the window hub's behaviour through Qt Test: masks laid over the parents of watched dialogs,
 * toasts, ancestor lookup, style re-polishing, window placement, control factories and centring
 * layouts. The helpers at the top build the windows and find masks and toasts by walking the
 * widget tree. The cases share one hub instance, so cleanup() waits until no mask is left, and the
 * toast cases wait out their timers before they end. The language rows are global data, so a case,
 * with its own rows if it has any, repeats for each of them.
 */
#include "CWindowHarness.h"

#include "CMaskLabel.h"
#include "CStyleDialog.h"
#include "CTipBubbleWindow.h"
#include "CWidgetSupport.h"
#include "LanguageManager.h"
#include "MemberControlFactory.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QtTest>

#include <memory>
#include <new>
#include <type_traits>

namespace {

// A dialog of the kind that masks its parent: the hub watches it.
std::unique_ptr<CStyleDialog> WatchedDialog(QWidget *parent)
{
    // With a parent, the dialog has two owners: the returned pointer and the parent. The pointer
    // has to go first, so callers declare it after the parent, or release() it when the parent is
    // to delete the dialog.
    auto dialog = std::make_unique<CStyleDialog>(parent);
    dialog->installEventFilter(CWidgetSupport::Instance());
    dialog->resize(160, 100);
    return dialog;
}

// Masks are looked for as direct children of the window they cover, hidden ones included, so an
// empty list means the mask is gone and not merely invisible.
QList<CMaskLabel *> MasksOf(QWidget *parent)
{
    return parent->findChildren<CMaskLabel *>(QString(), Qt::FindDirectChildrenOnly);
}

// Counts masks in the whole application, whatever their parent, which also finds one left where no
// case would look for it.
int MaskCount()
{
    int count = 0;
    for (QWidget *widget : QApplication::allWidgets())
        count += qobject_cast<CMaskLabel *>(widget) ? 1 : 0;
    return count;
}

// A window with some content, so a screenshot shows the mask veiling it.
std::unique_ptr<QWidget> ParentWindow()
{
    auto parent = std::make_unique<QWidget>();
    parent->setLayoutDirection(LanguageManager::GetInstance()->GetLayoutDirection());
    auto *layout = new QVBoxLayout(parent.get());
    for (const char *key : {"Sign in", "Sign up", "Sign out"})
        layout->addWidget(new QPushButton(LanguageManager::GetInstance()->GetValue(key)));
    parent->resize(400, 300);
    return parent;
}

// Room for one parent window, so that a second one is built at the very address of the first:
// the hub must not take it for the one that died.
struct STParentSlot
{
    // Also covers an early return: a failed QVERIFY leaves the case at once, and the widget in the
    // slot still gets its destructor call.
    ~STParentSlot() { Destroy(); }

    // The slot must be empty: building over a live widget would overwrite it without running its
    // destructor. The widget must never be passed to delete, since its memory belongs to the slot.
    QWidget *Build()
    {
        parent = new (&storage) QWidget;
        parent->resize(400, 300);
        return parent;
    }
    // Calls the destructor by hand, the counterpart of placement new, which also deletes the
    // widget's children, such as a dialog.
    void Destroy()
    {
        if (parent)
            parent->~QWidget();
        // The null makes a second call do nothing, so the slot's destructor can follow an explicit
        // Destroy().
        parent = nullptr;
    }

    std::aligned_storage_t<sizeof(QWidget), alignof(QWidget)> storage;
    QWidget *parent = nullptr;
};

using member_control::CTipBubbleWindow;

// A toast is a window of its own on screen but still a child of the parent in the object tree,
// which is why this search finds it.
QList<CTipBubbleWindow *> ToastsOf(QWidget *parent)
{
    return parent->findChildren<CTipBubbleWindow *>();
}

// Debug lines written while it lives, with their category; the library's, off by default, on.
class CLogCapture
{
public:
    // One capture may live at a time: a second would save Handle as the previous handler, and the
    // real one would never be put back.
    CLogCapture()
    {
        QLoggingCategory::setFilterRules("kxmember.debug=true");
        s_previous = qInstallMessageHandler(&CLogCapture::Handle);
    }
    ~CLogCapture()
    {
        qInstallMessageHandler(s_previous);
        QLoggingCategory::setFilterRules(QString());
    }

    // Static because a message handler is a plain function without an object. The lines outlive
    // the capture, so a case clears them before it starts.
    static QStringList s_lines;

private:
    static void Handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        // Other message types are dropped and not passed on to the previous handler. A kept line
        // reads like "kxmember: text", which lets a case check the category by its prefix.
        if (type == QtDebugMsg)
            s_lines.append(QString("%1: %2").arg(context.category, text));
    }
    static QtMessageHandler s_previous;
};
QStringList CLogCapture::s_lines;
QtMessageHandler CLogCapture::s_previous = nullptr;

// Counts the z-order changes of a window, which every raise() sends.
class CRaiseCounter : public QObject
{
public:
    explicit CRaiseCounter(QWidget *window) { window->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        m_nRaises += event->type() == QEvent::ZOrderChange ? 1 : 0;
        // False lets the event go on to the window, so counting does not change its behaviour.
        return false;
    }
    int m_nRaises = 0;
};

} // namespace

// Stands in for a window class that a dialog looks up by name.
class CSampleWindow : public QWidget
{
    Q_OBJECT
};

// Qt Test runs the private slots in the order declared here. The four at the top are hooks it
// knows by name, and a slot ending in _data supplies the rows of the case it is named after.
class TestWindowHub : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void initTestCase_data();
    void init();
    void cleanup();

    void twoDialogsOnOneParentShareOneMask();
    void dialogWithoutParentIsNotMasked();
    void deletedDialogLiftsItsMask();
    void parentDestroyedWithItsDialogShownIsForgotten();

    void toastShowsOneAtATimeAndGoesAfterItsHold();
    void toastWhoseParentDiesOnlyLeavesADebugLine();
    void getParentWidgetFindsTheOutermostAncestorOfTheClass_data();
    void getParentWidgetFindsTheOutermostAncestorOfTheClass();
    void polishStyleAppliesStyleSheetRulesOnTheProperties();
    void moveWindowCentresOnTheScreenOrOverTheParent_data();
    void moveWindowCentresOnTheScreenOrOverTheParent();
    void screenChoiceOverSeveralScreens_data();
    void screenChoiceOverSeveralScreens();
    void factoriesMakeTheStyledEditsAndLabels();
    void centerLayoutsHoldTheWidgetBetweenStretches();
};

void TestWindowHub::initTestCase()
{
    // The toast's text colour and padding come from the host's style sheet.
    CWindowHarness::SetTestStyleSheet("#bubble_label { color: white; padding: 6px 14px; }");
}

void TestWindowHub::initTestCase_data()
{
    CWindowHarness::AddLanguageRows();
}

void TestWindowHub::init()
{
    // Runs before each row and must come before any window is built, because the cases read texts
    // and layout direction once, while building.
    CWindowHarness::SetRowLanguage();
}

void TestWindowHub::cleanup()
{
    // Runs after the case's local objects are gone. It retries because a mask may need the event
    // loop to go away; one left behind would upset the next case's count.
    QTRY_COMPARE(MaskCount(), 0);
}

void TestWindowHub::twoDialogsOnOneParentShareOneMask()
{
    const std::unique_ptr<QWidget> parent = ParentWindow();
    QVERIFY(CWindowHarness::ShowAndWait(parent.get()));
    const std::unique_ptr<CStyleDialog> first = WatchedDialog(parent.get());
    const std::unique_ptr<CStyleDialog> second = WatchedDialog(parent.get());

    QVERIFY(CWindowHarness::ShowAndWait(first.get()));
    QVERIFY(CWindowHarness::ShowAndWait(second.get()));
    // The first dialog brought the mask; the second show must find it and add none.
    QCOMPARE(MasksOf(parent.get()).size(), 1);
    // This plain pointer is used only up to the hide below, after which the mask no longer belongs
    // to the parent.
    CMaskLabel *mask = MasksOf(parent.get()).first();
    QCOMPARE(mask->objectName(), QString("label_gray"));
    QCOMPARE(mask->geometry(), QRect(QPoint(0, 0), parent->size()));
    QVERIFY(mask->isVisible());
    QVERIFY(mask->styleSheet().contains("rgba(100, 100, 100, 50%)"));
    CWindowHarness::Grab(parent.get(), "mask");

    // Hiding either dialog lifts the shared mask; the parent is masked again on the next show.
    second->hide();
    // The first dialog is still shown here, so the mask does not wait for the last dialog to
    // close.
    QTRY_VERIFY(MasksOf(parent.get()).isEmpty());
    CWindowHarness::Grab(parent.get(), "mask_lifted");
    // Hiding a dialog whose mask has already been lifted must leave the hub ready to mask again.
    first->hide();
    second->show();
    // Compared without retrying: the mask has to be there as soon as show() returns.
    QCOMPARE(MasksOf(parent.get()).size(), 1);
    second->hide();
    QTRY_VERIFY(MasksOf(parent.get()).isEmpty());
}

void TestWindowHub::dialogWithoutParentIsNotMasked()
{
    const std::unique_ptr<CStyleDialog> dialog = WatchedDialog(nullptr);
    QVERIFY(CWindowHarness::ShowAndWait(dialog.get()));
    // There is no parent to search, so the count covers all widgets.
    QCOMPARE(MaskCount(), 0);
}

void TestWindowHub::deletedDialogLiftsItsMask()
{
    const std::unique_ptr<QWidget> parent = ParentWindow();
    QVERIFY(CWindowHarness::ShowAndWait(parent.get()));
    // From here the parent owns the dialog and deletes it if a check fails early; the QPointer
    // turns null when it dies.
    QPointer<CStyleDialog> dialog = WatchedDialog(parent.get()).release();
    QVERIFY(CWindowHarness::ShowAndWait(dialog));
    QCOMPARE(MasksOf(parent.get()).size(), 1);

    // Deleted while still shown, without a hide() from the case. The next dialog then proves that
    // the hub can mask this parent again.
    delete dialog;
    QTRY_VERIFY(MasksOf(parent.get()).isEmpty());
    const std::unique_ptr<CStyleDialog> next = WatchedDialog(parent.get());
    QVERIFY(CWindowHarness::ShowAndWait(next.get()));
    QCOMPARE(MasksOf(parent.get()).size(), 1);
    next->hide();
}

void TestWindowHub::parentDestroyedWithItsDialogShownIsForgotten()
{
    // Declared first so that it is destroyed last, after the dialog held by a unique_ptr further
    // down, which is a child of the widget in the slot.
    STParentSlot slot;
    QVERIFY(CWindowHarness::ShowAndWait(slot.Build()));
    // Released because Destroy() deletes the dialog as a child; a unique_ptr would delete it a
    // second time.
    QPointer<CStyleDialog> dialog = WatchedDialog(slot.parent).release();
    QVERIFY(CWindowHarness::ShowAndWait(dialog));
    QCOMPARE(MasksOf(slot.parent).size(), 1);

    // Kept apart because Destroy() sets slot.parent to null.
    QWidget *const formerAddress = slot.parent;
    slot.Destroy();
    QVERIFY(!dialog);
    // Confirms the premise of the case: the new parent really has the old address. A leftover
    // record under that address could make the hub believe it is already masked, and the count
    // below would be 0.
    QCOMPARE(slot.Build(), formerAddress);
    QVERIFY(CWindowHarness::ShowAndWait(slot.parent));
    const std::unique_ptr<CStyleDialog> next = WatchedDialog(slot.parent);
    QVERIFY(CWindowHarness::ShowAndWait(next.get()));
    QCOMPARE(MasksOf(slot.parent).size(), 1);
    next->hide();
    QTRY_VERIFY(MasksOf(slot.parent).isEmpty());
}

void TestWindowHub::toastShowsOneAtATimeAndGoesAfterItsHold()
{
    const std::unique_ptr<QWidget> parent = ParentWindow();
    // Away from the origin, so a toast placed in parent coordinates instead of global ones would
    // fail the position check.
    parent->move(120, 80);
    QVERIFY(CWindowHarness::ShowAndWait(parent.get()));
    const QString text
        = LanguageManager::GetInstance()->GetValue("Request timeout, please try again.");

    // Started before the toast, so the clock never reads less than the toast's age. Both the early
    // check and the minimum lifetime below rely on this.
    QElapsedTimer clock;
    clock.start();
    CTipBubbleWindow::ShowPopup({text, 160}, parent.get());
    QCOMPARE(ToastsOf(parent.get()).size(), 1);
    QPointer<CTipBubbleWindow> toast = ToastsOf(parent.get()).first();
    QVERIFY(toast->isVisible());
    QVERIFY(CWidgetSupport::Instance()->IsTipShowing());
    QCOMPARE(toast->findChild<QLabel *>("bubble_label")->text(), text);
    const Qt::WindowFlags toolFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    QCOMPARE(toast->windowFlags() & toolFlags, toolFlags);
    // Centred across the parent, with the given 160 as distance from its top. With the parent's
    // contents at (120, 80), a width of 400 and a toast 200 wide, that is x = 120 + 100 = 220 and
    // y = 80 + 160 = 240.
    QCOMPARE(toast->geometry().topLeft(),
             parent->mapToGlobal(QPoint((parent->width() - toast->width()) / 2, 160)));

    // While a toast is up, a further call adds none. It is not kept for later either: once the
    // first is gone, the hub reports no tip showing.
    CTipBubbleWindow::ShowPopup({"A second toast", 40}, parent.get());
    QCOMPARE(ToastsOf(parent.get()).size(), 1);

    // Activating the parent window raises the toast again.
    CRaiseCounter raises(toast);
    // The parent has to lose activation first, or activating it would change nothing. The counter
    // was attached after the toast appeared, so its first showing is not counted.
    QWidget other;
    QVERIFY(CWindowHarness::ShowAndWait(&other));
    QTRY_VERIFY(!parent->isActiveWindow());
    parent->activateWindow();
    QTRY_VERIFY(parent->isActiveWindow());
    QTRY_VERIFY(raises.m_nRaises > 0);

    // The toast reaches full opacity some time after it appears. The pointer is tested first
    // because the toast deletes itself.
    QTRY_VERIFY_WITH_TIMEOUT(toast && toast->windowOpacity() == 1.0, 2500);
    CWindowHarness::Grab(toast, "toast");
    // Waits until 2000 ms after the start, not for a further 2000: at 700 ms it waits 1300, and at
    // 2300 the lower bound of 0 prevents a negative wait.
    QTest::qWait(qMax<qint64>(0, 2000 - clock.elapsed()));
    // Timers only fire late: before 3000 ms the toast is still fully shown.
    if (clock.elapsed() < 3000)
        QVERIFY(toast && toast->windowOpacity() == 1.0);

    QTRY_VERIFY_WITH_TIMEOUT(!toast, 8000);
    // The lower bound on the toast's life; on failure the time actually measured is printed.
    QVERIFY2(clock.elapsed() >= 4000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!CWidgetSupport::Instance()->IsTipShowing());
    CTipBubbleWindow::ShowPopup({text, 160}, parent.get());
    QCOMPARE(ToastsOf(parent.get()).size(), 1);
    // Its hold runs out here, so its timer's debug line does not land in a later case.
    const QPointer<CTipBubbleWindow> next = ToastsOf(parent.get()).first();
    QTRY_VERIFY_WITH_TIMEOUT(!next, 8000);
}

void TestWindowHub::toastWhoseParentDiesOnlyLeavesADebugLine()
{
    // Declared before the parent so that it outlives it and catches the lines written while the
    // toast is destroyed.
    CLogCapture capture;
    // Drops the lines of the previous language row, which would otherwise satisfy the wait below
    // at once.
    CLogCapture::s_lines.clear();
    std::unique_ptr<QWidget> parent = ParentWindow();
    QVERIFY(CWindowHarness::ShowAndWait(parent.get()));
    CTipBubbleWindow::ShowPopup({"Short-lived", 160}, parent.get());
    QPointer<CTipBubbleWindow> toast = ToastsOf(parent.get()).first();

    parent.reset();
    QVERIFY(!toast);
    // Checked without retrying: a toast that dies with its parent must clear the hub's state at
    // once, or later toasts would be turned away.
    QVERIFY(!CWidgetSupport::Instance()->IsTipShowing());
    // The wait is longer than the toast's hold, because this line comes from a timer that still
    // fires after the toast is dead. The text has to match the library's wording exactly.
    QTRY_VERIFY_WITH_TIMEOUT(!CLogCapture::s_lines.filter("has been destructor").isEmpty(), 6000);
    const QStringList toastLines = CLogCapture::s_lines.filter("CTipBubbleWindow");
    QVERIFY(toastLines.size() >= 2);
    for (const QString &line : toastLines)
        QVERIFY2(line.startsWith("kxmember: "), qPrintable(line));
}

void TestWindowHub::getParentWidgetFindsTheOutermostAncestorOfTheClass_data()
{
    // Rows refer to the tree window > frame > inner > leaf, where window and frame are both
    // CSampleWindow, inner is a QFrame and leaf a QLabel. An empty expected name means a null
    // result.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty name gives the top-level window") << "leaf"
                                                           << ""
                                                           << "window";
    // Both frame and window match; the search must not stop at frame, the nearer one.
    QTest::newRow("outermost of the class") << "leaf"
                                            << "CSampleWindow"
                                            << "window";
    QTest::newRow("a class further in") << "leaf"
                                        << "QFrame"
                                        << "inner";
    // inner is itself a QFrame, but the search begins at its parent, and neither ancestor matches.
    QTest::newRow("never the widget itself") << "inner"
                                             << "QFrame"
                                             << "";
    QTest::newRow("no such ancestor") << "leaf"
                                      << "CUIMemberInfo"
                                      << "";
    QTest::newRow("case-sensitive") << "leaf"
                                    << "csamplewindow"
                                    << "";
    QTest::newRow("widget without a parent") << "window"
                                             << ""
                                             << "";
    QTest::newRow("null widget") << ""
                                 << ""
                                 << "";
}

void TestWindowHub::getParentWidgetFindsTheOutermostAncestorOfTheClass()
{
    QFETCH(QString, start);
    QFETCH(QString, className);
    QFETCH(QString, expected);

    CSampleWindow window;
    window.setObjectName("window");
    auto *frame = new CSampleWindow;
    // CSampleWindow declares no constructor that takes a parent, so the parent is set afterwards.
    // The window on the stack then owns the rest of the tree.
    frame->setParent(&window);
    frame->setObjectName("frame");
    auto *inner = new QFrame(frame);
    inner->setObjectName("inner");
    (new QLabel(inner))->setObjectName("leaf");

    QWidget *widget = start == "window" ? &window : window.findChild<QWidget *>(start);
    // The widget may be null only where the row names no start, so a misspelt name cannot pass for
    // the null case.
    QVERIFY(start.isEmpty() == !widget);
    QWidget *found = CWidgetSupport::GetParentWidget(widget, className);
    QCOMPARE(found ? found->objectName() : QString(), expected);
}

void TestWindowHub::polishStyleAppliesStyleSheetRulesOnTheProperties()
{
    QLabel label(LanguageManager::GetInstance()->GetValue("Failed to login, please try again."));
    label.setLayoutDirection(LanguageManager::GetInstance()->GetLayoutDirection());
    // Qt matches property selectors when a widget is polished, not when the property changes. That
    // is why a property alone does not recolour the label and PolishStyle is needed.
    label.setStyleSheet("QLabel { color: rgb(0, 0, 0); } QLabel[error=\"true\"] { color: rgb(220, "
                        "0, 0); }");
    QVERIFY(CWindowHarness::ShowAndWait(&label));
    const QColor red(220, 0, 0);
    // Reads the palette anew at each call, since polishing replaces it.
    auto colour = [&] { return label.palette().color(QPalette::WindowText); };

    CWidgetSupport::PolishStyle(&label, {{"error", true}, {"hot", false}});
    QCOMPARE(label.property("error"), QVariant(true));
    QCOMPARE(label.property("hot"), QVariant(false));
    QCOMPARE(colour(), red);
    CWindowHarness::Grab(&label, "polish_error");

    CWidgetSupport::PolishStyle(&label, {{"error", false}});
    QVERIFY(colour() != red);

    // A property set by hand reaches the look with the next polish, even an empty one.
    label.setProperty("error", true);
    QVERIFY(colour() != red);
    CWidgetSupport::PolishStyle(&label, {});
    QCOMPARE(colour(), red);
    // Passes by returning: a null widget has to be accepted.
    CWidgetSupport::PolishStyle(nullptr, {{"error", true}});
}

void TestWindowHub::moveWindowCentresOnTheScreenOrOverTheParent_data()
{
    QTest::addColumn<bool>("overParent");
    QTest::addColumn<QRect>("other"); // the reference's or parent's geometry; null for none
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("expected");

    // The offscreen screen is 800 x 600 at (0, 0); the windows are frameless.
    const QPoint start(5, 5);
    // Only the reference's screen counts, not its position: x = (800 - 100) / 2 = 350, y = (600 -
    // 60) / 2 = 270.
    QTest::newRow("centred on the reference's screen")
        << false << QRect(600, 400, 100, 100) << QSize(100, 60) << QPoint(350, 270);
    QTest::newRow("reference off every screen: the primary one")
        << false << QRect(3000, 3000, 100, 100) << QSize(100, 60) << QPoint(350, 270);
    QTest::newRow("without a reference nothing moves")
        << false << QRect() << QSize(100, 60) << start;
    // x = 200 + (300 - 100) / 2 = 300, y = 150 + (200 - 60) / 2 = 220.
    QTest::newRow("centred over the parent")
        << true << QRect(200, 150, 300, 200) << QSize(100, 60) << QPoint(300, 220);
    // Centring gives (750, 570), which would overhang; the limits are 800 - 100 = 700 and 600 - 60
    // = 540.
    QTest::newRow("kept inside the screen at the bottom right")
        << true << QRect(650, 500, 300, 200) << QSize(100, 60) << QPoint(700, 540);
    QTest::newRow("kept inside the screen at the top left")
        << true << QRect(-250, -150, 300, 200) << QSize(100, 60) << QPoint(0, 0);
    // Here the right-hand limit is 800 - 900 = -100, so the two limits conflict and the top-left
    // one must win.
    QTest::newRow("larger than the screen: its top-left on the screen")
        << true << QRect(100, 100, 300, 200) << QSize(900, 700) << QPoint(0, 0);
    QTest::newRow("without a parent nothing moves") << true << QRect() << QSize(100, 60) << start;
}

void TestWindowHub::moveWindowCentresOnTheScreenOrOverTheParent()
{
    QFETCH(bool, overParent);
    QFETCH(QRect, other);
    QFETCH(QSize, size);
    QFETCH(QPoint, expected);

    // Declared before the window because it may become its parent: the window on the stack must be
    // destroyed first, or the parent would try to delete it.
    QWidget reference;
    reference.setGeometry(other);
    QWidget window(overParent && !other.isNull() ? &reference : nullptr,
                   Qt::Window | Qt::FramelessWindowHint);
    window.resize(size);
    window.move(5, 5);
    // The two forms differ: with one argument the window is centred over its own parent, with two
    // on the screen of the reference.
    if (overParent)
        CWidgetSupport::MoveWindow(&window);
    else
        CWidgetSupport::MoveWindow(&window, other.isNull() ? nullptr : &reference);
    QCOMPARE(window.pos(), expected);

    CWidgetSupport::MoveWindow(nullptr, &reference);
    CWidgetSupport::MoveWindow(nullptr);
}

void TestWindowHub::screenChoiceOverSeveralScreens_data()
{
    QTest::addColumn<QVector<QRect>>("screens");
    QTest::addColumn<QRect>("area"); // a point when it is 1 x 1
    QTest::addColumn<int>("expected");

    // The screens share an edge: the first covers x from 0 to 799, so x = 800 already belongs to
    // the second.
    const QVector<QRect> two {QRect(0, 0, 800, 600), QRect(800, 0, 1024, 768)};
    const QVector<QRect> one {QRect(0, 0, 800, 600)};
    // Primary screen: 1 in every row.
    QTest::newRow("point on the second screen") << two << QRect(900, 100, 1, 1) << 1;
    QTest::newRow("point on the first screen") << two << QRect(100, 100, 1, 1) << 0;
    QTest::newRow("point on the seam belongs to the right one") << two << QRect(800, 10, 1, 1) << 1;
    QTest::newRow("point off every screen: primary") << two << QRect(-50, -50, 1, 1) << 1;
    // The rectangle spans x from 700 to 999: 100 columns on the first screen, 200 on the second.
    QTest::newRow("rectangle mostly on the second") << two << QRect(700, 100, 300, 200) << 1;
    QTest::newRow("rectangle mostly on the first") << two << QRect(600, 100, 300, 200) << 0;
    QTest::newRow("equal shares: the earlier screen") << two << QRect(700, 100, 200, 200) << 0;
    // Every share is 0, so this is a tie like the row above. Unlike a point, a rectangle does not
    // fall back to the primary screen.
    QTest::newRow("rectangle off every screen: the earlier screen")
        << two << QRect(-900, -900, 100, 100) << 0;
    // The rectangle lies wholly on index 0, yet 1 is expected: with a single screen the primary
    // index passed in comes back as it is, even though the list has no such entry.
    QTest::newRow("one screen: primary") << one << QRect(100, 100, 300, 200) << 1;
}

void TestWindowHub::screenChoiceOverSeveralScreens()
{
    QFETCH(QVector<QRect>, screens);
    QFETCH(QRect, area);
    QFETCH(int, expected);
    // The size picks the function, so a 1 x 1 area never reaches ScreenMostCovering.
    const int chosen = area.size() == QSize(1, 1)
        ? KXWindowPlacement::ScreenContaining(screens, area.topLeft(), 1)
        : KXWindowPlacement::ScreenMostCovering(screens, area, 1);
    QCOMPARE(chosen, expected);
}

void TestWindowHub::factoriesMakeTheStyledEditsAndLabels()
{
    LanguageManager *language = LanguageManager::GetInstance();
    QLineEdit *edit = nullptr;
    member_control::CreateEdit(edit);
    QWidget panel;
    panel.setLayoutDirection(language->GetLayoutDirection());
    auto *layout = new QVBoxLayout(&panel);
    // The factory gets no parent; the layout gives the edit to the panel, from which it also takes
    // its layout direction.
    layout->addWidget(edit);
    QCOMPARE(edit->objectName(), QString("kx_member_general_edit"));
    QCOMPARE(edit->contextMenuPolicy(), Qt::NoContextMenu);
    // The text and the placeholder start at the leading edge: at the right in Arabic.
    const Qt::Alignment side = QStyle::visualAlignment(edit->layoutDirection(), edit->alignment());
    // A plain left alignment means the leading edge in Qt, so under a right-to-left layout it
    // resolves to the right.
    QCOMPARE(bool(side & Qt::AlignRight), language->IsRTL());
    QVERIFY(!edit->testAttribute(Qt::WA_MacShowFocusRect));
    QCOMPARE(edit->minimumHeight(), 36);
    QCOMPARE(edit->maximumHeight(), 36);
    edit->setText(language->GetValue("Sign in"));

    // One row per label factory; a new factory is covered by adding a row. The key only supplies a
    // text to show.
    const struct
    {
        void (*create)(QLabel *&);
        const char *objectName;
        bool contextMenu;
        bool centred;
        const char *key;
    } labels[] = {
        {member_control::CreateHyperLinkLabel, "kx_member_hyper_link_label", false, true,
         "Sign up"},
        {member_control::CreateSmallHyperLinkLabel, "kx_member_small_hyper_link_label", false,
         false, "Sign out"},
        {member_control::CreateTitleLabel, "kx_member_title_label", true, true, "Sign in"},
        {member_control::CreateTextLabel, "kx_member_text_label", true, true,
         "Request timeout, please try again."},
        {member_control::CreateTipLabel, "kx_member_tip_label", true, true,
         "Failed to login, please try again."},
    };
    for (const auto &row : labels) {
        QLabel *label = nullptr;
        row.create(label);
        // A label comes without a parent and is the caller's to place; the layout then hands it to
        // the panel.
        QVERIFY(label && !label->parent());
        layout->addWidget(label);
        label->setText(language->GetValue(row.key));
        QCOMPARE(label->objectName(), QString(row.objectName));
        QCOMPARE(label->contextMenuPolicy() == Qt::NoContextMenu, !row.contextMenu);
        // Compared as a whole, so a label centred in one direction only does not count as centred.
        QCOMPARE(label->alignment() == Qt::AlignCenter, row.centred);
        QVERIFY(label->wordWrap());
    }
    panel.resize(320, panel.sizeHint().height());
    QVERIFY(CWindowHarness::ShowAndWait(&panel));
    CWindowHarness::Grab(&panel, "member_controls");
}

void TestWindowHub::centerLayoutsHoldTheWidgetBetweenStretches()
{
    QWidget row;
    QWidget column;
    auto *inRow = new QWidget;
    auto *inColumn = new QWidget;
    inRow->setFixedSize(100, 20);
    inColumn->setFixedSize(20, 100);
    QHBoxLayout *horizontal = CWidgetSupport::CreateHCenterLayout(inRow);
    QVBoxLayout *vertical = CWidgetSupport::CreateVCenterLayout(inColumn);
    // The layouts come without a parent; setLayout() then passes them, and the widgets they hold,
    // to row and column.
    QVERIFY(!horizontal->parent() && !vertical->parent());
    row.setLayout(horizontal);
    column.setLayout(vertical);
    row.resize(300, 20);
    column.resize(20, 300);
    QVERIFY(CWindowHarness::ShowAndWait(&row));
    QVERIFY(CWindowHarness::ShowAndWait(&column));
    // The stretches share what is left equally: (300 - 100) / 2 = 100 on either side. The 0 on the
    // other axis also requires a layout without margins.
    QCOMPARE(inRow->geometry(), QRect(100, 0, 100, 20));
    QCOMPARE(inColumn->geometry(), QRect(0, 100, 20, 100));
}

// The moc file below is needed because the Q_OBJECT classes are defined in this .cpp. It supplies
// the slots that Qt Test runs and the class name by which CSampleWindow is looked up.
KX_WINDOW_TEST_MAIN(TestWindowHub)
#include "tst_windowhub.moc"
