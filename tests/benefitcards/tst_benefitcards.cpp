/*
 * Builds benefit cards from sample data, shows them in a real window, then reads their labels,
 * properties and buttons or clicks them and checks what comes out. Each card lives in a
 * CardWindow, which sets language, direction and style before the card exists, so tests describe a
 * case purely through the STPermissionInfo they pass in. One member is signed in against a local
 * account service before the first test, and that shared sign-in supplies the token that purchases
 * carry. Clicks end in a card signal, a price menu or an address handed to the browser hook, which
 * BrowserCapture records instead of opening. Menu tests must arm WhenMenuOpens before the click,
 * because the click does not return until the menu has closed.
 */
#include "CWindowHarness.h"

#include "CAccountSamples.h"
#include "CAccountService.h"
#include "CCacheMemberData.h"
#include "CCustomMenuEx.h"
#include "CHostResolver.h"
#include "CMemberHandler.h"
#include "CMemberKeys.h"
#include "CMemberManager.h"
#include "CMemberSamples.h"
#include "CPublicFunction.h"
#include "CUIPermissionItem.h"
#include "CUrlOpener.h"
#include "LanguageManager.h"

#include <QApplication>
#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

using CancelInfo = CUIPermissionItem::STCancelSubscribeInfo;

namespace {

// The same address seeds the account, signs in, is given to every card and is expected back in the
// purchase data, so all four uses have to stay in step.
const QString kEmail = "anna@kxmember.test";
const QString kPassword = "secret-1";
// Upper bound for the sign-in answer; the wait ends as soon as the member state changes.
constexpr int kAnswerWaitMs = 20000;
// Object names as the card sets them, spelling included, because ShownButtons matches them as
// strings. The two lists differ in one entry: renew is button_renew on the card's head but
// button_buy in a child row.
const QStringList kCardButtons = {"button_renew", "button_add", "button_cancel", "button_upgrate"};
const QStringList kChildButtons = {"button_add", "button_buy", "button_cancel", "button_upgrate"};

// The host's look, as its style sheet gives it: the library sets only names and properties.
const char *const kHostStyle
    = "QWidget#memberWindow { background: #f0f2f5; }"
      "CUIPermissionItem#widget_shadow { background: #ffffff; border: 1px solid #dde3ea;"
      " border-radius: 8px; }"
      "QLabel#label_title { font-size: 16px; font-weight: bold; color: #202020; }"
      "QLabel#label_expires, QLabel#label_avalibe { color: #707880; margin: 0 4px; }"
      "QLabel[status=\"InSubscription\"] { color: #1aa260; }"
      "QLabel[status=\"ExpiringSoon\"] { color: #f08c00; }"
      "QLabel[status=\"Expired\"] { color: #e03131; }"
      "QLabel#label_avalibe_num[expired=\"true\"] { color: #e03131; }"
      "QLabel:disabled, QLabel#label_avalibe:disabled, QLabel#label_real:disabled,"
      " QLabel#label_avalibe_num:disabled { color: #b0b6bc; }"
      "QLabel#label_line { background: #e5e8ec; }"
      "QWidget#widget_gray { background: #f5f6f8; border-radius: 6px; }"
      "QWidget#widget_white { background: #ffffff; border-radius: 6px; }"
      "QLabel#label_real { color: #e03131; font-weight: bold; }"
      "QLabel#label_virtual { color: #909090; text-decoration: line-through; }"
      "QPushButton { border: 1px solid #3ebafa; border-radius: 4px; color: #3ebafa;"
      " background: #ffffff; padding: 0 8px; }"
      "QPushButton#button_add_more[rtl=\"true\"] { padding: 0 8px; }"
      "QPushButton#button_buy_icon { background: #3ebafa; border-radius: 16px; }"
      "QPushButton:disabled { border-color: #c0c7cf; color: #c0c7cf; }"
      "QPushButton#button_buy_icon:disabled { background: #c0c7cf; }"
      "CCustomMenuEx { background: transparent; border: none; padding: 10px 5px; }"
      "CCustomMenuEx::item { padding: 8px 20px; color: #202020; background: transparent; }"
      "CCustomMenuEx::item:selected { background: #d8effd; }";

// The member window as a card sees it: its parent, laid out from the language's direction.
struct CardWindow
{
    // The language is set before the card is built.
    explicit CardWindow(const STPermissionInfo &info, const QString &language = "English")
    {
        CWindowHarness::SetLanguage(language);
        window.setObjectName("memberWindow");
        // Has to follow SetLanguage, since the direction is read from the language manager's
        // current state.
        window.setLayoutDirection(LanguageManager::GetInstance()->GetLayoutDirection());
        // A style sheet on the window reaches its descendants, so the card is styled through its
        // object names and properties from the moment it is added.
        window.setStyleSheet(kHostStyle);
        window.resize(720, 100);
        auto *layout = new QVBoxLayout(&window);
        // The window is the card's parent and deletes it. A test may also delete the card itself:
        // it then leaves the parent's child list, so it is not deleted twice.
        card = new CUIPermissionItem(info, kEmail, &window);
        layout->addWidget(card);
        layout->addStretch();
    }

    // Visibility checks and mouse clicks depend on this having succeeded, because isVisible()
    // stays false for a widget whose window was never shown. Callers therefore wrap it in QVERIFY.
    bool Show()
    {
        window.adjustSize();
        return CWindowHarness::ShowAndWait(&window);
    }

    // Searches the whole subtree and returns the first match, or null when there is none. Names
    // such as label_add_title and button_add repeat across rows, so use FindAll or a
    // direct-children search when a particular row matters.
    template<typename T> T *Find(const char *name) const { return card->findChild<T *>(name); }
    // The list follows the order in which widgets were added to their parents, which lets tests
    // address rows by index.
    template<typename T> QList<T *> FindAll(const char *name) const
    {
        return card->findChildren<T *>(name);
    }

    // The names of the card's head buttons (or a child row's) that are shown.
    QStringList ShownButtons(QWidget *under, const QStringList &names) const
    {
        // Looks at direct children only, because a child row inside the grey box has buttons of
        // the same names as the card's head. The result is in widget order, not in the order of
        // names.
        QStringList shown;
        for (auto *button :
             under->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (names.contains(button->objectName()) && button->isVisible())
                shown << button->objectName();
        }
        return shown;
    }

