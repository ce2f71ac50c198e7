/*
 * Shows the strip of offer cards and the single wide card in real windows, drives them with
 * pointer, key and wheel input, and checks geometry, texts, visibility and signals. Each test
 * builds a PageWindow first, which fixes the language, then makes its sample offers, adds the
 * widget, shows the window and looks up children by object name. Purchase pages are caught by a
 * Browser object in place of a real browser. The tests share one facade through the test object,
 * so the test that needs it to be absent must run before those that make it.
 */
#include "CWindowHarness.h"

#include "CLisenceWidget.h"
#include "CMemberManager.h"
#include "CMemberSamples.h"
#include "CUILicenseItem.h"
#include "CUILicenseItemV2.h"
#include "CUrlOpener.h"
#include "ElidedLabel.h"
#include "LanguageManager.h"
#include "STMemberInfo.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Looks the key up in the language set at the moment of the call, so expected texts must be taken
// after PageWindow has set the row's language.
QString Tr(const char *key)
{
    return LanguageManager::GetInstance()->GetValue(key);
}

// The host's look, as its style sheet gives it: the library sets only names and properties.
const char *const kHostStyle
    = "QWidget#memberWindow { background: #f4f6f8; }"
      "QFrame#widget_license_main { background: #ffffff; border: 1px solid #dde3ea;"
      " border-radius: 8px; }"
      "QFrame#widget_license_main[isHot=\"true\"] { border: 2px solid #ff7a00; }"
      "QLabel#label_title { font-size: 16px; font-weight: bold; color: #202020; }"
      "QLabel#label_tip_icon { background: #3ebafa; border-radius: 6px; }"
      "QLabel#label_real { font-size: 26px; color: #202020; }"
      "QLabel#label_real[isHot=\"true\"] { color: #ff7a00; }"
      "QLabel#label_virtual { color: #8a94a0; text-decoration: line-through; }"
      "QLabel#label_average { color: #5a6470; }"
      "QPushButton#btn_buy { background: #3ebafa; color: #ffffff; border: none;"
      " border-radius: 16px; }"
      "QPushButton#btn_buy:disabled { background: #c0c7cf; }"
      "QLabel#label_yes { background: #38c172; border-radius: 6px; }"
      "QLabel#label_feature { color: #404850; }"
      "QLabel#label_hot_tip { background: #ff7a00; color: #ffffff; border-radius: 28px; }"
      "CTipBubble#tipbubble_addDesTip { background: #ffffff; border-radius: 4px; }"
      "CUILicenseItem { background: #ffffff; border: 1px solid #dde3ea; border-radius: 8px; }"
      "CUILicenseItem QLabel#label_hot_tip { border-radius: 4px; padding: 2px 8px; }"
      "QPushButton#btn_fold { color: #3ebafa; border: none; }";

// Chooses by the current direction, not by a parameter: an offer built before the fixture would
// carry texts of the previously set language.
QString Sample(const char *english, const char *arabic)
{
    return QString::fromUtf8(LanguageManager::GetInstance()->IsRTL() ? arabic : english);
}

// The id ends the licence name, so Offer(2) is called "Studio Pro 2" in a left-to-right language.
// The three features are counted again in hotOfferIsMarked(), so a change of the list must be made
// there too.
STLicenseInfo Offer(int id)
{
    STLicenseInfo offer
        = CMemberSamples::Offer(id, Sample("Studio Pro", "ستوديو برو") + ' ' + QString::number(id));
    offer.license_features
        = QStringList {Sample("All export formats", "جميع صيغ التصدير"),
                       Sample("Batch conversion of whole folders", "تحويل مجلدات كاملة دفعة واحدة"),
                       Sample("Priority support", "دعم ذو أولوية")};
    return offer;
}

// Ids start at 1 while the list starts at 0: license[0] is Offer(1). A count of 0 gives the full
// member with an empty offer list, which hotOfferIsMarked() then fills itself.
STMemberInfo MemberWithOffers(int count)
{
    STMemberInfo member = CMemberSamples::FullMember();
    // The sample member may bring offers of its own; they go first, so the list holds exactly the
    // number asked for.
    member.license.clear();
    for (int id = 1; id <= count; ++id)
        member.license.append(Offer(id));
    return member;
}

