/*
 * Drives a CCustomMenu and a CCustomMenuEx with simulated mouse events and checks their sizes,
 * their signals and the pixels of grabbed images. The account menu tests share one path: set the
 * language, build the AccountMenu fixture, add items, call Show, then measure it or move and click
 * at points computed from the fixed row geometry. The popup tests put their menu on a plain card
 * widget and open it with popup. The language has to be set before anything is built, because
 * texts and layout direction are read from LanguageManager at that moment. Row positions, margins
 * and colours are written out as numbers here, so a change to the menus' geometry must be matched
 * in these helpers.
 */
#include "CCustomMenu.h"
#include "CCustomMenuEx.h"
#include "CWindowHarness.h"
#include "LanguageManager.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Both ids are positive as an int, so neither can be mistaken for the -1 that the release table
// uses for "no signal".
const int kMyAccount = 0x10000000;
const int kLogOut = 0x20000000;

// These repeat the values in kAccountMenuStyle below. The pixel checks compare for equality, so a
// colour changed in one place has to change in the other.
const QColor kBackground("#fafafa");
const QColor kForeground("#202020");
const QColor kHover("#3ebafa");

// The colours come from the host's style sheet, as in the member window.
const char *const kAccountMenuStyle = "CCustomMenu { qproperty-customBackgroundColor: #fafafa;"
                                      " qproperty-buttonForegroundColor: #202020;"
                                      " qproperty-buttonHoverColor: #3ebafa; }";
// The 10 px top padding leaves a strip of bare background above the first item, which
// popupMenuPaintsItsBackgroundColour samples at y = 7.
const char *const kPopupMenuStyle
    = "CCustomMenuEx { background: transparent; border: none; padding: 10px 5px; }"
      "CCustomMenuEx::item { padding: 8px 20px; color: #202020; background: transparent; }"
      "CCustomMenuEx::item:selected { background: rgba(0, 0, 0, 20); }";

// Geometry of the account menu: shadow 6, first row at 26, rows of 32.
QPoint RowPoint(int row)
{
    // Row 0 gives (10, 42) and row 1 gives (10, 74), the vertical middle of each row. At x = 10
    // the point is past the 6 px shadow but outside the text rectangle, which begins at x = 22, so
    // a pixel read here shows the row's fill and no glyph.
    return QPoint(10, 26 + 32 * row + 16);
}

void AddLanguageRows()
{
    CWindowHarness::AddLanguageRows();
}

QString Tr(const char *key)
{
    return LanguageManager::GetInstance()->GetValue(key);
}

// The account menu as the member window holds it: a child of the window, placed by its owner.
struct AccountMenu
{
    // The direction is read once, here, and the child menu inherits it from the window. The window
    // owns the menu as its parent, so the raw pointer is valid just as long as the fixture.
    AccountMenu()
    {
        window.setLayoutDirection(LanguageManager::GetInstance()->GetLayoutDirection());
        window.setStyleSheet(kAccountMenuStyle);
        window.resize(320, 200);
        menu = new CCustomMenu(&window);
        menu->move(60, 40);
    }

    // Separate from the constructor, so a test can add its own items instead, as the size test
    // does. My Account becomes row 0 and Log out row 1, the order the tests' points rely on.
    void AddItems()
    {
        menu->AddAction(kMyAccount, Tr("My Account"));
        menu->AddAction(kLogOut, Tr("Log out"));
    }

    // Call it after adding the items. Adding leaves an update of the menu pending, so an exposed
    // window is not enough: this also waits up to 2 seconds for IsUpdateFinished, before which a
    // size or pixel could belong to the old state.
    bool Show()
    {
        return CWindowHarness::ShowAndWait(&window)
            && QTest::qWaitFor([this] { return menu->IsUpdateFinished(); }, 2000);
    }

    QWidget window;
    CCustomMenu *menu = nullptr;
};