    QWidget window;
    // Becomes null when the card is deleted, which is how the deletion tests see that it is gone.
    QPointer<CUIPermissionItem> card;
};

// Drops the sample's items so that the card has no item rows. Tests that need a row put in exactly
// the one they want to inspect.
STPermissionInfo Active(int id, const QString &name)
{
    STPermissionInfo info = CMemberSamples::Benefit(id, name);
    info.permission_item.clear();
    return info;
}

// Dates are counted from today so that rows such as "three days ahead" keep their meaning whenever
// the tests run. The format is the one the card can read as a date.
QString DaysFromToday(int days)
{
    return QDate::currentDate().addDays(days).toString("yyyy-MM-dd");
}

// A benefit with two items, a child and two offers (one with one price, one with three).
STPermissionInfo FullCard()
{
    STPermissionInfo info = CMemberSamples::BenefitWithChildren(12, "Studio Pro");
    // Two days ahead without a subscription lies inside the three-day limit, so an available card
    // made from this shows the ExpiringSoon state.
    info.expires = DaysFromToday(2);
    info.subscribe_state = 0;
    info.button_type = 4;
    // Only the second item gets a quantity that is left; the first keeps the sample's, so both
    // kinds of row appear on one card.
    info.permission_item[1].avalible_num = 40;
    info.permission_item[1].avalibleAndTotal_text = "40/100";
    // The reference points into permission_add, which is not changed in size afterwards; the later
    // append goes to license_add, a different list.
    STPermissionInfo &child = info.permission_add[0];
    // Differs from the card's own id 12, so the purchase data shows which of the two ids was used.
    child.id = 34;
    child.button_type = 4;
    STLicenseInfo choices = CMemberSamples::Offer(15, "Studio Pro bundle");
    // More than one price turns the offer row into radio buttons. As license_add[1] this offer
    // stands beside the sample's single-price offer at index 0.
    choices.item = {CMemberSamples::PriceOption("month"), CMemberSamples::PriceOption("quarter"),
                    CMemberSamples::PriceOption("year")};
    info.license_add.append(choices);
    return info;
}

// Runs once the card's price menu is open (inside its modal run), then lets the test go on.
// Closes a menu that the action left open, so a failing test cannot hang in the menu.
void WhenMenuOpens(QObject *context, const std::function<void(CCustomMenuEx *)> &action)
{
    // The timer belongs to the context, so a context local to the test stops the polling when it
    // goes out of scope. A timer is needed at all because the click that opens the menu blocks,
    // and only its event loop can run the action.
    auto *poll = new QTimer(context);
    // Started before the lambda copies it; the copy goes on measuring from the same start.
    QElapsedTimer waited;
    waited.start();
    QObject::connect(poll, &QTimer::timeout, context, [poll, waited, action]() {
        // Guarded pointer, because the action may delete the menu or the card that owns it.
        const QPointer<CCustomMenuEx> menu
            = qobject_cast<CCustomMenuEx *>(QApplication::activePopupWidget());
        // With no menu up yet the timer fires again in 20 ms. After five seconds it falls through
        // and stops, and the action never runs, so callers need a check of their own that it did.
        if (!menu && waited.elapsed() < 5000)
            return;
        // Stopped before waiting and acting, since both can process events and would otherwise let
        // the timer enter this lambda a second time.
        poll->stop();
        if (!menu || !QTest::qWaitForWindowExposed(menu))
            return;
        action(menu);
        // The pointer is tested again because the action may have destroyed the menu, and an
        // action that pressed Escape or chose an entry has already closed it.
        if (menu && menu->isVisible())
            menu->close();
    });
    poll->start(20);
}

// Moves onto the menu's entry as a pointer does and clicks it.
void ClickMenuEntry(CCustomMenuEx *menu, int index)
{
    QAction *action = menu->actions().at(index);
    const QPoint target = menu->actionGeometry(action).center();
    // Starts on the first entry so that reaching a later one is a real movement inside the menu.
    // For index 0 both moves go to the same point.
    QTest::mouseMove(menu, menu->actionGeometry(menu->actions().first()).center());
    QTest::mouseMove(menu, target);
    // The click waits until the menu has taken the entry as its active one. On a timeout the macro
    // returns from this function alone, no click is sent, and WhenMenuOpens closes the menu.
    QTRY_COMPARE_WITH_TIMEOUT(menu->activeAction(), action, 2000);
    QTest::mouseClick(menu, Qt::LeftButton, {}, target);
}

QString Decrypted(const QString &cipher)
{
    // Uses the library's own cipher key. A purchase address has two layers, so the purchase test
    // calls this once for the outer parameter and once for the uc_data inside it.
    return CPublicFunction::Decrypt(cipher,
                                    QString::fromUtf8(*CMemberKeys::Value(ENMemberKey::CipherKey)));
}

// The purchase actions of a card.
enum ENBuyAction
{
    // Data rows store these as int and the test casts them back, so that the test table needs no
    // metatype for the enum.
    CardRenew,
    CardAddMore,
    ChildRenew,
    ChildAddMore,
    ItemMenuOption,
    OfferBuy,
    OfferChoiceBuy,
};

// The addresses the browser was asked to open.
struct BrowserCapture
{
    BrowserCapture()
    {
        // The hook holds this object's address, so the capture has to stay in place, uncopied, for
        // as long as it is installed. Returning true reports the address as opened.
        CUrlOpener::SetBrowser([this](const QUrl &url) {
            urls << url;
            return true;
        });
    }
    // Puts an empty hook back before urls goes away; otherwise a later purchase would call into a
    // destroyed object.
    ~BrowserCapture() { CUrlOpener::SetBrowser(CUrlOpener::Browser()); }

    QList<QUrl> urls;
};

} // namespace