// The member window as the page sees it: its parent, laid out from the language's direction.
struct PageWindow
{
    explicit PageWindow(const QString &language = "English")
    {
        // The language comes first because the direction read below, and the texts of widgets and
        // offers made later, depend on it.
        CWindowHarness::SetLanguage(language);
        window.setObjectName("memberWindow");
        window.setLayoutDirection(LanguageManager::GetInstance()->GetLayoutDirection());
        window.setStyleSheet(kHostStyle);
        // 1040 leaves room for the widest strip, 4 * 245 = 980, and 480 for the card height of
        // 440, so the window does not squeeze what the tests measure.
        window.resize(1040, 480);
        layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    // The window owns the strip, so the returned pointer is good only while the fixture lives. The
    // strip is put in the layout while still empty and filled by UpdateData(), the same call that
    // refills it after a clear.
    CLisenceWidget *AddStrip(const STMemberInfo &member)
    {
        strip = new CLisenceWidget(&window);
        layout->addWidget(strip);
        strip->UpdateData(member);
        return strip;
    }

    // The strip with that one offer, and its card.
    CUILicenseItemV2 *AddStripCard(const STLicenseInfo &offer)
    {
        // With one offer in an otherwise default record, the first card that findChild() meets is
        // the only one.
        STMemberInfo member;
        member.license = {offer};
        return AddStrip(member)->findChild<CUILicenseItemV2 *>();
    }

    // Bypasses the strip: the card is made straight from the offer. The alignment matters, since a
    // box layout gives an aligned widget its size hint instead of stretching it over the cell, and
    // the test expects a width of 470.
    CUILicenseItem *AddWideCard(const STLicenseInfo &offer)
    {
        auto *card = new CUILicenseItem(offer, &window);
        layout->addWidget(card, 0, Qt::AlignCenter);
        return card;
    }

    // Tests wrap this in QVERIFY because isVisible() is false for every child until the window
    // itself is shown, and checks for hidden labels would then pass without proving anything.
    bool Show() { return CWindowHarness::ShowAndWait(&window); }

    QWidget window;
    QVBoxLayout *layout = nullptr;
    CLisenceWidget *strip = nullptr;
};

// The pointer over a point of the widget: the cursor's position, which the card reads, and the
// move by the window-system route, which brings the widget its Enter and Leave.
void Hover(QWidget *widget, const QPoint &point)
{
    // The cursor is placed before the move is sent, so a handler that reads the cursor position on
    // Enter already finds the new point. The point is in the widget's own coordinates.
    QCursor::setPos(widget->mapToGlobal(point));
    QTest::mouseMove(widget, point);
}

// Captures the pages the library opens, for the life of the test function.
struct Browser
{
    Browser()
    {
        // The handler keeps a pointer to this object. Returning true reports the page as opened;
        // the address is stored fully decoded so that it can be compared with an offer's plain
        // buy_url.
        CUrlOpener::SetBrowser([this](const QUrl &url) {
            pages.append(url.toString(QUrl::FullyDecoded));
            return true;
        });
    }
    // The handler must go with the object, or a later page would be appended to a list that no
    // longer exists.
    ~Browser() { CUrlOpener::SetBrowser({}); }

    QStringList pages;
};

// Searches at any depth and gives the first match. The result is null when the name is missing or
// belongs to a widget of another type, and tests use that null to show that a mark was never made.
template<typename T> T *Find(QWidget *parent, const char *name)
{
    return parent->findChild<T *>(name);
}

} // namespace

// QtTest runs the private slots in the order of their declaration and calls a function once for
// each row of its _data partner. Each run has its own PageWindow; the facade's host, the cursor
// position and the language setting outlast it.
class TestOffersPage : public QObject
{
    Q_OBJECT

    // The facade a host makes; the cards only use it.
    CMemberManager *Facade() { return CMemberManager::GetInstance(&m_host); }

    // Lives as long as the test object, and so longer than the window of any single test.
    QObject m_host;

private slots:
    void stripWidthFollowsOfferCount_data();
    void stripWidthFollowsOfferCount();
    void wheelOverStripIsIgnored();
    void perDayLineFollowsOffer_data();
    void perDayLineFollowsOffer();
    void hotOfferIsMarked_data();
    void hotOfferIsMarked();
    void widePriceHidesListPrice_data();
    void widePriceHidesListPrice();
    void descriptionBubbleFollowsCursor_data();
    void descriptionBubbleFollowsCursor();
    // Must stay above the tests that call Facade(), since it begins by requiring that no facade
    // exists.
    void buyNowWithoutFacadeMakesNone();
    void buyNowFollowsUpOnlyAnOpenedPage_data();
    void buyNowFollowsUpOnlyAnOpenedPage();
    void buyNowTwiceGivesTwoPagesAndTwoReports();
    void offerWithoutOptionsCannotBeBought_data();
    void offerWithoutOptionsCannotBeBought();
    void wideCardChoosesOptionAndFoldsDescription_data();
    void wideCardChoosesOptionAndFoldsDescription();
};

// The strip grows by 245 for each card and stops at four: 3 * 245 = 735, 4 * 245 = 980, and a
// fifth card leaves it at 980 and has to be scrolled to.
void TestOffersPage::stripWidthFollowsOfferCount_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("width");

    for (const QString &language : CWindowHarness::Languages()) {
        for (const auto &row :
             {qMakePair(1, 245), qMakePair(3, 735), qMakePair(4, 980), qMakePair(5, 980)})
            QTest::addRow("%s, %d offers", qPrintable(language), row.first)
                << language << row.first << row.second;
    }
}