// The price options of a benefit card, named by the service in the interface language; the last.
QAction *AddPriceOptions(QMenu *menu)
{
    const bool rtl = LanguageManager::GetInstance()->IsRTL();
    menu->addAction(rtl ? QString::fromUtf8("شهر واحد") : QString("1 month  $9.99"));
    // The click test aims at this second action, so a menu that fired its first item regardless of
    // the pointer would be caught.
    return menu->addAction(rtl ? QString::fromUtf8("اثنا عشر شهرًا") : QString("12 months  $59.99"));
}

// Columns of a row that hold text: pixels far from the panel's colour.
QPair<int, int> InkColumns(const QImage &image, int row)
{
    // Both stay -1 for a row without ink. Callers must treat that as a failure.
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 26 + 32 * row; y < 26 + 32 * (row + 1); ++y) {
            const QColor c = image.pixelColor(x, y);
            // Translucent pixels, such as those of a shadow, fail the alpha check. The background
            // has a lightness of 250, so ink must be below 150: the text colour at 32 counts, the
            // hover fill at about 156 does not.
            if (c.alpha() == 255 && qAbs(c.lightness() - kBackground.lightness()) > 100) {
                first = first < 0 ? x : first;
                last = x;
                // One dark pixel settles the column. The scan goes on with the next x, so last
                // ends at the rightmost inked column.
                break;
            }
        }
    }
    return qMakePair(first, last);
}

} // namespace

// The class has no members: each test sets the language and builds its own widgets, so none
// depends on what an earlier one left behind.
class TestMenus : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls the slot ending in _data first to fill the table, then the slot of the plain
    // name once per row. Rename the two together, or the test loses its rows.
    void accountMenuSizeFollowsItsTexts_data();
    void accountMenuSizeFollowsItsTexts();
    void hoverRowFollowsThePointer_data();
    void hoverRowFollowsThePointer();
    void releaseOverARowReportsItsId_data();
    void releaseOverARowReportsItsId();
    void releaseWhoseReceiverEndsTheWindow();
    void pointerAndTextsMirrorInArabic_data();
    void pointerAndTextsMirrorInArabic();
    void popupMenuPaintsItsBackgroundColour_data();
    void popupMenuPaintsItsBackgroundColour();
    void popupMenuItemTriggersOnClick_data();
    void popupMenuItemTriggersOnClick();
};

void TestMenus::accountMenuSizeFollowsItsTexts_data()
{
    QTest::addColumn<QStringList>("texts"); // one per id, in order; a repeated id keeps its first
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QString>("widest"); // the text whose width counts, empty for the minimum
    QTest::addColumn<int>("rows");

    QTest::newRow("narrow texts") << QStringList {"My Account", "Log out"}
                                  << QList<int> {kMyAccount, kLogOut} << QString() << 2;
    // Three calls but two ids: the menu has to stay at two rows and at the minimum width, so the
    // wide third text must count for nothing.
    QTest::newRow("repeated id keeps first text")
        << QStringList {"My Account", "Log out", "A repeated id with a text far wider than 148"}
        << QList<int> {kMyAccount, kLogOut, kMyAccount} << QString() << 2;
    QTest::newRow("wide text") << QStringList {"My Account", "A text far wider than the minimum"}
                               << QList<int> {kMyAccount, kLogOut}
                               << "A text far wider than the minimum" << 2;
    QTest::newRow("one item") << QStringList {"Log out"} << QList<int> {kLogOut} << QString() << 1;
}