// Qt Test finds the private slots by name: a slot ending in _data fills the table for the slot
// without that ending, which then runs once per row. The member signed in by initTestCase is
// shared by all of them, while every test builds its own cards.
class TestBenefitCards : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void expiresLineShowsTheState_data();
    void expiresLineShowsTheState();
    void statusPropertyNamesEveryValue();
    void consumableBenefitHasNoExpiresLine_data();
    void consumableBenefitHasNoExpiresLine();
    void buttonTypeShowsItsOneButton_data();
    void buttonTypeShowsItsOneButton();
    void titleShowsTheNameAsPlainText_data();
    void titleShowsTheNameAsPlainText();
    void itemRowMarksUsedUpQuantity_data();
    void itemRowMarksUsedUpQuantity();
    void childWithoutItemsShowsNoQuantity();
    void grayBoxHoldsChildrenAndOffers_data();
    void grayBoxHoldsChildrenAndOffers();
    void offerRowShowsPricesOrChoices();
    void cancelCarriesTheBenefitsData_data();
    void cancelCarriesTheBenefitsData();
    void cancelDataTravelsQueuedAsVariant();
    void upgradeButtonsAskForTheOffers();
    void addMoreMenuListsThePriceOptions_data();
    void addMoreMenuListsThePriceOptions();
    void cardDeletedWhileItsMenuRunsOpensNothing_data();
    void cardDeletedWhileItsMenuRunsOpensNothing();
    void purchaseOpensThePageNamingTheBenefit_data();
    void purchaseOpensThePageNamingTheBenefit();
    void cardsLookRight_data();
    void cardsLookRight();

private:
    // Clicks through to the purchase as the person at the keyboard does.
    static void Buy(CardWindow &fixture, ENBuyAction action);

    // Has to keep running through the tests because the member is signed in against it.
    std::unique_ptr<CAccountService> m_service;
    // A plain owning pointer without a parent; cleanupTestCase deletes it.
    QWidget *m_host = nullptr;
};

// A member signed in through the handler, on the facade the host made: the cards' purchases go
// through it and carry the member's token.
void TestBenefitCards::initTestCase()
{
    m_service = CAccountService::StartInBundle();
    QVERIFY(m_service);
    // The store gets the MD5 form of the password, whereas LogIn below is given the plain one.
    m_service->Store().AddAccount(
        CAccountSamples::Member(kEmail, CPublicFunction::encryptMd5(kPassword)));
    // Answers true for every host name, so the tests do not depend on name resolution on the
    // machine.
    CHostResolver::SetResolver([](const QString &) { return true; });
    CWindowHarness::SetLanguage("English");
    m_host = new QWidget;
    CMemberManager *member = CMemberManager::GetInstance(m_host);
    member->EnableUI(false);
    member->InitData("7", "kxbrand", "Studio", true);
    QVERIFY(CMemberHandler::GetInstance()->LogIn(kEmail, kPassword, QString(), QString()));
    // LogIn returning true means the request was started, not answered. State 1 arrives later
    // through the event loop, which this wait keeps running.
    QTRY_VERIFY_WITH_TIMEOUT(member->GetMemberState() == 1, kAnswerWaitMs);
    // The purchase test checks that the opened address does not contain the token. A QString
    // contains the empty string, so without a real token that check could not hold.
    QVERIFY(!CCacheMemberData::GetInstance()->m_stMemberInfo.token.isEmpty());
}

void TestBenefitCards::cleanupTestCase()
{
    // The host goes before the service, so the service is still there while the host is torn down.
    // Both steps also work when initTestCase stopped early and left the pointers null.
    delete m_host;
    m_service.reset();
}

void TestBenefitCards::cleanup()
{
    // Runs after every test row, also after one that returned early, so no hook carries over into
    // the next.
    CUrlOpener::SetBrowser(CUrlOpener::Browser());
}

void TestBenefitCards::expiresLineShowsTheState_data()
{
    QTest::addColumn<int>("avalibleState");
    QTest::addColumn<int>("subscribeState");
    QTest::addColumn<QString>("expires");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("text");

    // Three days ahead is the last day that counts as soon; the row with four days shows the other
    // side of the limit.
    const QString soon = DaysFromToday(3);
    // avalible_state 0 wins over everything else: neither the subscription nor a date still ahead
    // keeps the benefit from being Expired.
    QTest::newRow("not available though subscribed") << 0 << 1 << soon << "Expired"
                                                     << "Expired";
    // A subscription wins over the date, so the same day that gives ExpiringSoon below gives
    // InSubscription here.
    QTest::newRow("subscribed") << 1 << 1 << soon << "InSubscription"
                                << "Active";
    QTest::newRow("three days ahead") << 1 << 0 << soon << "ExpiringSoon"
                                      << "Expiring soon";
    QTest::newRow("today") << 1 << 0 << DaysFromToday(0) << "ExpiringSoon"
                           << "Expiring soon";
    // A past date alone does not mean Expired. The distance of -30 days is also within three days,
    // and Expired is left to avalible_state 0.
    QTest::newRow("already past") << 1 << 0 << DaysFromToday(-30) << "ExpiringSoon"
                                  << "Expiring soon";
    QTest::newRow("four days ahead") << 1 << 0 << DaysFromToday(4) << "Nostyle" << QString();
    // Today would be soon, but in this form it is not read as a date, so no state results although
    // the text is still shown.
    QTest::newRow("day first with slashes")
        << 1 << 0 << QDate::currentDate().toString("dd/MM/yyyy") << "Nostyle" << QString();
    QTest::newRow("no date") << 1 << 0 << QString() << "Nostyle" << QString();
}

void TestBenefitCards::expiresLineShowsTheState()
{
    QFETCH(int, avalibleState);
    QFETCH(int, subscribeState);
    QFETCH(QString, expires);
    QFETCH(QString, status);
    QFETCH(QString, text);

    STPermissionInfo info = Active(12, "Studio Pro");
    info.avalible_state = avalibleState;
    info.subscribe_state = subscribeState;
    info.expires = expires;
    CardWindow fixture(info);
    QVERIFY(fixture.Show());

    auto *date = fixture.Find<QLabel>("label_date");
    auto *state = fixture.Find<QLabel>("label_status");
    QCOMPARE(fixture.Find<QLabel>("label_expires")->text(), QString("Expires:"));
    // The label repeats the text it was given, whether or not it could be read as a date.
    QCOMPARE(date->text(), expires);
    // Both labels carry the property, because the host's style colours the date and the state word
    // by it.
    QCOMPARE(date->property("status").toString(), status);
    QCOMPARE(state->property("status").toString(), status);
    // No text in the table means the state label is hidden, not merely empty.
    QCOMPARE(state->isVisible(), !text.isEmpty());
    if (!text.isEmpty())
        QCOMPARE(state->text(), text);
}