void TestOffersPage::stripWidthFollowsOfferCount()
{
    QFETCH(QString, language);
    QFETCH(int, count);
    QFETCH(int, width);

    PageWindow fixture(language);
    CLisenceWidget *strip = fixture.AddStrip(MemberWithOffers(count));
    QVERIFY(fixture.Show());

    auto *area = Find<QScrollArea>(strip, "ScrollArea");
    QCOMPARE(area->width(), width);
    QCOMPARE(strip->GetLicenseCount(), count);
    const auto cards = area->findChildren<CUILicenseItemV2 *>();
    QCOMPARE(cards.size(), count);
    for (CUILicenseItemV2 *card : cards) {
        QCOMPARE(card->size(), QSize(245, 440));
        // Up to four cards must each be at least partly in view. Five cards take 1225 pixels
        // against a viewport of 980, so one may lie wholly outside and the check is waived.
        QVERIFY(area->viewport()->rect().intersects(card->geometry()) || count > 4);
    }
    QCOMPARE(area->widget()->objectName(), QString("scrollAreaWidgetContents"));
    QCOMPARE(strip->GetScrollBar(), area->horizontalScrollBar());
    QCOMPARE(strip->GetScrollBar()->value(), 0);
    // The range is what does not fit: 245 * 1 - 245 = 0 for one card, 245 * 5 - 980 = 245 for
    // five.
    QCOMPARE(strip->GetScrollBar()->maximum(), 245 * count - width);
    CWindowHarness::Grab(&fixture.window, QString("strip_%1").arg(count));

    // A rebuild empties the strip and fills it again from the record.
    strip->ClearLicenseFrame();
    QCOMPARE(strip->GetLicenseCount(), 0);
    strip->UpdateData(MemberWithOffers(2));
    QCOMPARE(strip->GetLicenseCount(), 2);
    // The record's count is right at once, but the widgets and the width are polled, which leaves
    // time for old cards to be deleted and the layout to settle in the event loop. Two cards give
    // 2 * 245 = 490.
    QTRY_COMPARE(area->findChildren<CUILicenseItemV2 *>().size(), 2);
    QTRY_COMPARE(area->width(), 490);
}

// Wheel turns over the strip move nothing; the window's arrows page it by key events.
void TestOffersPage::wheelOverStripIsIgnored()
{
    // Six cards take 1470 pixels, 490 more than the view, so the bar has room to move. With four
    // or fewer, a value of 0 would prove nothing.
    PageWindow fixture;
    CLisenceWidget *strip = fixture.AddStrip(MemberWithOffers(6));
    QVERIFY(fixture.Show());
    QScrollBar *bar = strip->GetScrollBar();
    QWidget *viewport = Find<QScrollArea>(strip, "ScrollArea")->viewport();

    // QtTest 5 has no wheel input, and a sent event is never spontaneous, so the application
    // would not pass it from the card under the pointer up to the viewport: it goes to the
    // viewport, where a turn from the window system ends up.
    const QPoint centre = viewport->rect().center();
    // The bar stands at its start, where a turn in one direction could not move it anyway, so both
    // signs are sent, along with a slanted and a purely vertical turn.
    for (const QPoint &angle :
         {QPoint(-120, 0), QPoint(120, 0), QPoint(-120, 40), QPoint(0, -120)}) {
        QWheelEvent wheel(centre, viewport->mapToGlobal(centre), QPoint(), angle, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
        QCOMPARE(bar->value(), 0);
    }

    // Shows that the bar is still usable while the wheel is ignored. A page is 980, but the range
    // ends at 1470 - 980 = 490, so one key press stops there.
    QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &pageDown);
    QCOMPARE(bar->value(), 490);
    QCOMPARE(bar->pageStep(), 980);
}

// The line shows only for is_consumable 0; both 1 and the unset -1 hide it, whatever the number of
// days. A license_day of -1 puts "< " before the price.
void TestOffersPage::perDayLineFollowsOffer_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("licenseDay");
    QTest::addColumn<int>("consumable");
    QTest::addColumn<bool>("lessThan");
    QTest::addColumn<bool>("shown");

    for (const QString &language : CWindowHarness::Languages()) {
        QTest::addRow("%s, 365 days", qPrintable(language))
            << language << 365 << 0 << false << true;
        QTest::addRow("%s, open-ended", qPrintable(language))
            << language << -1 << 0 << true << true;
        QTest::addRow("%s, consumable", qPrintable(language))
            << language << 365 << 1 << false << false;
        QTest::addRow("%s, consumable unset", qPrintable(language))
            << language << 30 << -1 << false << false;
    }
}