void TestMenus::accountMenuSizeFollowsItsTexts()
{
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, ids);
    QFETCH(QString, widest);
    QFETCH(int, rows);

    CWindowHarness::SetLanguage("English");
    AccountMenu fixture;
    // The flag is true for an empty menu, false once items are added and true again by the end of
    // Show. The wait in Show depends on that sequence.
    QVERIFY(fixture.menu->IsUpdateFinished());
    for (int i = 0; i < ids.size(); ++i)
        fixture.menu->AddAction(ids.at(i), texts.at(i));
    QVERIFY(!fixture.menu->IsUpdateFinished());
    QVERIFY(fixture.Show());

    // The 44 px are margins: 22 on either side of the text, and 26 above plus 18 below the rows.
    // Two narrow rows therefore give 148 + 44 = 192 by 64 + 44 = 108.
    const int textWidth
        = widest.isEmpty() ? 148 : qMax(148, fixture.menu->fontMetrics().horizontalAdvance(widest));
    QCOMPARE(fixture.menu->size(), QSize(textWidth + 44, 32 * rows + 44));
    if (widest.isEmpty() && rows == 2)
        QCOMPARE(fixture.menu->size(), QSize(192, 108));
}

void TestMenus::hoverRowFollowsThePointer_data()
{
    AddLanguageRows();
}

void TestMenus::hoverRowFollowsThePointer()
{
    QFETCH(QString, language);
    CWindowHarness::SetLanguage(language);
    AccountMenu fixture;
    fixture.AddItems();
    QVERIFY(fixture.Show());
    CCustomMenu *menu = fixture.menu;

    // Each call renders the menu afresh, so the retrying comparisons notice a highlight that
    // arrives late. The image is indexed with widget coordinates, which relies on a device pixel
    // ratio of 1.
    const auto rowColours = [menu] {
        const QImage image = menu->grab().toImage();
        return QList<QColor> {image.pixelColor(RowPoint(0)), image.pixelColor(RowPoint(1))};
    };
    QCOMPARE(rowColours(), (QList<QColor> {kBackground, kBackground}));
    CWindowHarness::Grab(menu, "account_menu");

    QTest::mouseMove(menu, RowPoint(0));
    QTRY_COMPARE_WITH_TIMEOUT(rowColours(), (QList<QColor> {kHover, kBackground}), 2000);
    CWindowHarness::Grab(menu, "account_menu_hover_first");

    // The pointer is at (50, 74), within the text area, while the sample stays at x = 10: the
    // highlight has to span the row, not just the spot under the pointer.
    QTest::mouseMove(menu, RowPoint(1) + QPoint(40, 0));
    QTRY_COMPARE_WITH_TIMEOUT(rowColours(), (QList<QColor> {kBackground, kHover}), 2000);
    CWindowHarness::Grab(menu, "account_menu_hover_second");

    // Above the rows, on the panel: no row is highlighted.
    QTest::mouseMove(menu, QPoint(100, 18));
    QTRY_COMPARE_WITH_TIMEOUT(rowColours(), (QList<QColor> {kBackground, kBackground}), 2000);

    // Straight from a row out of the menu, with no move over its margin: the highlight goes too,
    // or the owner shows it again on a row the pointer left long ago.
    QTest::mouseMove(menu, RowPoint(0));
    QTRY_COMPARE_WITH_TIMEOUT(rowColours(), (QList<QColor> {kHover, kBackground}), 2000);
    // With the menu at (60, 40) this is (40, 82) in the window: level with row 0, but 20 px left
    // of the menu's edge.
    QTest::mouseMove(&fixture.window, menu->geometry().topLeft() + RowPoint(0) - QPoint(30, 0));
    QTRY_COMPARE_WITH_TIMEOUT(rowColours(), (QList<QColor> {kBackground, kBackground}), 2000);
}

void TestMenus::releaseOverARowReportsItsId_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<int>("id"); // -1: no signal

    QTest::newRow("first row") << RowPoint(0) << RowPoint(0) << kMyAccount;
    QTest::newRow("second row") << RowPoint(1) << RowPoint(1) << kLogOut;
    // The row under the release counts, not the pressed one, so Log out is expected.
    QTest::newRow("pressed on one, released on the other") << RowPoint(0) << RowPoint(1) << kLogOut;
    QTest::newRow("released on the pointer strip") << RowPoint(0) << QPoint(30, 10) << -1;
    // y = 60 falls within row 1, which spans 58 to 90, but x = 2 is in the 6 px shadow. A hit test
    // on y alone would report Log out here.
    QTest::newRow("released in the shadow") << RowPoint(1) << QPoint(2, 60) << -1;
    // The rows end at 26 + 2 * 32 = 90 and the menu at 108, so y = 96 is in the margin below them.
    QTest::newRow("released below the rows") << RowPoint(1) << QPoint(100, 96) << -1;
}