// A state the card never makes still styles as no state.
void TestBenefitCards::statusPropertyNamesEveryValue()
{
    const QMap<int, QString> names = {{-1, "Nostyle"}, {0, "InSubscription"}, {1, "ExpiringSoon"},
                                      {2, "Expired"},  {3, "Nostyle"},        {4, "Nostyle"}};
    // One label serves all values in ascending order, so each call must overwrite the last result:
    // 3 has to turn the "Expired" left by 2 back into "Nostyle".
    QLabel label;
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        setLisenceExpired(&label, CUIPermissionItem::ENPermissionStatusType(it.key()));
        QCOMPARE(label.property("status").toString(), it.value());
    }
}

void TestBenefitCards::consumableBenefitHasNoExpiresLine_data()
{
    QTest::addColumn<int>("consumable");
    QTest::addColumn<bool>("expiresLine");

    QTest::newRow("subscription") << 0 << true;
    QTest::newRow("consumable") << 1 << false;
}

void TestBenefitCards::consumableBenefitHasNoExpiresLine()
{
    QFETCH(int, consumable);
    QFETCH(bool, expiresLine);

    STPermissionInfo info = Active(12, "Studio Pro");
    info.is_consumable = consumable;
    CardWindow fixture(info);
    QVERIFY(fixture.Show());
    // The frame is not created at all for a consumable benefit, hence the check for null instead
    // of visibility.
    QCOMPARE(fixture.Find<QFrame>("frame_expire") != nullptr, expiresLine);
    QCOMPARE(fixture.Find<QLabel>("label_title")->text(), QString("Studio Pro"));
}

void TestBenefitCards::buttonTypeShowsItsOneButton_data()
{
    QTest::addColumn<int>("buttonType");
    QTest::addColumn<QString>("cardButton");
    QTest::addColumn<QString>("childButton");
    QTest::addColumn<QString>("text");

    // Types 0, 2 and 6 surround the known ones and must show no button, neither on the card nor in
    // the child row.
    QTest::newRow("0: none") << 0 << QString() << QString() << QString();
    QTest::newRow("1: cancel") << 1 << "button_cancel"
                               << "button_cancel"
                               << "Cancel Subscription";
    QTest::newRow("2: none") << 2 << QString() << QString() << QString();
    QTest::newRow("3: add more") << 3 << "button_add"
                                 << "button_add"
                                 << "Add More";
    // The one type whose button has different names in the two places.
    QTest::newRow("4: renew") << 4 << "button_renew"
                              << "button_buy"
                              << "Renew";
    QTest::newRow("5: upgrade") << 5 << "button_upgrate"
                                << "button_upgrate"
                                << "Upgrade";
    QTest::newRow("6: none") << 6 << QString() << QString() << QString();
}

void TestBenefitCards::buttonTypeShowsItsOneButton()
{
    QFETCH(int, buttonType);
    QFETCH(QString, cardButton);
    QFETCH(QString, childButton);
    QFETCH(QString, text);

    STPermissionInfo info = CMemberSamples::BenefitWithChildren(12, "Studio Pro");
    info.button_type = buttonType;
    // Card and child get the same type, so one row checks both places and would notice if one read
    // the other's value.
    info.permission_add[0].button_type = buttonType;
    CardWindow fixture(info);
    QVERIFY(fixture.Show());

    const QStringList card = fixture.ShownButtons(fixture.card, kCardButtons);
    const QStringList child
        = fixture.ShownButtons(fixture.Find<QWidget>("widget_gray"), kChildButtons);
    // Comparing the whole list shows that the expected button is visible and also that the other
    // three are not.
    QCOMPARE(card, cardButton.isEmpty() ? QStringList() : QStringList {cardButton});
    QCOMPARE(child, childButton.isEmpty() ? QStringList() : QStringList {childButton});
    // Reads the card's own button. The direct search keeps a child row's button of the same name
    // from being found instead.
    if (!text.isEmpty())
        QCOMPARE(
            fixture.card->findChild<QPushButton *>(cardButton, Qt::FindDirectChildrenOnly)->text(),
            text);
}

void TestBenefitCards::titleShowsTheNameAsPlainText_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");

    QTest::newRow("activity reward, English") << "English"
                                              << "Activity Reward"
                                              << "Campaign Reward";
    // The name "Activity Reward" is a key that the card translates; other names are shown as they
    // came.
    QTest::newRow("activity reward, Arabic")
        << "Arabic"
        << "Activity Reward" << QString::fromUtf8("مكافأة الحملة");
    // The match is case-sensitive, so this name stays untranslated even in Arabic.
    QTest::newRow("other case, Arabic") << "Arabic"
                                        << "activity reward"
                                        << "activity reward";
    QTest::newRow("markup") << "English"
                            << "<b>Pro</b> & <i>Co</i>"
                            << "<b>Pro</b> & <i>Co</i>";
}

void TestBenefitCards::titleShowsTheNameAsPlainText()
{
    QFETCH(QString, language);
    QFETCH(QString, name);
    QFETCH(QString, shown);

    STPermissionInfo info = Active(12, name);
    CardWindow fixture(info, language);
    QVERIFY(fixture.Show());
    auto *title = fixture.Find<QLabel>("label_title");
    QCOMPARE(title->text(), shown);
    // QLabel guesses the format by default and would render the tags of the "markup" row as bold
    // and italic text.
    QCOMPARE(title->textFormat(), Qt::PlainText);
    QVERIFY(title->wordWrap());
}

void TestBenefitCards::itemRowMarksUsedUpQuantity_data()
{
    QTest::addColumn<int>("avalibleState");
    QTest::addColumn<int>("avalibleNum");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QVariant>("expired");

    QTest::newRow("used up, active") << 1 << 0 << "0/100" << QVariant(true);
    QTest::newRow("left, active") << 1 << 40 << "40/100" << QVariant(false);
    // An invalid QVariant means the property was never set: on an expired benefit the row is
    // disabled and not marked as used up.
    QTest::newRow("used up, expired benefit") << 0 << 0 << "0/100" << QVariant();
    // The mark follows the number, not the text, so it is set even though the label is hidden.
    QTest::newRow("no quantity text") << 1 << 0 << QString() << QVariant(true);
}