void TestOffersPage::perDayLineFollowsOffer()
{
    QFETCH(QString, language);
    QFETCH(int, licenseDay);
    QFETCH(int, consumable);
    QFETCH(bool, lessThan);
    QFETCH(bool, shown);

    PageWindow fixture(language);
    STLicenseInfo offer = Offer(1);
    offer.license_day = licenseDay;
    offer.is_consumable = consumable;
    // Markup and a stray %2 are in the price on purpose: a label that read rich text, or a second
    // placeholder substitution, would change them.
    offer.item.first().average_day_price_text = "<b>0.40</b> %2";
    auto *card = fixture.AddStripCard(offer);
    QVERIFY(fixture.Show());

    auto *average = Find<QLabel>(card, "label_average");
    QCOMPARE(average->isVisible(), shown);
    const QString perDay = Tr("%1 /Day").replace("%1", "<b>0.40</b> %2");
    // Checked in the hidden rows as well, so the card has to set the text even when it does not
    // show the line.
    QCOMPARE(average->text(), lessThan ? "< " + perDay : perDay);
    QCOMPARE(average->textFormat(), Qt::PlainText);
    CWindowHarness::Grab(card,
                         QString("card_day_%1_consumable_%2").arg(licenseDay).arg(consumable));
}

// The property and the mark are separate results: 1 gives both, 0 gives neither, and -1 gives the
// mark without the property.
void TestOffersPage::hotOfferIsMarked_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("isHot");
    QTest::addColumn<bool>("hotProperty");
    QTest::addColumn<bool>("marked");

    for (const QString &language : CWindowHarness::Languages()) {
        QTest::addRow("%s, hot", qPrintable(language)) << language << 1 << true << true;
        QTest::addRow("%s, plain", qPrintable(language)) << language << 0 << false << false;
        // The default of an answer without the key still shows the mark.
        QTest::addRow("%s, unset", qPrintable(language)) << language << -1 << false << true;
    }
}

void TestOffersPage::hotOfferIsMarked()
{
    QFETCH(QString, language);
    QFETCH(int, isHot);
    QFETCH(bool, hotProperty);
    QFETCH(bool, marked);

    PageWindow fixture(language);
    STLicenseInfo offer = Offer(1);
    offer.is_hot = isHot;
    offer.license_name = "<b>Pro</b> & Co";
    offer.license_features[0] = "<i>All</i> formats";
    STMemberInfo member = MemberWithOffers(0);
    member.license = {offer, Offer(2)};
    CLisenceWidget *strip = fixture.AddStrip(member);
    // Children are found in the order they were added, so index 0 is the offer under test. value()
    // gives null on an empty list, which the next check reports instead of a crash.
    auto *card = strip->findChildren<CUILicenseItemV2 *>().value(0);
    QVERIFY(card);
    // The mark does not exist until the window has been shown, which is why it is polled for
    // further down rather than looked up once.
    QVERIFY(!Find<QLabel>(card, "label_hot_tip"));
    QVERIFY(fixture.Show());

    for (const char *name : {"widget_license_main", "label_title", "label_tip_icon", "label_real",
                             "label_virtual", "label_average", "label_yes", "label_feature"}) {
        const auto widgets = card->findChildren<QWidget *>(name);
        QVERIFY2(!widgets.isEmpty(), name);
        // Some names, such as label_feature, occur several times in a card, and each widget needs
        // the property for the style sheet to match it. A property that was never set also reads
        // as false.
        for (QWidget *widget : widgets)
            QVERIFY2(widget->property("isHot").toBool() == hotProperty, name);
    }
    QCOMPARE(card->findChildren<QLabel *>("label_feature").size(), 3);

    // Service texts as they stand.
    QCOMPARE(Find<ElidedLabel>(card, "label_title")->text(), QString("<b>Pro</b> & Co"));
    auto *feature = card->findChildren<QLabel *>("label_feature").first();
    QCOMPARE(feature->text(), QString("<i>All</i> formats"));
    QCOMPARE(feature->textFormat(), Qt::PlainText);
    // An English line starts beside its mark in Arabic too.
    QVERIFY(CWindowHarness::TextAtLeadingEdge(feature));

    QTRY_COMPARE(Find<QLabel>(card, "label_hot_tip") != nullptr, marked);
    if (marked) {
        auto *mark = Find<QLabel>(card, "label_hot_tip");
        QVERIFY(mark->isVisible());
        QCOMPARE(mark->size(), QSize(56, 56));
        const QPoint frame = Find<QFrame>(card, "widget_license_main")->pos();
        // Positions mirror within the 245 wide card. In English the mark starts at 0 + 179 and
        // ends at 235, 10 short of the card's right side; in Arabic it starts at 20 - 10 = 10 from
        // the left. Its top is 20 - 10 = 10 in both.
        const QPoint shift = language == "Arabic" ? QPoint(-10, -10) : QPoint(179, -10);
        QCOMPARE(mark->pos(), frame + shift);
        // The card's corner under the mark, on the trailing side in both directions.
        QCOMPARE(frame, language == "Arabic" ? QPoint(20, 20) : QPoint(0, 20));
    }
    CWindowHarness::Grab(&fixture.window, QString("strip_hot_%1").arg(isHot));
}