void TestMenus::releaseOverARowReportsItsId()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, release);
    QFETCH(int, id);

    CWindowHarness::SetLanguage("English");
    AccountMenu fixture;
    fixture.AddItems();
    QVERIFY(fixture.Show());
    QSignalSpy clicks(fixture.menu, &CCustomMenu::signalMenuClick);

    QTest::mousePress(fixture.menu, Qt::LeftButton, {}, press);
    QTest::mouseMove(fixture.menu, release);
    QTest::mouseRelease(fixture.menu, Qt::LeftButton, {}, release);

    QCOMPARE(clicks.count(), id == -1 ? 0 : 1);
    if (id != -1)
        QCOMPARE(clicks.first().first().toInt(), id);
    // Hiding is the owner's part.
    QVERIFY(fixture.menu->isVisible());
}

// Log out or close may end the member window, and the menu with it, inside the signal: the
// release handler touches nothing of the menu after it.
void TestMenus::releaseWhoseReceiverEndsTheWindow()
{
    CWindowHarness::SetLanguage("English");
    // On the heap because the connected lambda deletes it in the middle of the click. A local
    // fixture would be destroyed a second time at the end of the function.
    auto *fixture = new AccountMenu;
    fixture->AddItems();
    QVERIFY(fixture->Show());
    const QPointer<CCustomMenu> menu(fixture->menu);
    // Connected before the deleting lambda: Qt calls receivers in connection order, so the spy has
    // recorded the signal by the time the menu is destroyed.
    QSignalSpy clicks(menu.data(), &CCustomMenu::signalMenuClick);
    connect(menu, &CCustomMenu::signalMenuClick, &fixture->window, [fixture] { delete fixture; });

    QTest::mouseClick(menu, Qt::LeftButton, {}, RowPoint(1));
    QVERIFY(!menu);
    QCOMPARE(clicks.count(), 1);
}

void TestMenus::pointerAndTextsMirrorInArabic_data()
{
    AddLanguageRows();
}

void TestMenus::pointerAndTextsMirrorInArabic()
{
    QFETCH(QString, language);
    CWindowHarness::SetLanguage(language);
    const bool rtl = LanguageManager::GetInstance()->IsRTL();
    AccountMenu fixture;
    fixture.AddItems();
    QVERIFY(fixture.Show());

    const QImage image = fixture.menu->grab().toImage();
    const int width = image.width();
    // Inside the pointer, 6 px below its tip, which is 32 px from the leading edge.
    const QPoint leading(32, 12);
    // In a 192 px wide menu the mirrored point is x = 160. One point must show the panel colour
    // and the other must not, so a pointer drawn on the wrong side fails.
    const QPoint trailing(width - 32, 12);
    QCOMPARE(image.pixelColor(rtl ? trailing : leading), kBackground);
    QVERIFY(image.pixelColor(rtl ? leading : trailing) != kBackground);

    // Texts start at the leading edge of their 148 px rectangle at x = 22.
    for (int row = 0; row < 2; ++row) {
        const QPair<int, int> ink = InkColumns(image, row);
        // In a 192 px wide menu the ink must stay within columns 22 to 169. The lower bound also
        // rejects a row without ink, for which InkColumns gives -1.
        QVERIFY2(ink.first >= 22 && ink.second < width - 22, qPrintable(QString::number(row)));
        // The 4 px of slack leave room for the blank edge of a glyph: at that width the last inked
        // column must be 166 to 169 in a right-to-left language, and otherwise the first must be
        // 22 to 26.
        if (rtl)
            QVERIFY2(ink.second >= width - 22 - 4, qPrintable(QString::number(ink.second)));
        else
            QVERIFY2(ink.first <= 22 + 4, qPrintable(QString::number(ink.first)));
    }
}