void TestBenefitCards::itemRowMarksUsedUpQuantity()
{
    QFETCH(int, avalibleState);
    QFETCH(int, avalibleNum);
    QFETCH(QString, quantity);
    QFETCH(QVariant, expired);

    STPermissionInfo info = CMemberSamples::Benefit(12, "Studio Pro");
    info.avalible_state = avalibleState;
    // Keeps the sample's first item and drops the rest, so each lookup by name below can only find
    // this row.
    info.permission_item.resize(1);
    info.permission_item[0].avalible_num = avalibleNum;
    info.permission_item[0].avalibleAndTotal_text = quantity;
    CardWindow fixture(info);
    QVERIFY(fixture.Show());

    auto *title = fixture.Find<QLabel>("label_add_title");
    auto *caption = fixture.Find<QLabel>("label_avalibe");
    auto *number = fixture.Find<QLabel>("label_avalibe_num");
    QCOMPARE(title->text(), QString("Studio Pro item"));
    QCOMPARE(caption->text(), QString("Available:"));
    QCOMPARE(number->text(), quantity);
    QCOMPARE(caption->isVisible(), !quantity.isEmpty());
    QCOMPARE(number->isVisible(), !quantity.isEmpty());
    // Disabling is what greys the labels, through the :disabled rules of the host style.
    for (QLabel *label : {title, caption, number})
        QCOMPARE(label->isEnabled(), avalibleState == 1);
    QCOMPARE(number->property("expired"), expired);

    // Buying more stays on offer in every row of the table, the expired benefit included.
    auto *addMore = fixture.Find<QPushButton>("button_add_more");
    QVERIFY(addMore->isVisible());
    QCOMPARE(addMore->text(), QString("Add More"));
    QCOMPARE(addMore->height(), 32);
    QCOMPARE(addMore->property("rtl"), QVariant(false));
}

// The child's quantity comes from its first item; without items there is none to show or to
// mark as used up.
void TestBenefitCards::childWithoutItemsShowsNoQuantity()
{
    STPermissionInfo info = CMemberSamples::BenefitWithChildren(12, "Studio Pro");
    // Without items of its own the card has no item rows, so the quantity labels found below
    // belong to the two children.
    info.permission_item.clear();
    info.permission_add[0].permission_item.clear();
    info.permission_add.append(CMemberSamples::Benefit(40, "Studio Pro used"));
    CardWindow fixture(info);
    QVERIFY(fixture.Show());

    const QList<QLabel *> numbers = fixture.FindAll<QLabel>("label_avalibe_num");
    const QList<QLabel *> captions = fixture.FindAll<QLabel>("label_avalibe");
    QCOMPARE(numbers.size(), 2);
    // An explicit false, unlike the unset property on an expired benefit: a missing item does not
    // count as a quantity of zero.
    QCOMPARE(numbers.at(0)->property("expired"), QVariant(false));
    QVERIFY(!numbers.at(0)->isVisible());
    QVERIFY(!captions.at(0)->isVisible());
    // The second child has the sample's items, and the first of them is at 0 of 100.
    QCOMPARE(numbers.at(1)->property("expired"), QVariant(true));
    QCOMPARE(numbers.at(1)->text(), QString("0/100"));
    QVERIFY(numbers.at(1)->isVisible());
}

void TestBenefitCards::grayBoxHoldsChildrenAndOffers_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("children");
    QTest::addColumn<int>("offers");
    QTest::addColumn<int>("avalibleState");
    // One line under the head, one between each two items, and one before the grey box if there
    // are items above it. The last row has one item, so 1 + 0 + 1 = 2.
    QTest::addColumn<int>("cardLines");

    // Lines on the card itself: under the head, between items, before the grey box.
    QTest::newRow("items only") << 2 << 0 << 0 << 1 << 2;
    QTest::newRow("nothing") << 0 << 0 << 0 << 1 << 1;
    // One under the head, one between the two items and one before the box make three.
    QTest::newRow("items and a child") << 2 << 1 << 0 << 1 << 3;
    // With no items the line under the head already borders the grey box, so no second one is
    // added.
    QTest::newRow("an offer, no items") << 0 << 0 << 1 << 1 << 1;
    QTest::newRow("expired, everything") << 1 << 2 << 2 << 0 << 2;
}

void TestBenefitCards::grayBoxHoldsChildrenAndOffers()
{
    QFETCH(int, items);
    QFETCH(int, children);
    QFETCH(int, offers);
    QFETCH(int, avalibleState);
    QFETCH(int, cardLines);

    STPermissionInfo info = CMemberSamples::Benefit(12, "Studio Pro");
    info.avalible_state = avalibleState;
    info.permission_item.resize(items);
    for (int i = 0; i < children; ++i)
        info.permission_add.append(CMemberSamples::Benefit(20 + i, "Child"));
    for (int i = 0; i < offers; ++i)
        info.license_add.append(CMemberSamples::Offer(30 + i, "Offer"));
    CardWindow fixture(info);
    QVERIFY(fixture.Show());

    // Direct children only, because the grey box has lines of the same name that are counted
    // separately below.
    QCOMPARE(fixture.card->findChildren<QLabel *>("label_line", Qt::FindDirectChildrenOnly).size(),
             cardLines);
    auto *gray = fixture.Find<QWidget>("widget_gray");
    // The box exists only when there is a child or an offer to put in it.
    QCOMPARE(gray != nullptr, children + offers > 0);
    if (!gray)
        return;
    QCOMPARE(gray->isEnabled(), avalibleState == 1);
    // One line per child and none per offer, so two children and two offers give two lines.
    QCOMPARE(gray->findChildren<QLabel *>("label_line", Qt::FindDirectChildrenOnly).size(),
             children);
    QCOMPARE(gray->findChildren<QWidget *>("widget_white").size(), offers);
    // Children come first, the offers below them.
    const QList<QLabel *> titles = gray->findChildren<QLabel *>("label_add_title");
    QCOMPARE(titles.size(), children + offers);
    // The titles sit in different parents, so their positions are mapped to the box before they
    // are compared. Strictly growing heights prove the order on screen, which the order of the
    // widget list alone would not.
    for (int i = 0; i + 1 < titles.size(); ++i)
        QVERIFY(titles.at(i)->mapTo(gray, QPoint()).y()
                < titles.at(i + 1)->mapTo(gray, QPoint()).y());
}