void TestOffersPage::widePriceHidesListPrice_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("realPrice");
    QTest::addColumn<bool>("listPriceShown");

    for (const QString &language : CWindowHarness::Languages()) {
        QTest::addRow("%s, short", qPrintable(language))
            << language << QString::fromUtf8("¥12.00") << true;
        QTest::addRow("%s, wide", qPrintable(language))
            << language << QString::fromUtf8("¥1,299,999.00 for the lifetime") << false;
    }
}

void TestOffersPage::widePriceHidesListPrice()
{
    QFETCH(QString, language);
    QFETCH(QString, realPrice);
    QFETCH(bool, listPriceShown);

    PageWindow fixture(language);
    STLicenseInfo offer = Offer(1);
    offer.item.first().real_price = realPrice;
    CUILicenseItemV2 *card = fixture.AddStripCard(offer);
    auto *listPrice = Find<QLabel>(card, "label_virtual");
    // isVisibleTo() answers before the window is shown. The list price starts out unhidden, so its
    // absence in the wide row comes from a decision the card makes afterwards.
    QVERIFY(listPrice->isVisibleTo(card));
    QVERIFY(fixture.Show());

    QTRY_COMPARE(listPrice->isVisible(), listPriceShown);
    // The poll above passes at once if the state is right at that moment; the pause and second
    // check catch a label that is hidden or brought back a little later.
    QTest::qWait(50);
    QCOMPARE(listPrice->isVisible(), listPriceShown);
    if (listPriceShown) {
        // The struck-out list price stands on the main price's baseline (digits have no descent).
        auto *price = Find<QLabel>(card, "label_real");
        QCOMPARE(listPrice->y() + CWindowHarness::InkRect(listPrice).bottom(),
                 price->y() + CWindowHarness::InkRect(price).bottom());
    }
    CWindowHarness::Grab(card, listPriceShown ? "card_price_short" : "card_price_wide");
}

void TestOffersPage::descriptionBubbleFollowsCursor_data()
{
    CWindowHarness::AddLanguageRows();
}

void TestOffersPage::descriptionBubbleFollowsCursor()
{
    QFETCH(QString, language);

    PageWindow fixture(language);
    STLicenseInfo offer = Offer(1);
    offer.add_des = "<b>Cancel</b> any time; the licence covers three computers of one person.";
    STLicenseInfo plain = Offer(2);
    plain.add_des.clear();
    STMemberInfo member;
    member.license = {offer, plain};
    CLisenceWidget *strip = fixture.AddStrip(member);
    QVERIFY(fixture.Show());
    const auto cards = strip->findChildren<CUILicenseItemV2 *>();
    QCOMPARE(cards.size(), 2);
    auto *icon = Find<QLabel>(cards[0], "label_tip_icon");
    QVERIFY(icon->isVisible());
    QVERIFY(!Find<QLabel>(cards[1], "label_tip_icon")->isVisible());
    // Parks the pointer in the window's lower left corner, away from both icons, so a position
    // left by an earlier test cannot open the bubble. The wait gives a wrong bubble time to
    // appear.
    Hover(&fixture.window, QPoint(5, 470));
    QTest::qWait(50);
    QVERIFY(!cards[0]->findChild<QWidget *>("tipbubble_addDesTip"));

    // The sample offers carry the default hot flag: the mark lies over the icon's corner.
    QVERIFY(Find<QLabel>(cards[0], "label_hot_tip"));
    Hover(icon, QPoint(4, 5));
    QWidget *bubble = nullptr;
    // The bubble is made on the first hover, so the lookup is repeated on each poll and its last
    // result stays in the variable. The inner parentheses mark the assignment as intended.
    QTRY_VERIFY((bubble = cards[0]->findChild<QWidget *>("tipbubble_addDesTip")));
    QTRY_VERIFY(bubble->isVisible());
    // The bubble is a window of its own, so its pos() is in screen coordinates. It opens 40 left
    // of and 15 below the pointer: a pointer at (500, 200) puts it at (460, 215).
    QCOMPARE(bubble->pos(), icon->mapToGlobal(QPoint(4, 5)) + QPoint(-40, 15));
    QVERIFY(bubble->width() <= 184);
    QVERIFY(bubble->windowFlags().testFlag(Qt::Tool));
    auto *text = Find<QLabel>(bubble, "label_text");
    QCOMPARE(text->text(), offer.add_des);
    QCOMPARE(text->textFormat(), Qt::PlainText);
    CWindowHarness::Grab(bubble, "bubble");

    Hover(&fixture.window, QPoint(5, 470));
    QTRY_VERIFY(!bubble->isVisible());

    // Back onto the icon elsewhere: the same bubble at the new place.
    Hover(icon, QPoint(9, 2));
    QTRY_VERIFY(bubble->isVisible());
    QCOMPARE(bubble->pos(), icon->mapToGlobal(QPoint(9, 2)) + QPoint(-40, 15));
    // Leaving the icon only hides the bubble, and the pointer to it stays usable; a second hover
    // must move that one and not add another.
    QCOMPARE(cards[0]->findChildren<QWidget *>("tipbubble_addDesTip").size(), 1);

    // Across the card without a description: no bubble.
    Hover(Find<QLabel>(cards[1], "label_title"), QPoint(5, 5));
    QTRY_VERIFY(!bubble->isVisible());
    QTest::qWait(50);
    QVERIFY(!cards[1]->findChild<QWidget *>("tipbubble_addDesTip"));
}