void TestMenus::popupMenuPaintsItsBackgroundColour_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QColor>("painted");

    for (const QString &language : CWindowHarness::Languages()) {
        QTest::addRow("%s, no colour", qPrintable(language))
            << language << QString() << QColor(Qt::white);
        QTest::addRow("%s, named colour", qPrintable(language))
            << language << QString("#3EBAFA") << QColor("#3ebafa");
    }
}

void TestMenus::popupMenuPaintsItsBackgroundColour()
{
    QFETCH(QString, language);
    QFETCH(QString, colour);
    QFETCH(QColor, painted);

    CWindowHarness::SetLanguage(language);
    QWidget card;
    card.setLayoutDirection(LanguageManager::GetInstance()->GetLayoutDirection());
    card.resize(240, 160);
    QVERIFY(CWindowHarness::ShowAndWait(&card));

    // The card owns the menu, so leaving the function deletes it even when a failed check returns
    // early.
    auto *menu = new CCustomMenuEx(&card);
    menu->setStyleSheet(kPopupMenuStyle);
    menu->setMenuBackgroundColor(colour);
    AddPriceOptions(menu);
    // The mask keeps just these two flags, so others set on the menu do not affect the comparison.
    QCOMPARE(menu->windowFlags() & (Qt::Popup | Qt::FramelessWindowHint),
             Qt::Popup | Qt::FramelessWindowHint);
    menu->popup(card.mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    // Qt does not pass a layout direction on to a child that is a window of its own, so having the
    // card as parent does not by itself make these equal.
    QCOMPARE(menu->layoutDirection(), card.layoutDirection());

    const QImage image = menu->grab().toImage();
    // A host's sheet that names a background colour has the last word at polish.
    if (!CWindowHarness::IsHostStyled())
        QCOMPARE(image.pixelColor(image.width() / 2, 7), painted);
    // Rounded corners inside the shadow: the corner itself stays clear.
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    CWindowHarness::Grab(menu, colour.isEmpty() ? "popup_menu_white" : "popup_menu_coloured");
    menu->close();
}

void TestMenus::popupMenuItemTriggersOnClick_data()
{
    AddLanguageRows();
}

void TestMenus::popupMenuItemTriggersOnClick()
{
    QFETCH(QString, language);
    CWindowHarness::SetLanguage(language);
    QWidget card;
    card.setLayoutDirection(LanguageManager::GetInstance()->GetLayoutDirection());
    card.resize(240, 160);
    QVERIFY(CWindowHarness::ShowAndWait(&card));
    auto *menu = new CCustomMenuEx("Add More", &card);
    menu->setStyleSheet(kPopupMenuStyle);
    QAction *yearly = AddPriceOptions(menu);
    QSignalSpy triggered(menu, &QMenu::triggered);
    menu->popup(card.mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));

    // The menu takes the pointer only once it has moved away from where the menu opened.
    const QPoint target = menu->actionGeometry(yearly).center();
    QTest::mouseMove(menu, menu->actionGeometry(menu->actions().first()).center());
    QTest::mouseMove(menu, target);
    // The click waits until the item is active, since a release with no active item could trigger
    // nothing.
    QTRY_COMPARE_WITH_TIMEOUT(menu->activeAction(), yearly, 2000);
    CWindowHarness::Grab(menu, "popup_menu_hover");
    QTest::mouseClick(menu, Qt::LeftButton, {}, target);

    QTRY_COMPARE_WITH_TIMEOUT(triggered.count(), 1, 2000);
    QCOMPARE(triggered.first().first().value<QAction *>(), yearly);
    // This menu closes itself after a trigger, whereas the account menu stays visible until its
    // owner hides it.
    QTRY_VERIFY_WITH_TIMEOUT(!menu->isVisible(), 2000);
}

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp and not
// in a header.
KX_WINDOW_TEST_MAIN(TestMenus)
#include "tst_menus.moc"