void TestBenefitCards::offerRowShowsPricesOrChoices()
{
    STPermissionInfo info = FullCard();
    // An offer without button text hides its buy button. The second offer keeps its text, so one
    // card shows both cases.
    info.license_add[0].button_text.clear();
    CardWindow fixture(info);
    QVERIFY(fixture.Show());

    const QList<QWidget *> offers = fixture.FindAll<QWidget>("widget_white");
    QCOMPARE(offers.size(), 2);
    QWidget *single = offers.at(0);
    QCOMPARE(single->findChild<QLabel *>("label_add_title")->text(), QString("Studio Pro offer"));
    QCOMPARE(single->findChild<QLabel *>("label_real")->text(), QString::fromUtf8("¥12.00"));
    QCOMPARE(single->findChild<QLabel *>("label_virtual")->text(), QString("$20"));
    // A single price is shown as labels; radio buttons appear when there is something to choose.
    QVERIFY(single->findChildren<QRadioButton *>().isEmpty());
    QVERIFY(!single->findChild<QPushButton *>("button_buy_icon")->isVisible());

    QWidget *choices = offers.at(1);
    const QList<QRadioButton *> radios = choices->findChildren<QRadioButton *>("radio_time");
    QCOMPARE(radios.size(), 3);
    QCOMPARE(radios.at(0)->text(), QString("month monthly"));
    QVERIFY(radios.at(0)->isChecked());
    // The first option starts checked, so picking the third also shows that the buttons exclude
    // each other.
    QTest::mouseClick(radios.at(2), Qt::LeftButton);
    QVERIFY(radios.at(2)->isChecked());
    QVERIFY(!radios.at(0)->isChecked());
    QVERIFY(choices->findChild<QLabel *>("label_real") == nullptr);
    auto *buy = choices->findChild<QPushButton *>("button_buy_icon");
    QVERIFY(buy->isVisible());
    QCOMPARE(buy->size(), QSize(32, 32));
}

void TestBenefitCards::cancelCarriesTheBenefitsData_data()
{
    QTest::addColumn<bool>("child");
    QTest::newRow("card, type 1") << false;
    QTest::newRow("child, type 2") << true;
}

void TestBenefitCards::cancelCarriesTheBenefitsData()
{
    QFETCH(bool, child);

    STPermissionInfo info = CMemberSamples::BenefitWithChildren(12, "Studio Pro");
    // Every field that the cancel data carries differs between card and child, so a value taken
    // from the wrong one fails the comparison.
    info.pay_channel = 19;
    info.is_unsubscribe = 1;
    info.button_type = 1;
    STPermissionInfo &sub = info.permission_add[0];
    sub.id = 34;
    sub.name = "Studio Pro cloud";
    sub.pay_channel = 18;
    sub.is_unsubscribe = 0;
    sub.button_type = 1;
    CardWindow fixture(info);
    QVERIFY(fixture.Show());
    QSignalSpy cancels(fixture.card, &CUIPermissionItem::SignalCancel);
    QSignalSpy upgrades(fixture.card, &CUIPermissionItem::SignalUpgradeBtnClicked);

    // Both places have a button_cancel; the direct search below finds the one belonging to the
    // chosen place.
    QWidget *under = child ? fixture.Find<QWidget>("widget_gray") : fixture.card.data();
    QTest::mouseClick(under->findChild<QPushButton *>("button_cancel", Qt::FindDirectChildrenOnly),
                      Qt::LeftButton);

    QCOMPARE(cancels.count(), 1);
    QCOMPARE(upgrades.count(), 0);
    // First emission, first argument. The spy stores it as a QVariant, which works because the
    // struct is known to the meta-type system.
    const CancelInfo received = cancels.at(0).at(0).value<CancelInfo>();
    const STPermissionInfo &source = child ? sub : info;
    // The receiver tells by this number whether the id names a benefit, 1, or a child of one, 2.
    QCOMPARE(received.type, child ? 2 : 1);
    QCOMPARE(received.id, source.id);
    QCOMPARE(received.pay_channel, source.pay_channel);
    QCOMPARE(received.is_unsubscribe, source.is_unsubscribe);
    QCOMPARE(received.name, source.name);
}