// The library never makes the facade: without one, Buy Now opens nothing.
void TestOffersPage::buyNowWithoutFacadeMakesNone()
{
    PageWindow fixture;
    Browser browser;
    CLisenceWidget *strip = fixture.AddStrip(MemberWithOffers(1));
    QVERIFY(fixture.Show());
    QSignalSpy quickLogin(strip, &CLisenceWidgetBase::SignalQuickLogin);

    // The precondition of the whole test; a Facade() call in an earlier test would fail it here.
    QVERIFY(!CMemberManager::Existing());
    QTest::mouseClick(Find<QPushButton>(strip, "btn_buy"), Qt::LeftButton);
    QVERIFY(!CMemberManager::Existing());
    QVERIFY(browser.pages.isEmpty());
    // No page, so no quick sign-in for it either, well past the 2000 ms.
    QVERIFY(!quickLogin.wait(3000));
}

void TestOffersPage::buyNowFollowsUpOnlyAnOpenedPage_data()
{
    QTest::addColumn<QString>("address"); // of the first card's option; empty: the browser refuses
    QTest::newRow("http") << "http://shop.example/buy?option=plain";
    QTest::newRow("no host") << "https:///buy?option=nohost";
    QTest::newRow("no scheme") << "shop.example/buy?option=bare";
    QTest::newRow("browser refuses") << QString();
}

// A purchase page that never opened gets no quick sign-in; the card clicked next, whose page
// opens, still reports 2000 ms after its click, and so after the first card's report was due.
void TestOffersPage::buyNowFollowsUpOnlyAnOpenedPage()
{
    QFETCH(QString, address);
    // Needed before the clicks, because without a facade Buy Now opens no page for either card.
    Facade();
    PageWindow fixture;
    STMemberInfo member = MemberWithOffers(2);
    // The last row keeps the sample's own address and relies on the handler below to refuse it.
    if (!address.isEmpty())
        member.license[0].item[0].buy_url = address;
    CLisenceWidget *strip = fixture.AddStrip(member);
    QVERIFY(fixture.Show());
    const auto cards = strip->findChildren<CUILicenseItemV2 *>();
    QCOMPARE(cards.size(), 2);
    Browser browser;
    const QString refused = member.license[0].item[0].buy_url;
    // Replaces the handler that Browser installed but still collects into its list, and Browser's
    // destructor clears this one too. Refused pages are not recorded. The match is by prefix, so
    // the second offer's address must not begin with the first one's.
    CUrlOpener::SetBrowser([&browser, refused](const QUrl &url) {
        const QString page = url.toString(QUrl::FullyDecoded);
        if (page.startsWith(refused))
            return false;
        browser.pages.append(page);
        return true;
    });
    // The spies sit on the cards and not on the strip, whose signal would not tell which card had
    // reported.
    QSignalSpy refusedReports(cards[0], &CUILicenseItemV2::SignalBuyBtnClicked);
    QSignalSpy openedReports(cards[1], &CUILicenseItemV2::SignalBuyBtnClicked);

    QTest::mouseClick(Find<QPushButton>(cards[0], "btn_buy"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(cards[1], "btn_buy"), Qt::LeftButton);
    QCOMPARE(browser.pages.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(openedReports.size(), 1, 5000);
    QCOMPARE(refusedReports.size(), 0);
}

// Each Buy Now opens its page at once and reports 2000 ms after its own click; the strip passes
// each report on within the report's own emission. Two reports prove two timers, so no upper limit races a stall.
void TestOffersPage::buyNowTwiceGivesTwoPagesAndTwoReports()
{
    Facade();
    PageWindow fixture;
    Browser browser;
    CLisenceWidget *strip = fixture.AddStrip(MemberWithOffers(3));
    QVERIFY(fixture.Show());
    // The middle card, made from Offer(2); the expected address below is taken from the same
    // offer.
    auto *card = strip->findChildren<CUILicenseItemV2 *>().value(1);
    auto *buy = Find<QPushButton>(card, "btn_buy");

    QElapsedTimer clock;
    clock.start();
    QVector<qint64> clicks;
    QVector<qint64> reports;
    QStringList order;
    connect(buy, &QPushButton::clicked, &fixture.window, [&] { clicks.append(clock.elapsed()); });
    connect(card, &CUILicenseItemV2::SignalBuyBtnClicked, &fixture.window, [&] {
        reports.append(clock.elapsed());
        order.append("report");
    });
    connect(strip, &CLisenceWidgetBase::SignalQuickLogin, &fixture.window,
            [&] { order.append("quick sign-in"); });

    QTest::mouseClick(buy, Qt::LeftButton);
    QCOMPARE(browser.pages.size(), 1);
    // 400 ms is far less than the 2000 ms delay, so the second click falls while the first report
    // is still pending. A single timer restarted by the click would yield one report instead of
    // two.
    QTest::qWait(400);
    QTest::mouseClick(buy, Qt::LeftButton);
    QCOMPARE(browser.pages.size(), 2);
    QVERIFY(reports.isEmpty());

    QTRY_COMPARE_WITH_TIMEOUT(reports.size(), 2, 5000);
    QCOMPARE(clicks.size(), 2);
    const QString buyUrl = Offer(2).item.first().buy_url;
    for (int i = 0; i < 2; ++i) {
        const qint64 delay = reports[i] - clicks[i];
        QVERIFY2(delay >= 2000, qPrintable(QString::number(delay)));
        QVERIFY2(browser.pages[i].startsWith(buyUrl + "&pid="), qPrintable(browser.pages[i]));
    }
    QCOMPARE(order.size(), 4);
    // The four entries are read as the pairs 0-1 and 2-3. Either order within a pair is accepted,
    // since it depends on which connection was made first, but two reports in a row would fail.
    for (int i = 0; i < 4; i += 2) {
        const QStringList pair = order.mid(i, 2);
        QVERIFY2(pair.contains("report") && pair.contains("quick sign-in"), qPrintable(pair.join(',')));
    }
}

void TestOffersPage::offerWithoutOptionsCannotBeBought_data()
{
    CWindowHarness::AddLanguageRows();
}

void TestOffersPage::offerWithoutOptionsCannotBeBought()
{
    QFETCH(QString, language);

    PageWindow fixture(language);
    STLicenseInfo offer = Offer(1);
    offer.item.clear();
    // An open-ended offer would normally get a per-day line starting with "< "; with no option
    // there is no price to put in it, and the line must stay hidden.
    offer.license_day = -1;
    auto *card = fixture.AddStripCard(offer);
    QVERIFY(fixture.Show());

    for (const char *name : {"label_real", "label_virtual", "label_average"})
        QVERIFY2(!Find<QLabel>(card, name)->isVisible(), name);
    auto *buy = Find<QPushButton>(card, "btn_buy");
    QVERIFY(buy->isVisible());
    // The button keeps its place and caption and is only disabled, so the card still looks like
    // the others in the strip.
    QVERIFY(!buy->isEnabled());
    QCOMPARE(buy->text(), Tr("Buy Now"));
    QVERIFY(Find<ElidedLabel>(card, "label_title")->isVisible());
    CWindowHarness::Grab(card, "card_no_options");
}

void TestOffersPage::wideCardChoosesOptionAndFoldsDescription_data()
{
    CWindowHarness::AddLanguageRows();
}

void TestOffersPage::wideCardChoosesOptionAndFoldsDescription()
{
    QFETCH(QString, language);

    PageWindow fixture(language);
    STLicenseInfo offer = Offer(1);
    offer.is_hot = 1;
    offer.item = {CMemberSamples::PriceOption("month"), CMemberSamples::PriceOption("year"),
                  CMemberSamples::PriceOption("R&D lifetime")};
    // The second option gets prices of its own, so a row filled from the wrong option shows up in
    // the comparisons below.
    offer.item[1].real_price = "$59.99";
    offer.item[1].average_day_price_text = "0.16";
    auto *card = fixture.AddWideCard(offer);
    QVERIFY(fixture.Show());
    QCOMPARE(card->width(), 470);

    const auto rows = card->findChildren<QWidget *>("widget_license_option");
    QCOMPARE(rows.size(), 3);
    for (int i = 0; i < rows.size(); ++i) {
        auto *radio = Find<QRadioButton>(rows[i], "radio_option");
        QCOMPARE(radio->isChecked(), i == 0);
        QCOMPARE(Find<QLabel>(rows[i], "label_real")->text(), offer.item[i].real_price);
        QCOMPARE(Find<QLabel>(rows[i], "label_virtual")->text(), offer.item[i].virtual_price);
        QCOMPARE(Find<QLabel>(rows[i], "label_average")->text(),
                 Tr("%1 /Day").arg(offer.item[i].average_day_price_text));
        QVERIFY(Find<QLabel>(rows[i], "label_real")->property("isHot").toBool());
    }
    // A button's text takes a single & as the mark of a shortcut key and drops it from view;
    // doubled, it is drawn as one &.
    QCOMPARE(Find<QRadioButton>(rows[2], "radio_option")->text(), QString("R&&D lifetime monthly"));
    QVERIFY(Find<QLabel>(card, "label_hot_tip")->isVisible());
    // The title, the fold button and the description keep to the leading edge, the hot tip at
    // the far end, in either direction.
    QVERIFY(CWindowHarness::TextAtLeadingEdge(Find<QLabel>(card, "label_title")));
    // The library's word, unless a host's sheet gives the mark its own.
    if (!CWindowHarness::IsHostStyled())
        QCOMPARE(Find<QLabel>(card, "label_hot_tip")->text(), Tr("Hot"));

    // A click on the second row's choice moves the choice there alone.
    auto *second = Find<QRadioButton>(rows[1], "radio_option");
    // Aims at the round indicator, which sits at the leading edge: x is 8 from left to right, and
    // 192 for a button 200 wide from right to left.
    const int indicatorX = second->isRightToLeft() ? second->width() - 8 : 8;
    QTest::mouseClick(second, Qt::LeftButton, Qt::NoModifier,
                      QPoint(indicatorX, second->height() / 2));
    QVERIFY(second->isChecked());
    // Radio buttons exclude each other by themselves only under a common parent. These sit in
    // separate rows, so the card has to link them for the first to lose its check.
    QVERIFY(!Find<QRadioButton>(rows[0], "radio_option")->isChecked());

    // Buy Now takes the chosen option.
    Facade();
    Browser browser;
    QSignalSpy bought(card, &CUILicenseItem::SignalBuyBtnClicked);
    QTest::mouseClick(Find<QPushButton>(card, "btn_buy"), Qt::LeftButton);
    QCOMPARE(browser.pages.size(), 1);
    QVERIFY2(browser.pages[0].startsWith(offer.item[1].buy_url + "&pid="),
             qPrintable(browser.pages[0]));
    // The page opens at the click while the report comes later, so the spy must still be empty
    // here.
    QVERIFY(bought.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(bought.size(), 1, 3000);

    // The description folds open and shut by its button.
    auto *fold = Find<QPushButton>(card, "btn_fold");
    auto *description = Find<QLabel>(card, "label_des");
    QVERIFY(fold->isVisible());
    QVERIFY(!description->isVisible());
    QCOMPARE(fold->text(), Tr("Show details"));
    QCOMPARE(fold->property("folded").toBool(), true);
    // The button may be nested deeper in the card, so its box is mapped to card coordinates before
    // it is compared with the card's middle, 235 for a width of 470.
    const QRect foldBox(fold->mapTo(card, QPoint(0, 0)), fold->size());
    QVERIFY2(card->isRightToLeft() ? foldBox.right() > card->width() / 2
                                   : foldBox.left() < card->width() / 2,
             qPrintable(QString("%1..%2 of %3").arg(foldBox.left()).arg(foldBox.right()).arg(card->width())));
    const int foldedHeight = card->height();
    CWindowHarness::Grab(card, "wide_card_folded");

    QTest::mouseClick(fold, Qt::LeftButton);
    QVERIFY(description->isVisible());
    QCOMPARE(description->text(), offer.add_des);
    QVERIFY(CWindowHarness::TextAtLeadingEdge(description));
    QCOMPARE(fold->text(), Tr("Hide details"));
    QCOMPARE(fold->property("folded").toBool(), false);
    // The label is visible straight after the click, but the card's new height comes with the next
    // layout pass, hence the poll.
    QTRY_VERIFY(card->height() > foldedHeight);
    CWindowHarness::Grab(card, "wide_card_open");

    QTest::mouseClick(fold, Qt::LeftButton);
    QVERIFY(!description->isVisible());
    QCOMPARE(fold->text(), Tr("Show details"));

    // Without a description nothing folds; without options nothing is chosen or bought.
    STLicenseInfo bare = Offer(2);
    bare.add_des.clear();
    bare.item.clear();
    bare.is_hot = 0;
    auto *bareCard = fixture.AddWideCard(bare);
    // A widget added to the layout of a window already on screen is shown by a queued call. The
    // checks for hidden children below mean something only once the card itself is visible.
    QTRY_VERIFY(bareCard->isVisible());
    QVERIFY(!Find<QPushButton>(bareCard, "btn_fold")->isVisible());
    QVERIFY(bareCard->findChildren<QRadioButton *>().isEmpty());
    QVERIFY(!Find<QPushButton>(bareCard, "btn_buy")->isEnabled());
    QVERIFY(!Find<QLabel>(bareCard, "label_hot_tip")->isVisible());
    CWindowHarness::Grab(bareCard, "wide_card_bare");
}

// The moc include that follows is needed because a class with Q_OBJECT is defined in this source
// file and not in a header.
KX_WINDOW_TEST_MAIN(TestOffersPage)
#include "tst_offerspage.moc"