// The window hub passes the data on in a QVariant, through queued connections; both need the
// type under its full name.
void TestBenefitCards::cancelDataTravelsQueuedAsVariant()
{
    // QMetaType::type gives 0 for a name that is not registered, so equality proves that the full
    // name leads to the same type as the alias.
    QCOMPARE(QMetaType::type("CUIPermissionItem::STCancelSubscribeInfo"),
             qMetaTypeId<CancelInfo>());

    STPermissionInfo info = Active(12, "Studio Pro");
    info.pay_channel = 19;
    CardWindow fixture(info);
    QVERIFY(fixture.Show());
    QObject receiver;
    QVariant received;
    // A queued connection copies the argument into an event, which needs the registered type. The
    // lambda runs when the receiver's events are next processed, which the wait below takes care
    // of.
    connect(
        fixture.card, &CUIPermissionItem::SignalCancel, &receiver,
        [&received](CancelInfo cancelInfo) { received = QVariant::fromValue(cancelInfo); },
        Qt::QueuedConnection);
    QTest::mouseClick(fixture.Find<QPushButton>("button_cancel"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(received.isValid(), 2000);

    QCOMPARE(received.userType(), qMetaTypeId<CancelInfo>());
    const CancelInfo cancelInfo = received.value<CancelInfo>();
    QCOMPARE(cancelInfo.type, 1);
    QCOMPARE(cancelInfo.id, 12);
    QCOMPARE(cancelInfo.pay_channel, 19);
    QCOMPARE(cancelInfo.name, QString("Studio Pro"));
}

void TestBenefitCards::upgradeButtonsAskForTheOffers()
{
    STPermissionInfo info = CMemberSamples::BenefitWithChildren(12, "Studio Pro");
    info.button_type = 5;
    info.permission_add[0].button_type = 5;
    CardWindow fixture(info);
    QVERIFY(fixture.Show());
    QSignalSpy upgrades(fixture.card, &CUIPermissionItem::SignalUpgradeBtnClicked);
    QSignalSpy cancels(fixture.card, &CUIPermissionItem::SignalCancel);
    BrowserCapture browser;

    // Finds the card's button and the child's; both emit the same signal, hence two emissions
    // after two clicks.
    const QList<QPushButton *> buttons = fixture.FindAll<QPushButton>("button_upgrate");
    QCOMPARE(buttons.size(), 2);
    for (QPushButton *button : buttons)
        QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(upgrades.count(), 2);
    QCOMPARE(cancels.count(), 0);
    QVERIFY(browser.urls.isEmpty());
}

void TestBenefitCards::addMoreMenuListsThePriceOptions_data()
{
    CWindowHarness::AddLanguageRows();
}

// Escape leaves the menu without a choice: nothing opens and the menu is gone.
void TestBenefitCards::addMoreMenuListsThePriceOptions()
{
    QFETCH(QString, language);

    STPermissionInfo info = Active(12, "Studio Pro");
    // A single item means a single add-more button, so the lookup by name is unambiguous.
    info.permission_item = {CMemberSamples::Item(11, "Exports")};
    // The ampersand is the point of this option: in a menu text a single one marks a shortcut key
    // and vanishes from view.
    info.permission_item[0].item.append(CMemberSamples::PriceOption("Day & Night"));
    CardWindow fixture(info, language);
    QVERIFY(fixture.Show());
    BrowserCapture browser;
    auto *button = fixture.Find<QPushButton>("button_add_more");
    const QPoint corner = button->mapToGlobal(QPoint(0, 0));

    QObject context;
    QStringList entries;
    int width = 0;
    QPoint pos;
    // Captures locals by reference, which works because the click below returns only after the
    // menu has closed, while they are still alive.
    WhenMenuOpens(&context, [&](CCustomMenuEx *menu) {
        for (QAction *action : menu->actions())
            entries << action->text();
        width = menu->width();
        pos = menu->pos();
        CWindowHarness::Grab(menu, "price_menu");
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    QTest::mouseClick(button, Qt::LeftButton);

    // The doubled ampersand is how Qt menus show a literal one, so the entry reads "Day & Night"
    // on screen.
    QCOMPARE(entries,
             QStringList({"Exports-a monthly", "Exports-b monthly", "Day && Night monthly"}));
    // The menu sticks out 5 pixels on either side of the button. For a button 100 wide at x 200,
    // it is 110 wide at x 195 and ends at 305, with its top at the button's lower edge.
    QCOMPARE(width, button->width() + 10);
    QCOMPARE(pos, corner + QPoint(-5, button->height()));
    // The menu is a child of the card, so one left behind after each click would pile up there.
    QVERIFY(fixture.card->findChildren<CCustomMenuEx *>().isEmpty());
    QVERIFY(browser.urls.isEmpty());
}

void TestBenefitCards::cardDeletedWhileItsMenuRunsOpensNothing_data()
{
    QTest::addColumn<QString>("deleted");
    // The three rows remove the card at once, the card through the event loop, and the menu alone,
    // so that the code after the menu's run meets each kind of missing object.
    QTest::newRow("card") << "card";
    QTest::newRow("card, deleted later") << "card later";
    QTest::newRow("menu") << "menu";
}

// A rebuild of the member window deletes its cards, also while a card's menu runs; a menu that
// went away chose nothing either.
void TestBenefitCards::cardDeletedWhileItsMenuRunsOpensNothing()
{
    QFETCH(QString, deleted);

    // Keeps the sample's items, since the add-more button that opens the menu is part of an item
    // row.
    CardWindow fixture(CMemberSamples::Benefit(12, "Studio Pro"));
    QVERIFY(fixture.Show());
    BrowserCapture browser;
    QObject context;
    bool opened = false;
    WhenMenuOpens(&context, [&](CCustomMenuEx *menu) {
        opened = true;
        if (deleted == "card later")
            fixture.card->deleteLater();
        else if (deleted == "card")
            delete fixture.card.data();
        else
            delete menu;
    });
    QTest::mouseClick(fixture.Find<QPushButton>("button_add_more"), Qt::LeftButton);

    // Without this the test would pass when no menu came up, as nothing would have been deleted or
    // opened.
    QVERIFY(opened);
    // Waits because deleteLater takes effect only when the event loop gets to it. In the "menu"
    // row the card has to survive.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.card.isNull(), deleted != "menu", 2000);
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(browser.urls.isEmpty());
}

void TestBenefitCards::purchaseOpensThePageNamingTheBenefit_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("data");

    const STPermissionInfo info = FullCard();
    // The exact text matters: no blanks, and the id as a string, not a number.
    const QString benefit = R"({"permissions_id":"12"})";
    QTest::newRow("card renew") << int(CardRenew) << info.buy_url << benefit;
    QTest::newRow("card add more") << int(CardAddMore) << info.buy_url << benefit;
    // A child is named by its own id as the detail, next to the card's id. The detail comes first
    // because QJsonObject keeps its keys sorted.
    QTest::newRow("child renew") << int(ChildRenew) << info.permission_add[0].buy_url
                                 << R"({"permissions_detail_id":"34","permissions_id":"12"})";
    // Id 0 counts as no id, so the detail is left out, while the address is still the child's.
    QTest::newRow("child add more, child id 0")
        << int(ChildAddMore) << info.permission_add[0].buy_url << benefit;
    // The item's id is the detail here, and the address is that of the price option picked, not of
    // the item.
    QTest::newRow("item menu, second option")
        << int(ItemMenuOption) << info.permission_item[0].item[1].buy_url
        << R"({"permissions_detail_id":"11","permissions_id":"12"})";
    // An offer sends only the card's id; which price was chosen shows in the address alone.
    QTest::newRow("offer, one price")
        << int(OfferBuy) << info.license_add[0].item[0].buy_url << benefit;
    QTest::newRow("offer, third choice")
        << int(OfferChoiceBuy) << info.license_add[1].item[2].buy_url << benefit;
    // An empty address in the table stands for "nothing may open"; the test then gives the card an
    // http address.
    QTest::newRow("http address opens nothing") << int(CardRenew) << QString() << QString();
}

// The address starts with the benefit's purchase address; the member and the benefit travel only
// in the protected parameter, the benefit as the exact compact JSON.
void TestBenefitCards::purchaseOpensThePageNamingTheBenefit()
{
    QFETCH(int, action);
    QFETCH(QString, address);
    QFETCH(QString, data);

    STPermissionInfo info = FullCard();
    if (address.isEmpty())
        info.buy_url = "http://shop.example/renew?id=12";
    // FullCard is set up for renewing, type 4. The add-more actions need type 3 for their button
    // to be shown.
    if (action == CardAddMore)
        info.button_type = 3;
    if (action == ChildAddMore) {
        info.permission_add[0].id = 0;
        info.permission_add[0].button_type = 3;
    }
    CardWindow fixture(info);
    QVERIFY(fixture.Show());
    BrowserCapture browser;
    Buy(fixture, ENBuyAction(action));
    // A failed check inside Buy or the menu helper returns only from that function, so the failure
    // has to be looked up here before the results are read.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(fixture.card->findChildren<CCustomMenuEx *>().isEmpty());
    if (address.isEmpty()) {
        QVERIFY(browser.urls.isEmpty());
        return;
    }

    QCOMPARE(browser.urls.size(), 1);
    // Fully decoded so that it can be compared with the plain address and searched for the token
    // as readable text.
    const QString opened = browser.urls.at(0).toString(QUrl::FullyDecoded);
    // The benefit's address already has a query of its own, which is why the further parameters
    // are joined with an ampersand.
    QVERIFY2(opened.startsWith(address + "&pid="), qPrintable(opened));
    const int signalAt = opened.lastIndexOf("&uc_signal=");
    QVERIFY(signalAt > 0);
    // Takes everything after "&uc_signal=" up to the end, so this relies on that parameter being
    // the last one in the address.
    const QJsonObject map
        = QJsonDocument::fromJson(
              Decrypted(opened.mid(signalAt + QString("&uc_signal=").size())).toUtf8())
              .object();
    const QString token = CCacheMemberData::GetInstance()->m_stMemberInfo.token;
    // QJsonObject returns its keys sorted, so the comparison does not depend on the order in which
    // they were put in, and a further key would fail it.
    QCOMPARE(map.keys(), QStringList({"email", "token", "uc_data"}));
    QCOMPARE(map.value("email").toString(), kEmail);
    QCOMPARE(map.value("token").toString(), token);
    // The benefit is encrypted on its own inside the already encrypted map, so it takes a second
    // decryption.
    const QString benefitData = Decrypted(map.value("uc_data").toString());
    QCOMPARE(benefitData, data);
    // The token may travel in the encrypted map, but neither readably in the address nor a second
    // time in the benefit's data.
    QVERIFY(!opened.contains(token));
    QVERIFY(!benefitData.contains(token));
}

void TestBenefitCards::Buy(CardWindow &fixture, ENBuyAction action)
{
    auto *gray = fixture.Find<QWidget>("widget_gray");
    const QList<QWidget *> offers = fixture.FindAll<QWidget>("widget_white");
    // Head and child rows share names such as button_add, so only direct children of the given
    // widget are considered.
    auto direct = [](QWidget *under, const char *name) {
        return under->findChild<QPushButton *>(name, Qt::FindDirectChildrenOnly);
    };
    // Owns the polling timer and lasts until the end of this function, which is after the click
    // has returned.
    QObject context;
    switch (action) {
    case CardRenew:
        QTest::mouseClick(direct(fixture.card, "button_renew"), Qt::LeftButton);
        break;
    case CardAddMore:
        QTest::mouseClick(direct(fixture.card, "button_add"), Qt::LeftButton);
        break;
    case ChildRenew:
        QTest::mouseClick(direct(gray, "button_buy"), Qt::LeftButton);
        break;
    case ChildAddMore:
        QTest::mouseClick(direct(gray, "button_add"), Qt::LeftButton);
        break;
    case ItemMenuOption:
        // Set up before the click, because the click blocks while the menu is open. Index 1 is the
        // second price option, matching the address in the data row.
        WhenMenuOpens(&context, [](CCustomMenuEx *menu) { ClickMenuEntry(menu, 1); });
        QTest::mouseClick(fixture.FindAll<QPushButton>("button_add_more").at(0), Qt::LeftButton);
        break;
    case OfferBuy:
        QTest::mouseClick(offers.at(0)->findChild<QPushButton *>("button_buy_icon"),
                          Qt::LeftButton);
        break;
    case OfferChoiceBuy:
        // The radio button comes first, since the buy button acts on the option checked at that
        // moment. Without it the first price would be bought.
        QTest::mouseClick(offers.at(1)->findChildren<QRadioButton *>().at(2), Qt::LeftButton);
        QTest::mouseClick(offers.at(1)->findChild<QPushButton *>("button_buy_icon"),
                          Qt::LeftButton);
        break;
    }
}

void TestBenefitCards::cardsLookRight_data()
{
    CWindowHarness::AddLanguageRows();
}

void TestBenefitCards::cardsLookRight()
{
    QFETCH(QString, language);

    CardWindow full(FullCard(), language);
    QVERIFY(full.Show());
    // Only Arabic among the language rows is expected to set this, and the host style uses it to
    // pick the button's padding.
    QCOMPARE(full.Find<QPushButton>("button_add_more")->property("rtl"),
             QVariant(language == "Arabic"));
    CWindowHarness::Grab(&full.window, "card_full");

    STPermissionInfo expired = FullCard();
    // The same content as the first card, so the two pictures differ only through the benefit no
    // longer being available.
    expired.avalible_state = 0;
    expired.button_type = 4;
    CardWindow faded(expired, language);
    QVERIFY(faded.Show());
    CWindowHarness::Grab(&faded.window, "card_expired");

    // Has no expiry line and uses the name that gets translated, so the picture also shows the
    // title in each language.
    STPermissionInfo consumable = Active(12, "Activity Reward");
    consumable.is_consumable = 1;
    consumable.button_type = 3;
    consumable.permission_item = {CMemberSamples::Item(11, "Exports")};
    CardWindow plain(consumable, language);
    QVERIFY(plain.Show());
    CWindowHarness::Grab(&plain.window, "card_consumable");
}

// Supplies the program's entry point for the test class. As the class with Q_OBJECT is declared in
// a source file, its moc output has to be included after it.
KX_WINDOW_TEST_MAIN(TestBenefitCards)
#include "tst_benefitcards.moc"
