/*
 * Drives the member window with real clicks, keys and cursor moves against an account service
 * running locally, then checks what it shows, which requests it sends and which pages it opens.
 * One member is signed in before the first case; init puts that record back into the shared cache,
 * and cleanup ends the window, its requests and the scripted replies. A case usually scripts a
 * reply first, opens the window on a cached record through Open, and then waits for a signal or a
 * visible change. The facade cases go through CMemberManager instead, whose call blocks, so their
 * steps run from a timer inside its loop. A case that ends the sign-in has to sign in again,
 * because later cases start from m_member.
 */
#include "CWindowHarness.h"
#include "MemberWindowTools.h"
#include "SignInTestTools.h"

#include "CAccountSamples.h"
#include "CAccountService.h"
#include "CBaseLoginAndReg.h"
#include "CCacheMemberData.h"
#include "CCancelSubConfirm.h"
#include "CCustomMenu.h"
#include "CCustomMenuEx.h"
#include "CHostResolver.h"
#include "CLisenceWidget.h"
#include "CMemberHandler.h"
#include "CMemberKeys.h"
#include "CMemberManager.h"
#include "CMemberSamples.h"
#include "CParseMemberInfo.h"
#include "CPublicFunction.h"
#include "CQuickLoginDialog.h"
#include "CUIMemberInfo.h"
#include "CUIMessageBox.h"
#include "CUIPermissionItem.h"
#include "CUrlConfig.h"
#include "CUrlOpener.h"
#include "CWidgetSupport.h"
#include "LanguageManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

using namespace MemberWindowTools;
using namespace SignInTestTools;

namespace {

const QString kEmail = "mia@kxmember.test";
const QString kPassword = "secret-7";
// An upper limit, not a delay: a wait ends as soon as its answer is there, so a generous value
// costs time only in a failing case.
constexpr int kAnswerWaitMs = 20000;

// Enough of a host style sheet to see the arrows, the tab line and the message line.
const char *const kStyleSheet = "QPushButton#btn_licenses_left, QPushButton#btn_licenses_right"
                                " { background: #3EBAFA; border-radius: 18px; }"
                                "QLabel#label_line { background: #dddddd; }"
                                "QLabel#label_message { color: #d93025; background: #fff4f2; }"
                                "QLabel#label_vipBg { background: #f5e6c8; }";

// A host's offers page: counts its refills and names its class for the cases.
class CHostOffersPage : public CLisenceWidgetBase
{
public:
    explicit CHostOffersPage(QWidget *parent = nullptr)
        : CLisenceWidgetBase(parent)
        , m_bar(Qt::Horizontal, this)
    {
        // Differs from "widget_license_page", the name by which the cases find the window's own
        // offers page, so a look-up of that name tells the two pages apart.
        setObjectName("host_page");
    }
    // Counts fills and ignores the record: the host-page case expects 1 after opening and 2 after
    // one further UpdateData of the window.
    void UpdateData(const STMemberInfo &) override { ++updates; }
    // The bar is a member of the page, so the pointer is good for as long as the page lives and
    // the caller must not delete it.
    QScrollBar *GetScrollBar() override { return &m_bar; }
    int updates = 0;

private:
    QScrollBar m_bar;
};

// Builds distinct offers by index: Offers(3) gives 500/"o0", 501/"o1" and 502/"o2". A count of 0
// gives an empty list, which stands for a record without offers.
QVector<STLicenseInfo> Offers(int count)
{
    QVector<STLicenseInfo> offers;
    for (int i = 0; i < count; ++i)
        offers << CMemberSamples::Offer(500 + i, QString("o%1").arg(i));
    return offers;
}

// One benefit for each entry, the entry becoming its state: Benefits({1, 0, 1}) gives 100/"b0",
// 101/"b1" and 102/"b2" with the states 1, 0 and 1. Other fields keep the sample's values, so a
// case changes just what it is about.
QVector<STPermissionInfo> Benefits(const QVector<int> &states)
{
    QVector<STPermissionInfo> benefits;
    for (int i = 0; i < states.size(); ++i) {
        STPermissionInfo benefit = CMemberSamples::Benefit(100 + i, QString("b%1").arg(i));
        benefit.avalible_state = states.at(i);
        benefits << benefit;
    }
    return benefits;
}

// The account site's reading of the protected "signal" parameter of a page address.
QJsonObject SignalOf(const QUrl &page)
{
    // Full decoding turns percent escapes back into the characters they stand for; Decrypt has to
    // get the text as it was before it went into the address.
    const QString signal = QUrlQuery(page).queryItemValue("signal", QUrl::FullyDecoded);
    const QByteArray key = CMemberKeys::Value(ENMemberKey::CipherKey).value_or(QByteArray());
    // Text that is no JSON object ends as an empty object, so looking up "token" in it gives an
    // empty string rather than an error.
    return QJsonDocument::fromJson(
               CPublicFunction::Decrypt(signal, QString::fromUtf8(key)).toUtf8())
        .object();
}

// Finds the window the facade made, which no case holds a pointer to. Hidden windows are passed
// over, so one that was closed but not yet deleted does not count as open; null means that none is
// showing.
CUIMemberInfo *OpenMemberWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<CUIMemberInfo *>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

} // namespace

// Qt Test runs the private slots in the order declared here, with init before and cleanup after
// each case and each data row. The service, the account and the signed-in record live across
// cases; the window, the opened pages and the scripted replies belong to one case.
class TestMemberWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanup();

    void layoutFollowsBenefitsAndOffers_data();
    void layoutFollowsBenefitsAndOffers();
    void upgradeSwitchesToOffersOnlyWithOffers();
    void rebuildsLeakNothing();
    void offersAnswerWhileAPriceMenuIsOpen();
    void memberOpeningRefreshesAndAnnouncesCoupons();
    void couponNoticeOnlyForACount_data();
    void couponNoticeOnlyForACount();
    void visitorOpeningAsksForOffersOnlyWithoutThem();
    void refreshByClickRebuildsThenDropsTheOverlay();
    void refreshFailures_data();
    void refreshFailures();
    void pages_data();
    void pages();
    void myAccountOpensOnlyOverHttps_data();
    void myAccountOpensOnlyOverHttps();
    void arrowsOnlyForFiveOffersUnderTheCursor();
    void hostPageNeverGetsArrows();
    void visitorPurchaseOffersOneQuickSignIn();
    void backgroundOnlyWhenTheBenefitsFit();
    void cancelEntry_data();
    void cancelEntry();
    void hubSignInPrefillsTheAccount();
    void visitorLinksOpenTheirPage();
    void signOut_data();
    void signOut();
    void closingTheWindowStopsNoRequest();

    void facadeShowsOneWindowAndOnlyWithUi();
    void facadeFactory_data();
    void facadeFactory();
    void facadeSurvivesTheParentDyingInTheLoop();
    void facadeFetchesOffersAfterSignOutInTheWindow();

private:
    CLocalAccountService &Service() { return m_service->Service(); }
    STMemberInfo Visitor(const QVector<STPermissionInfo> &benefits,
                         const QVector<STLicenseInfo> &offers) const;
    // Builds and shows the window on the cached record.
    CUIMemberInfo *Open(const STMemberInfo &record, QWidget *page = nullptr);
    // With a null name Qt matches by type alone, which is how the cases reach the window's stack:
    // Find<QStackedWidget>(QString()). A name that matches nothing gives null.
    template<typename T> T *Find(const QString &name) const
    {
        return m_window->findChild<T *>(name);
    }
    void Click(const QString &name) { QTest::mouseClick(Find<QWidget>(name), Qt::LeftButton); }
    // The account menu opened on the head photo, as a person does, and its entry clicked.
    static void ClickAccountMenu(CUIMemberInfo *window, int row);
    // The row is reached as the parent of one of its buttons, so moving btn_permissions into
    // another container would change what the layout case checks.
    QWidget *TabRow() const { return Find<QWidget>("btn_permissions")->parentWidget(); }
    // Runs the facade's window; the action runs inside its loop on the open window.
    void RunFacadeWindow(QWidget *parent, const std::function<void(CUIMemberInfo *)> &action);
    // After a sign-out: the member signs in again, for the cases after it.
    void SignInAgain();
    void SignIn();

    std::unique_ptr<CAccountService> m_service;
    STSampleAccount m_account;
    // The record as the last sign-in left it, token included. SignIn replaces it after a sign-out,
    // so the next init does not put a record with an ended token into the cache.
    STMemberInfo m_member;
    // Becomes null when the window is deleted, whoever deletes it. Cases can therefore delete the
    // window themselves, and the delete in cleanup then does nothing.
    QPointer<CUIMemberInfo> m_window;
    QList<QUrl> m_opened;
    bool m_bReachable = true;
};

void TestMemberWindow::initTestCase_data()
{
    // Rows added here are global data: Qt Test runs every case once for each of them, on top of
    // the case's own rows.
    CWindowHarness::AddLanguageRows();
}

void TestMemberWindow::initTestCase()
{
    m_service = CAccountService::StartInBundle();
    // A failed check in initTestCase keeps all cases from running, so none of them has to test for
    // a missing service.
    QVERIFY(m_service);
    // The window's pages are the service's own, as in the demo, so a click's page can be fetched.
    QVERIFY(m_service->UseInBundle(m_service->OwnPages()));
    SetProductIdentity("PC-7", "KXBrand");
    Cache().m_strGuestUuid = "guest-7";
    // The visitor case looks for this text in the guest label.
    Cache().m_strGuestID = "G-7";
    CCacheMemberData::s_isOverseas = true;
    STSampleAccount account
        = CAccountSamples::Member(kEmail, CPublicFunction::encryptMd5(kPassword));
    // The coupon case expects this number in the notice, so the two have to change together.
    account.couponCount = 3;
    account.accountUrl = m_service->OwnPages().accountCentre;
    m_account = m_service->Store().AddAccount(account);
    // Pages are recorded instead of opened, and true reports success to the caller. The lambda
    // works on the member itself, so the clear in init gives each case an empty list.
    CUrlOpener::SetBrowser([this](const QUrl &url) {
        m_opened << url;
        return true;
    });
    // Reads the flag at the time of the call, so a case can cut the network after the window is
    // open and have just the click meet the change.
    CHostResolver::SetResolver([this](const QString &) { return m_bReachable; });
    CWindowHarness::SetTestStyleSheet(kStyleSheet);

    // As in a host: the facade's queued handling fills the member cache; its own prompts stay off.
    CMemberManager *facade = CMemberManager::GetInstance();
    facade->EnableUI(false);
    // Member files left by an earlier run would otherwise still be there when the sign-in below
    // starts.
    CParseMemberInfo::RemoveMemberData();
    SignIn();
}

void TestMemberWindow::init()
{
    // Puts the row's language back after a case that chose its own, as the coupon notice does with
    // "Plain".
    CWindowHarness::SetRowLanguage();
    m_opened.clear();
    m_bReachable = true;
    // Undoes whatever the case before cached, a visitor's empty record for example. The state goes
    // with the record: 1 beside a member's, while Open sets 0 for one without a token.
    Cache().m_stMemberInfo = m_member;
    Cache().m_nMemberState = 1;
    // Request counts start at zero here, so checks such as RequestsTo("/info") == 1 cover the
    // current case alone.
    Service().ClearRequests();
}

void TestMemberWindow::cleanup()
{
    // The window goes first, so that it no longer sees the results of the requests stopped on the
    // next line.
    delete m_window;
    // Ends requests whose reply was withheld or delayed; left running, they could deliver a result
    // into the next case.
    emit Handler().SignalStopRequest();
    CMemberManager::GetInstance()->EnableUI(false);
    // The factory set by facadeFactory refers to a local variable of that case, which is gone by
    // now, so it must not be called again.
    CMemberManager::GetInstance()->SetCreateLicenseWidgetCallBack({});
    // Runs the event loop so that queued results of the stopped requests are handled now, before
    // the next init fills the cache.
    QTest::qWait(50);
    Service().ClearReplies();
}

STMemberInfo TestMemberWindow::Visitor(const QVector<STPermissionInfo> &benefits,
                                       const QVector<STLicenseInfo> &offers) const
{
    STMemberInfo visitor;
    visitor.permission = benefits;
    visitor.license = offers;
    return visitor;
}

// The record has to be in the cache before the constructor runs, because the window shows what is
// cached. The window gets no parent, so the case or cleanup deletes it; a page passed in is
// deleted along with the window. Null means it did not appear in time, which callers check with
// QVERIFY.
CUIMemberInfo *TestMemberWindow::Open(const STMemberInfo &record, QWidget *page)
{
    Cache().m_stMemberInfo = record;
    // A record without a token is a visitor's. One with a token leaves the state alone: it is 1
    // from init, unless an earlier Open in the same case has set it to 0.
    if (record.token.isEmpty())
        Cache().m_nMemberState = 0;
    m_window = new CUIMemberInfo(nullptr, page);
    return CWindowHarness::ShowAndWait(m_window) ? m_window.data() : nullptr;
}

void TestMemberWindow::layoutFollowsBenefitsAndOffers_data()
{
    QTest::addColumn<int>("benefits");
    QTest::addColumn<int>("offers");
    QTest::addColumn<bool>("hostPage");
    QTest::addColumn<bool>("tabRow");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("heading");

    // In these rows the benefits decide the layout: with some, the tab row shows and page 0 is
    // current; without, the row is hidden and page 1 is current. The heading shows where there are
    // no benefits and the offers page is the window's own.
    QTest::newRow("benefits and offers") << 2 << 3 << false << true << 0 << false;
    QTest::newRow("benefits only") << 2 << 0 << false << true << 0 << false;
    QTest::newRow("offers only, own page") << 0 << 3 << false << false << 1 << true;
    QTest::newRow("offers only, host page") << 0 << 3 << true << false << 1 << false;
    // With nothing to show the window still opens on its own offers page, heading included.
    QTest::newRow("neither") << 0 << 0 << false << false << 1 << true;
}

void TestMemberWindow::layoutFollowsBenefitsAndOffers()
{
    QFETCH(int, benefits);
    QFETCH(int, offers);
    QFETCH(bool, hostPage);
    QFETCH(bool, tabRow);
    QFETCH(int, page);
    QFETCH(bool, heading);
    // Withheld, so the cached record is what the window shows.
    Service().SetReply("/sku-list", STScriptedReply::Withheld());
    // QVector<int>(benefits, 1) repeats the state: 2 benefits give {1, 1}, and 0 gives an empty
    // list.
    QVERIFY(Open(Visitor(Benefits(QVector<int>(benefits, 1)), Offers(offers)),
                 hostPage ? new CHostOffersPage : nullptr));
    QCOMPARE(TabRow()->isVisible(), tabRow);
    QCOMPARE(Find<QWidget>("btn_permissions")->isVisible(), tabRow);
    // The offers tab needs offers as well as the row: "benefits only" shows the row with
    // btn_permissions and without btn_licenses.
    QCOMPARE(Find<QWidget>("btn_licenses")->isVisible(), tabRow && offers > 0);
    QCOMPARE(Find<QStackedWidget>(QString())->currentIndex(), page);
    QCOMPARE(Find<QLabel>("label_license_title")->isVisible(), heading);
    QCOMPARE(Find<QWidget>("widget_license_page") != nullptr, !hostPage);
    QCOMPARE(m_window->width(), 1000);
    QCOMPARE(Find<QStackedWidget>(QString())->height(), 440);
    CWindowHarness::Grab(m_window, QString("layout %1").arg(QTest::currentDataTag()));
}

void TestMemberWindow::upgradeSwitchesToOffersOnlyWithOffers()
{
    // A failed refresh takes the overlay off the cards at once and keeps the record.
    Service().SetReply("/info", STScriptedReply::Json(500, "server"));
    STMemberInfo member = m_member;
    member.permission = Benefits({1});
    // The case relies on this type giving the card a visible upgrade button, which is checked
    // below before the click.
    member.permission[0].button_type = 5;
    // The same click in both passes: without offers the stack stays on page 0, with two it goes to
    // page 1.
    for (int offers : {0, 2}) {
        member.license = Offers(offers);
        QVERIFY(Open(member));
        QTRY_VERIFY_WITH_TIMEOUT(!OverlayUp(m_window), kAnswerWaitMs);
        auto *stack = Find<QStackedWidget>(QString());
        QCOMPARE(stack->currentIndex(), 0);
        CUIPermissionItem *card = CardsInOrder(m_window).first();
        auto *upgrade = card->findChild<QPushButton *>("button_upgrate");
        QVERIFY(upgrade->isVisible());
        // The count proves that the click reached the card, so an unchanged page in the pass
        // without offers cannot come from a lost click.
        QSignalSpy clicked(card, &CUIPermissionItem::SignalUpgradeBtnClicked);
        QTest::mouseClick(upgrade, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(stack->currentIndex(), offers > 0 ? 1 : 0);
        // The next Open overwrites m_window, so this window has to be deleted before the pointer
        // to it is lost.
        delete m_window;
    }
}

// Compares object counts rather than memory: one rebuild sets the baseline, three more must end
// with the same number of descendants. The offers answer is withheld because its own rebuild could
// fall between the two counts.
void TestMemberWindow::rebuildsLeakNothing()
{
    Service().SetReply("/sku-list", STScriptedReply::Withheld());
    QVERIFY(Open(Visitor(Benefits({1, 0, 1}), Offers(5))));
    m_window->UpdateData();
    // Objects released with deleteLater stay children of the window until this event is delivered.
    // Without the flush, the count would include cards already given up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int once = m_window->findChildren<QObject *>().size();
    for (int i = 0; i < 3; ++i)
        m_window->UpdateData();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(m_window->findChildren<QObject *>().size(), once);
}

// Checks that a rebuild can delete a card whose price menu is still running its own loop. Counted
// from the request: the menu is looked at after 200 ms, the answer comes after 500, the rebuild
// follows at about 800, and the menu has to be gone without help before 5000.
void TestMemberWindow::offersAnswerWhileAPriceMenuIsOpen()
{
    // With an offer cached, a visitor's opening asks for none itself, so the single offers answer
    // counted below belongs to the refresh started here.
    QVERIFY(Open(Visitor(Benefits({1}), Offers(1))));
    const QPointer<CUIPermissionItem> card = CardsInOrder(m_window).first();
    auto *addMore = card->findChild<QPushButton *>("button_add_more");
    QVERIFY(addMore && addMore->isVisible());
    // The answer comes while the menu runs; the rebuild 300 ms after it deletes the card.
    Service().SetReply(
        "/sku-list",
        STScriptedReply::Json(200, "success", CAccountSamples::Catalog().offers).Delayed(500));
    QSignalSpy offers(&Handler(), &CMemberHandler::SignalSkuResult);
    Handler().RefreshLicenseInfo();
    // Context object of both timers. It dies when the case returns, early returns included, which
    // cancels a pending shot before it could touch the locals captured by reference.
    QObject timers;
    QPointer<QWidget> menu;
    bool priceMenuRan = false;
    bool closedByHand = false;
    // Late enough for the menu to be open, and early enough to come before the answer at 500 ms.
    QTimer::singleShot(200, &timers, [&] {
        menu = QApplication::activePopupWidget();
        priceMenuRan = qobject_cast<CCustomMenuEx *>(menu.data()) != nullptr;
        if (priceMenuRan)
            CWindowHarness::Grab(menu, "price menu open");
    });
    // Only when the rebuild left the menu running: the click would not return otherwise.
    QTimer::singleShot(5000, &timers, [&closedByHand] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            closedByHand = true;
            popup->close();
        }
    });
    // Returns once the menu has closed, because the menu runs inside the click. Everything that
    // has to happen meanwhile is therefore scheduled above this line.
    QTest::mouseClick(addMore, Qt::LeftButton);
    QVERIFY(priceMenuRan);
    QVERIFY(!closedByHand);
    QCOMPARE(offers.count(), 1);
    QVERIFY(!card);
    QVERIFY(!menu);
    QVERIFY(!QApplication::activePopupWidget());
    // A menu closed by the rebuild must not count as a choice, so no purchase page was opened.
    QVERIFY(m_opened.isEmpty());
    QVERIFY(m_window->isVisible());
}

void TestMemberWindow::memberOpeningRefreshesAndAnnouncesCoupons()
{
    QSignalSpy coupons(&Handler(), &CMemberHandler::SignalGetCouponCountResult);
    QVERIFY(Open(m_member));
    QVERIFY(coupons.wait(kAnswerWaitMs));
    QStringList paths;
    for (const STRecordedRequest &request : Service().Requests())
        paths << request.path;
    // Photo requests are taken out because the case does not fix their place or number. What
    // remains is compared in full, so a repeated or swapped request fails.
    paths.removeAll("/head-photo");
    paths.removeAll(CAccountSamples::PhotoPath());
    QCOMPARE(paths, QStringList({"/info", "/permissions", "/sku-list", "/my-coupon-count"}));
    for (const STRecordedRequest &request : Service().Requests()) {
        if (request.path == "/my-coupon-count")
            QCOMPARE(request.query.queryItemValue("status"), QString("1"));
    }
    auto *notice = Find<QWidget>("button_coupon");
    QTRY_VERIFY(notice->isVisible());
    // The table's row carries the count; the key itself has none.
    QString text;
    // The text is joined from all labels of the notice, so the check does not depend on how the
    // notice divides it.
    for (QLabel *label : notice->findChildren<QLabel *>())
        text += label->text();
    QCOMPARE(text, Tr("You have received N coupon(s).").arg(3));
    // The comparison above would also pass if window and table both gave the bare key, so the
    // number is looked for separately.
    QVERIFY(text.contains("3"));
    // Grabbed once the other answers arrived too, as a person sees the window then.
    QTRY_VERIFY_WITH_TIMEOUT(!OverlayUp(m_window), kAnswerWaitMs);
    CWindowHarness::Grab(m_window, "coupon notice");
}

void TestMemberWindow::couponNoticeOnlyForACount_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("notice");
    // A table without the row shows the key as it stands.
    QTest::newRow("no row in the table") << "Plain" << 0 << "You have received N coupon(s).";
    // An empty language keeps the one init has set, and an empty notice means that none may
    // appear. In the row above, code 0 leaves the service's own answer in place.
    QTest::newRow("failure") << QString() << 500 << QString();
}

void TestMemberWindow::couponNoticeOnlyForACount()
{
    QFETCH(QString, language);
    QFETCH(int, code);
    QFETCH(QString, notice);
    if (!language.isEmpty())
        CWindowHarness::SetLanguage(language);
    if (code != 0)
        Service().SetReply("/my-coupon-count", STScriptedReply::Json(code, "failed"));
    QSignalSpy coupons(&Handler(), &CMemberHandler::SignalGetCouponCountResult);
    QVERIFY(Open(m_member));
    QVERIFY(coupons.wait(kAnswerWaitMs));
    auto *button = Find<QWidget>("button_coupon");
    if (notice.isEmpty()) {
        // Past the notice's 300 ms delay, nothing was shown.
        QTest::qWait(500);
        QVERIFY(!button->isVisible());
        return;
    }
    QTRY_VERIFY(button->isVisible());
    QString text;
    for (QLabel *label : button->findChildren<QLabel *>())
        text += label->text();
    QCOMPARE(text, notice);
}

void TestMemberWindow::visitorOpeningAsksForOffersOnlyWithoutThem()
{
    // A real visitor: without the member's files the offers answer keeps the visitor's record.
    CParseMemberInfo::RemoveMemberData();
    QSignalSpy offers(&Handler(), &CMemberHandler::SignalSkuResult);
    QVERIFY(Open(Visitor({}, {})));
    QVERIFY(offers.wait(kAnswerWaitMs));
    // The overlay goes 1800 ms after the rebuild: once it is down, the rebuilt view is shown.
    QTRY_VERIFY_WITH_TIMEOUT(!OverlayUp(m_window), kAnswerWaitMs);
    // Opening with an empty record asks for the offers once; the rebuild that follows the answer
    // must not ask again.
    QCOMPARE(Service().RequestsTo("/sku-list"), 1);
    QVERIFY(Find<QLabel>("label_guest")->isVisible());
    QVERIFY(Find<QLabel>("label_guest")->text().contains("G-7"));
    CWindowHarness::Grab(m_window, "visitor view");
    delete m_window;

    // Second half: two offers are cached, so no request of any kind may go out within 300 ms.
    Service().ClearRequests();
    QVERIFY(Open(Visitor({}, Offers(2))));
    QTest::qWait(300);
    QCOMPARE(Service().RequestCount(), 0);
    // The member's files were removed at the start of the case, so later cases need a fresh
    // sign-in. Its wait for state 0 passes at once, since Open has set that for the visitor.
    SignInAgain();
}

void TestMemberWindow::refreshByClickRebuildsThenDropsTheOverlay()
{
    QSignalSpy coupons(&Handler(), &CMemberHandler::SignalGetCouponCountResult);
    QVERIFY(Open(m_member));
    QVERIFY(coupons.wait(kAnswerWaitMs));
    // The refresh made by the opening has its own overlay. It has to be down first, or the checks
    // after the click could see that one instead.
    QTRY_VERIFY_WITH_TIMEOUT(!Find<QWidget>("label_refresh")->isVisible(), 3000);
    Service().ClearRequests();
    // Kept as addresses to compare, never to use: the rebuild deletes these cards, and the list
    // then holds dangling pointers.
    const QList<CUIPermissionItem *> before = CardsInOrder(m_window);

    QSignalSpy offers(&Handler(), &CMemberHandler::SignalSkuResult);
    Click("button_refresh");
    QVERIFY(!Find<QWidget>("button_refresh")->isVisible());
    QVERIFY(Find<QWidget>("label_refresh")->isVisible());
    CWindowHarness::Grab(m_window, "overlay");
    QVERIFY(offers.wait(kAnswerWaitMs));
    QTRY_VERIFY(Find<QWidget>("button_refresh")->isVisible());
    // Rebuilt 300 ms after the offers answer: the old cards are gone.
    QCOMPARE(CardsInOrder(m_window), before);
    QTRY_VERIFY_WITH_TIMEOUT(CardsInOrder(m_window) != before, 1000);
    QCOMPARE(Service().RequestsTo("/info"), 1);
}

void TestMemberWindow::refreshFailures_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QString>("message");

    // An empty message stands for a window that closes. The two 500 rows get the same answer from
    // the service and differ in whether the host resolves, which alone picks the text.
    QTest::newRow("402 closes") << 402 << true << QString();
    QTest::newRow("405 closes") << 405 << true << QString();
    QTest::newRow("407 too frequent")
        << 407 << true << "The request is too frequent. Please try again later.";
    QTest::newRow("500, network up")
        << 500 << true << "Unable to connect to server, please check your connection.";
    QTest::newRow("500, network down")
        << 500 << false << "Network error, please check your connection.";
}

void TestMemberWindow::refreshFailures()
{
    QFETCH(int, code);
    QFETCH(bool, reachable);
    QFETCH(QString, message);
    m_bReachable = reachable;
    QSignalSpy results(&Handler(), &CMemberHandler::SignalMemberInfoResult);
    Service().SetReply("/info", STScriptedReply::Json(code, "refused"));
    // Started before the check, so its time is never shorter than the check's own.
    QElapsedTimer clock;
    clock.start();
    QVERIFY(Open(m_member));
    QVERIFY(results.wait(kAnswerWaitMs));
    if (message.isEmpty()) {
        QTRY_VERIFY(!m_window->isVisible());
        // The window ends by accepting, not by rejecting, although the refresh was refused.
        QCOMPARE(m_window->result(), int(QDialog::Accepted));
        // The facade signs the member out on these codes; its result lands before the next case.
        SignInAgain();
        return;
    }
    auto *line = Find<QLabel>("label_message");
    QVERIFY(Find<QWidget>("button_refresh")->isVisible());
    if (code != 407) {
        // The network line comes 800 ms after the check; timers only fire late.
        QTest::qWait(qMax<qint64>(0, 500 - clock.elapsed()));
        // On a slow run the line may rightly be there already, so it is checked only below 800 ms.
        // The clock started before the window's own check, so while it shows less than 800, the
        // window's delay cannot have passed.
        if (clock.elapsed() < 800)
            QVERIFY(!line->isVisible());
    }
    QTRY_VERIFY(line->isVisible());
    QCOMPARE(line->text(), Tr(message));
    CWindowHarness::Grab(m_window, QString("message %1").arg(QTest::currentDataTag()));
    if (code != 407)
        return;
    // The next offers answer clears the line 300 ms after it arrives.
    Service().ClearReplies();
    QSignalSpy offers(&Handler(), &CMemberHandler::SignalSkuResult);
    Handler().RefreshLicenseInfo();
    QVERIFY(offers.wait(kAnswerWaitMs));
    // Still there as the answer arrives: the line goes with the delayed rebuild, not with the
    // signal.
    QVERIFY(line->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!line->isVisible(), 1000);
    QVERIFY(line->text().isEmpty());
}

void TestMemberWindow::pages_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("closes");

    // Type -1 means that no page may open, and "closes" says whether the window goes away after
    // the click. The last row's "My Account" is an entry of the account menu, not an object name,
    // and takes its own path in the case.
    QTest::newRow("member button") << "button_member" << true << int(PageAccountCenter) << true;
    QTest::newRow("member button offline") << "button_member" << false << -1 << false;
    QTest::newRow("more products") << "chk_more" << true << int(PageAccountCenter) << true;
    QTest::newRow("more products offline") << "chk_more" << false << -1 << false;
    QTest::newRow("coupon notice") << "button_coupon" << true << int(PageCoupons) << false;
    QTest::newRow("guide") << "guide_btn" << true << int(PageUserGuide) << false;
    QTest::newRow("my account") << "My Account" << true << int(PageAccountInformation) << false;
}

void TestMemberWindow::pages()
{
    QFETCH(QString, button);
    QFETCH(bool, reachable);
    QFETCH(int, type);
    QFETCH(bool, closes);
    if (button == "button_coupon") {
        // The notice shows once the opening's refresh has counted the coupons.
        QVERIFY(Open(m_member));
        QTRY_VERIFY_WITH_TIMEOUT(Find<QWidget>(button)->isVisible(), kAnswerWaitMs);
        // The click lands on a label inside the notice, where a person would hit it, so it also
        // has to work from the child and not just from the notice's bare area.
        QTest::mouseClick(Find<QWidget>(button)->findChild<QLabel *>(), Qt::LeftButton);
    } else {
        // "More products" sits on the tab row, which the overlay of a member's opening covers.
        Service().SetReply("/info", STScriptedReply::Withheld());
        QVERIFY(Open(button == "chk_more" ? Visitor(Benefits({1}), Offers(1)) : m_member));
        // Set after the window is open, so that the click, not the opening, meets the missing
        // network.
        m_bReachable = reachable;
        if (button == "My Account")
            ClickAccountMenu(m_window, 0);
        else
            Click(button);
    }
    if (type < 0) {
        QVERIFY(m_opened.isEmpty());
        // The message may come with a delay, so it is waited for; that no page was opened is
        // checked straight after the click.
        QTRY_COMPARE_WITH_TIMEOUT(Find<QLabel>("label_message")->text(),
                                  Tr("Network error, please check your connection."), 2000);
        QVERIFY(m_window->isVisible());
        return;
    }
    QCOMPARE(m_opened.size(), 1);
    const QUrl page = m_opened.first();
    // The address is built a second time here and has to come out the same, so nothing in it may
    // vary between two calls for one record.
    QCOMPARE(page, QUrl(Handler().GetUrl(static_cast<ENUrlType>(type))));
    QCOMPARE(CAccountService::PageTitle(page), QString("Account centre"));
    QCOMPARE(m_window->isVisible(), !closes);
    // The record's token (a visitor's is empty) travels only inside "signal", where the site
    // reads it; the guide's address carries none.
    const QString token = Handler().GetMemberInfo()->token;
    // Any text contains the empty string, so without this test a visitor's page would fail the
    // next check.
    if (!token.isEmpty())
        QVERIFY(!page.toString(QUrl::FullyDecoded).contains(token));
    QCOMPARE(QUrlQuery(page).hasQueryItem("signal"), type != PageUserGuide);
    if (type != PageUserGuide)
        QCOMPARE(SignalOf(page).value("token").toString(), token);
}

void TestMemberWindow::myAccountOpensOnlyOverHttps_data()
{
    QTest::addColumn<QString>("accountCentre");
    QTest::addColumn<QString>("accountUrl");
    QTest::addColumn<bool>("opened");
    const QString site = "https://acc.kxmember.test/acc/";
    // Across the rows, one https address among the two is enough, whichever it is. An address
    // without a scheme does not count as https.
    QTest::newRow("both over http") << "http://acc.kxmember.test/acc/"
                                    << "http://svc.kxmember.test/acc/" << false;
    QTest::newRow("no scheme") << "acc.kxmember.test/acc/" << QString() << false;
    QTest::newRow("the service's address over https")
        << "http://acc.kxmember.test/acc/" << site << true;
    QTest::newRow("the account centre over https")
        << site << "http://svc.kxmember.test/acc/" << true;
}

// The page carries the member's token in "signal": it opens only at an https address.
void TestMemberWindow::myAccountOpensOnlyOverHttps()
{
    QFETCH(QString, accountCentre);
    QFETCH(QString, accountUrl);
    QFETCH(bool, opened);
    // The address map is global and outlives the case, so its value is kept here and put back
    // below.
    const QString configured = g_mapUrl.value(AccountCenter);
    g_mapUrl[AccountCenter] = accountCentre;
    STMemberInfo member = m_member;
    member.url = accountUrl;
    Service().SetReply("/info", STScriptedReply::Withheld());
    // The result is stored instead of checked on the spot: a failing QVERIFY would return before
    // the map is restored and leave the changed address to later cases.
    const bool isOpen = Open(member) != nullptr;
    if (isOpen)
        ClickAccountMenu(m_window, 0);
    g_mapUrl[AccountCenter] = configured;
    QVERIFY(isOpen);
    QCOMPARE(m_opened.size(), opened ? 1 : 0);
    if (opened)
        QVERIFY2(m_opened.first().scheme() == "https", qPrintable(m_opened.first().toString()));
}

void TestMemberWindow::arrowsOnlyForFiveOffersUnderTheCursor()
{
    Service().SetReply("/sku-list", STScriptedReply::Withheld());
    // Four is the largest count without arrows and five the smallest with them, so the pair tests
    // both sides of the limit.
    for (int count : {4, 5}) {
        QVERIFY(Open(Visitor({}, Offers(count))));
        auto *page = Find<CLisenceWidget>("widget_license_page");
        auto *left = Find<QPushButton>("btn_licenses_left");
        auto *right = Find<QPushButton>("btn_licenses_right");
        QCOMPARE(left->property("rtl").toBool(), LanguageManager::GetInstance()->IsRTL());
        // From outside the page onto it, the cursor where the pointer is.
        QCursor::setPos(m_window->mapToGlobal(QPoint(5, 5)));
        QTest::mouseMove(m_window, QPoint(5, 5));
        QCursor::setPos(page->mapToGlobal(page->rect().center()));
        QTest::mouseMove(page, page->rect().center());
        if (count == 4) {
            QTest::qWait(50);
            QVERIFY(!left->isVisible());
            QVERIFY(!right->isVisible());
            delete m_window;
            continue;
        }
        QTRY_VERIFY(right->isVisible());
        QVERIFY(!left->isVisible());
        const QRect zone(page->mapTo(m_window, QPoint()), page->size());
        const bool rtl = LanguageManager::GetInstance()->IsRTL();
        // QRect::right() is left + width - 1. For a zone starting at 20 and 960 wide it is 979, so
        // the right arrow sits at 935 and the left one at 8; in a right-to-left language they sit
        // at 28 and 955.
        QCOMPARE(right->y(), zone.top() + 188);
        QCOMPARE(right->x(), rtl ? zone.left() + 8 : zone.right() - 9 - 35);
        QCOMPARE(left->x(), rtl ? zone.right() - 24 : zone.left() - 12);
        CWindowHarness::Grab(m_window, "offers own strip with arrow");
        QScrollBar *bar = page->GetScrollBar();
        // The limit of five clicks ends the loop even if the bar does not move; the comparison
        // below then fails instead of the case hanging. The cursor is put on the arrow each time
        // because visibility follows the cursor.
        for (int i = 0; i < 5 && bar->value() < bar->maximum(); ++i) {
            QCursor::setPos(right->mapToGlobal(right->rect().center()));
            QTest::mouseClick(right, Qt::LeftButton);
        }
        QCOMPARE(bar->value(), bar->maximum());
        // At the end of the strip the arrows have changed roles: at the start just the right one
        // showed, here just the left one does.
        QVERIFY(left->isVisible());
        QVERIFY(!right->isVisible());
        // Out of every zone: both hidden.
        QCursor::setPos(m_window->mapToGlobal(QPoint(5, 5)));
        QTest::mouseMove(m_window, QPoint(5, 5));
        QTRY_VERIFY(!left->isVisible());
    }
}

void TestMemberWindow::hostPageNeverGetsArrows()
{
    Service().SetReply("/sku-list", STScriptedReply::Withheld());
    auto *host = new CHostOffersPage;
    // Six offers would be enough for arrows on the window's own page, so their absence here comes
    // from the page being a host's.
    QVERIFY(Open(Visitor({}, Offers(6)), host));
    QCursor::setPos(host->mapToGlobal(host->rect().center()));
    QTest::mouseMove(host, host->rect().center());
    QTest::qWait(50);
    QVERIFY(!Find<QWidget>("btn_licenses_left")->isVisible());
    QVERIFY(!Find<QWidget>("btn_licenses_right")->isVisible());
    QCOMPARE(host->updates, 1);
    m_window->UpdateData();
    QCOMPARE(host->updates, 2);
    CWindowHarness::Grab(m_window, "offers host page");
    // Goes null when the page is destroyed, which shows that the window owns the page it was
    // given.
    const QPointer<CHostOffersPage> guard(host);
    delete m_window;
    QVERIFY(!guard);
}

void TestMemberWindow::visitorPurchaseOffersOneQuickSignIn()
{
    Service().SetReply("/sku-list", STScriptedReply::Withheld());
    QVERIFY(Open(Visitor({}, Offers(2))));
    const QList<QPushButton *> buy
        = Find<QWidget>("widget_license_page")->findChildren<QPushButton *>("btn_buy");
    QVERIFY(!buy.isEmpty());
    QTest::mouseClick(buy.first(), Qt::LeftButton);
    // The second click comes while the dialog is still pending and must not lead to a second one.
    // The dialog is absent after 1500 ms and has to appear within the next 2000; another 800 ms
    // leave time for a duplicate to show up.
    QTest::mouseClick(buy.first(), Qt::LeftButton);
    QTest::qWait(1500);
    QVERIFY(!m_window->findChild<CQuickLoginDialog *>());
    QTRY_VERIFY_WITH_TIMEOUT(m_window->findChild<CQuickLoginDialog *>(), 2000);
    QTest::qWait(800);
    QCOMPARE(m_window->findChildren<CQuickLoginDialog *>().size(), 1);
    // Nothing was bought on this computer: Login Here opens the sign-in page.
    auto *quick = m_window->findChild<CQuickLoginDialog *>();
    QTest::mouseClick(quick->findChild<QPushButton *>("button_quicklogin"), Qt::LeftButton);
    auto *loginHere = quick->findChild<QPushButton *>("button_loginhere");
    QTRY_VERIFY_WITH_TIMEOUT(loginHere->isVisible(), kAnswerWaitMs);
    QTest::mouseClick(loginHere, Qt::LeftButton);
    CBaseLoginAndReg *dialog = nullptr;
    QTRY_VERIFY((dialog = m_window->findChild<CBaseLoginAndReg *>()) && dialog->isVisible());
    // Page 0 is the sign-in page, the same index visitorLinksOpenTheirPage expects for its "login"
    // link.
    QCOMPARE(dialog->findChild<QStackedWidget *>()->currentIndex(), 0);
    delete m_window;

    // A signed-in member gets none.
    Service().SetReply("/info", STScriptedReply::Withheld());
    STMemberInfo member = m_member;
    member.license = Offers(2);
    QVERIFY(Open(member));
    m_window->UpdateData();
    QTest::mouseClick(
        Find<QWidget>("widget_license_page")->findChildren<QPushButton *>("btn_buy").first(),
        Qt::LeftButton);
    QTest::qWait(2300);
    QVERIFY(!m_window->findChild<CQuickLoginDialog *>());
}

void TestMemberWindow::backgroundOnlyWhenTheBenefitsFit()
{
    Service().SetReply("/sku-list", STScriptedReply::Withheld());
    QVERIFY(Open(Visitor(Benefits({1}), Offers(1))));
    // The search starts at page 0 of the stack, so a contents widget of the same name on the
    // offers page cannot be picked.
    auto *contents = Find<QStackedWidget>(QString())->widget(0)->findChild<QWidget *>(
        "scrollAreaWidgetContents");
    auto *picture = contents->findChild<QLabel *>("label_vipBg");
    QCOMPARE(contents->height(), 440);
    QVERIFY(picture->isVisible());
    // The picture is anchored to the bottom right corner: with contents 700 wide its position is
    // (442, 182).
    QCOMPARE(picture->pos(), QPoint(contents->width() - 258, 440 - 258));
    delete m_window;

    // Four benefits need more than the 440 px of the page, and the picture then gives way to the
    // list.
    QVERIFY(Open(Visitor(Benefits({1, 1, 1, 1}), Offers(1))));
    QVERIFY(!Find<QLabel>("label_vipBg")->isVisible());
}

void TestMemberWindow::cancelEntry_data()
{
    QTest::addColumn<int>("payChannel");
    QTest::addColumn<int>("inProgram");
    QTest::addColumn<QString>("text");

    // The program flag decides before the channel does: with 1 the confirmation dialog opens and
    // the text is not looked at. With 0 a message box opens, and the channel chooses its text.
    QTest::newRow("in the program") << 7 << 1 << QString();
    QTest::newRow("Apple") << 19 << 0
                           << "Please go to your Apple account settings where you placed your "
                              "order to cancel your subscription.";
    QTest::newRow("Google Play")
        << 18 << 0
        << "Please go to your Google Play where you placed your order to cancel your "
           "subscription.";
    // No text is known for this channel, so the box is expected with an empty title.
    QTest::newRow("other channel") << 7 << 0 << QString();
}

void TestMemberWindow::cancelEntry()
{
    QFETCH(int, payChannel);
    QFETCH(int, inProgram);
    QFETCH(QString, text);
    Service().SetReply("/sku-list", STScriptedReply::Withheld());
    QVector<STPermissionInfo> benefits = Benefits({1});
    benefits[0].pay_channel = payChannel;
    benefits[0].is_unsubscribe = inProgram;
    // With offers cached the visitor's window opens without the overlay over the cards.
    QVERIFY(Open(Visitor(benefits, Offers(1))));
    QPushButton *cancel = nullptr;
    for (QPushButton *button :
         CardsInOrder(m_window).first()->findChildren<QPushButton *>("button_cancel"))
        cancel = cancel ? cancel : (button->isVisible() ? button : nullptr);
    QVERIFY(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    if (inProgram == 1) {
        QTRY_VERIFY(m_window->findChild<CCancelSubConfirm *>());
        QVERIFY(!m_window->findChild<CUIMessageBox *>());
        return;
    }
    CUIMessageBox *box = nullptr;
    QTRY_VERIFY((box = m_window->findChild<CUIMessageBox *>()) && box->isVisible());
    // An empty text is compared as it is and not looked up in the language table.
    QCOMPARE(box->findChild<QLabel *>("label_title")->text(), text.isEmpty() ? text : Tr(text));
    QVERIFY(box->findChild<QPushButton *>("button_sure")->isVisible());
    // The box only informs, so it offers one button and no choice.
    QVERIFY(!box->findChild<QPushButton *>("button_cancel")->isVisible());
}

void TestMemberWindow::hubSignInPrefillsTheAccount()
{
    Service().SetReply("/sku-list", STScriptedReply::Withheld());
    QVERIFY(Open(Visitor({}, Offers(1))));
    emit CWidgetSupport::Instance()->signalShowLoginWindow("kim@kxmember.test");
    // Queued: nothing before the event loop runs.
    QVERIFY(!m_window->findChild<CBaseLoginAndReg *>());
    CBaseLoginAndReg *dialog = nullptr;
    QTRY_VERIFY((dialog = m_window->findChild<CBaseLoginAndReg *>()) && dialog->isVisible());
    bool prefilled = false;
    // Any line edit holding the address will do, so the case does not depend on the field's name.
    for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
        prefilled = prefilled || edit->text() == "kim@kxmember.test";
    QVERIFY(prefilled);
    dialog->close();
}

void TestMemberWindow::visitorLinksOpenTheirPage()
{
    Service().SetReply("/sku-list", STScriptedReply::Withheld());
    QVERIFY(Open(Visitor({}, Offers(1))));
    auto *label = Find<QLabel>("label_login");
    QSignalSpy links(label, &QLabel::linkActivated);
    // Across the label: each link opens the sign-in dialog on its own page.
    QMap<QString, int> pages;
    // Probes the label from left to right at half its height, at x = 2, 5, 8 and so on, because
    // the places of the links depend on the language. A link at least 3 px wide is hit at least
    // once.
    for (int x = 2; x < label->width(); x += 3) {
        const int before = links.count();
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(x, label->height() / 2));
        if (links.count() == before)
            continue;
        CBaseLoginAndReg *dialog = nullptr;
        QTRY_VERIFY((dialog = m_window->findChild<CBaseLoginAndReg *>()) && dialog->isVisible());
        // Keyed by the link's target, so hitting one link several times leaves one entry, and a
        // size of 2 means two different links.
        pages.insert(links.last().at(0).toString(),
                     dialog->findChild<QStackedWidget *>()->currentIndex());
        dialog->close();
        // The closed dialog has to be gone before the next click, or findChild could return it in
        // place of the new one.
        QTRY_VERIFY(!m_window->findChild<CBaseLoginAndReg *>());
    }
    QCOMPARE(pages.size(), 2);
    // The default -1 keeps a missing "login" link from passing as page 0.
    QCOMPARE(pages.value("login", -1), 0);
    for (auto it = pages.cbegin(); it != pages.cend(); ++it) {
        if (it.key() != "login")
            QCOMPARE(it.value(), 1);
    }
}

void TestMemberWindow::signOut_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("yes") << "yes";
    QTest::newRow("no") << "no";
    QTest::newRow("yes, then Esc at 100 ms") << "esc";
}

void TestMemberWindow::signOut()
{
    QFETCH(QString, answer);
    Service().SetReply("/info", STScriptedReply::Withheld());
    QVERIFY(Open(m_member));
    // The refresh has to be on its way before the sign-out; otherwise there would be no request
    // whose cancellation could be seen.
    QTRY_COMPARE(Service().RequestsTo("/info"), 1);
    QSignalSpy results(&Handler(), &CMemberHandler::SignalMemberInfoResult);
    ClickAccountMenu(m_window, 1);
    CUIMessageBox *box = nullptr;
    QTRY_VERIFY((box = m_window->findChild<CUIMessageBox *>()) && box->isVisible());
    QCOMPARE(box->findChild<QLabel *>("label_title")->text(),
             Tr("Are you sure you want to log out?"));
    CWindowHarness::Grab(box, "sign-out box");
    QTest::mouseClick(
        box->findChild<QPushButton *>(answer == "no" ? "button_cancel" : "button_sure"),
        Qt::LeftButton);
    if (answer == "no") {
        // Long enough for a sign-out that had wrongly started to become visible as a request.
        QTest::qWait(700);
        QCOMPARE(Service().RequestsTo("/logout"), 0);
        QVERIFY(m_window->isVisible());
        return;
    }
    // Every request in flight is stopped at once: the withheld refresh ends as cancelled.
    QTRY_COMPARE(results.count(), 1);
    QCOMPARE(results.at(0).at(0).toInt(), 501);
    if (answer == "esc") {
        QTest::qWait(100);
        // Closing the window during the pause before the sign-out request must not drop the
        // request: it is still expected once below, as in the plain "yes" row.
        QTest::keyClick(m_window, Qt::Key_Escape);
        QVERIFY(!m_window->isVisible());
    } else {
        QTest::qWait(300);
        // After "yes" the window stays up for a while and asks for the sign-out later, so at 300
        // ms neither has happened yet.
        QCOMPARE(Service().RequestsTo("/logout"), 0);
        QVERIFY(m_window->isVisible());
    }
    QTRY_COMPARE_WITH_TIMEOUT(Service().RequestsTo("/logout"), 1, kAnswerWaitMs);
    QVERIFY(!m_window->isVisible());
    QVERIFY(m_window->HasLoggedOut());
    SignInAgain();
}

// Row 0 opens the account page and row 1 signs out. A failed check in here returns from this
// helper alone; the calling case goes on to its next line.
void TestMemberWindow::ClickAccountMenu(CUIMemberInfo *window, int row)
{
    auto *head = window->findChild<QPushButton *>("button_head");
    auto *menu = window->findChild<CCustomMenu *>();
    QCursor::setPos(head->mapToGlobal(head->rect().center()));
    QTest::mouseClick(head, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 2000);
    // Rows of 32 px below the menu's shadow (6) and pointer room (20).
    const QPoint rowPoint(menu->width() / 2, 6 + 20 + 32 * row + 16);
    QCursor::setPos(menu->mapToGlobal(rowPoint));
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, rowPoint);
    QVERIFY(!menu->isVisible());
}

void TestMemberWindow::closingTheWindowStopsNoRequest()
{
    // The benefits part of the opening's refresh is still on its way when the window ends.
    Service().SetReply("/permissions",
                       STScriptedReply::Json(200, "success", m_account.benefits).Delayed(800));
    QSignalSpy results(&Handler(), &CMemberHandler::SignalMemberInfoResult);
    QVERIFY(Open(m_member));
    // The first part of the refresh is done and the second is waiting for its delayed answer,
    // which is the moment the window has to close.
    QTRY_COMPARE(Service().RequestsTo("/permissions"), 1);
    QTest::keyClick(m_window, Qt::Key_Escape);
    QVERIFY(!m_window->isVisible());
    delete m_window;
    // Only a confirmed sign-out stops the requests in flight: this one ends with its answer.
    QVERIFY(results.wait(kAnswerWaitMs));
    QCOMPARE(results.at(0).at(0).toInt(), 200);
    // The facade fills the cache from a queued call after the signal, so the event loop has to run
    // before the cache is looked at.
    QTest::qWait(300);
    QCOMPARE(Service().RequestsTo("/logout"), 0);
    // The benefits reached the cache although the window that asked for them was deleted before
    // they came.
    QCOMPARE(Cache().m_stMemberInfo.permission.size(), m_account.benefits.size());
}

// Waits for state 0 before signing in: a sign-out result that landed afterwards would clear the
// new member from the cache. If the state does not change, the helper returns without signing in.
void TestMemberWindow::SignInAgain()
{
    QTRY_COMPARE(Cache().m_nMemberState, 0);
    SignIn();
}

void TestMemberWindow::SignIn()
{
    const std::optional<STMemberInfo> member = SignInMember(kEmail, kPassword);
    // An empty result ends the helper here, before the dereference, and m_member keeps its former
    // record.
    QVERIFY(member);
    m_member = *member;
}

// ShowMemberWindow returns when its window is finished, so the action cannot follow the call. A
// timer looks for the window every 20 ms and runs the action from inside that loop. The action has
// to bring the window to an end, by closing it, deleting its parent or signing out, or this does
// not return.
void TestMemberWindow::RunFacadeWindow(QWidget *parent,
                                       const std::function<void(CUIMemberInfo *)> &action)
{
    bool ran = false;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        CUIMemberInfo *window = OpenMemberWindow();
        if (ran || !window)
            return;
        // Set before the action, which may run the event loop itself; a further tick then finds
        // its work done.
        ran = true;
        poll.stop();
        action(window);
    });
    poll.start();
    CMemberManager::GetInstance()->ShowMemberWindow(parent);
    // Stays false when the facade opened no window, so a case cannot pass without its action
    // having run.
    QVERIFY(ran);
}

void TestMemberWindow::facadeShowsOneWindowAndOnlyWithUi()
{
    Service().SetReply("/info", STScriptedReply::Withheld());
    CMemberManager *facade = CMemberManager::GetInstance();
    // The UI is still off from initTestCase or cleanup, so this call returns without a window
    // instead of blocking.
    facade->ShowMemberWindow(nullptr);
    QVERIFY(!OpenMemberWindow());

    facade->EnableUI(true);
    int windows = 0;
    RunFacadeWindow(nullptr, [&](CUIMemberInfo *window) {
        // A second call inside the window's loop returns at once.
        facade->ShowMemberWindow(nullptr);
        // Counts hidden windows too, unlike OpenMemberWindow, so a second window that was built
        // but not shown would be noticed.
        for (QWidget *widget : QApplication::topLevelWidgets())
            windows += qobject_cast<CUIMemberInfo *>(widget) ? 1 : 0;
        window->close();
    });
    QCOMPARE(windows, 1);
    QTRY_VERIFY(!OpenMemberWindow());
}

void TestMemberWindow::facadeFactory_data()
{
    QTest::addColumn<QString>("factory");
    QTest::newRow("none") << "none";
    QTest::newRow("null") << "null";
    QTest::newRow("plain widget") << "plain";
    QTest::newRow("host page") << "host";
}

void TestMemberWindow::facadeFactory()
{
    QFETCH(QString, factory);
    Service().SetReply("/info", STScriptedReply::Withheld());
    CMemberManager *facade = CMemberManager::GetInstance();
    facade->EnableUI(true);
    // Lives outside the window's loop, so the last check can tell whether the widget died with the
    // window. It stays null for "none" and "null", where that check holds from the start.
    QPointer<QWidget> made;
    if (factory != "none") {
        facade->SetCreateLicenseWidgetCallBack([&made, factory]() -> QWidget * {
            if (factory == "plain")
                made = new QWidget;
            else if (factory == "host")
                made = new CHostOffersPage;
            return made;
        });
    }
    RunFacadeWindow(nullptr, [&](CUIMemberInfo *window) {
        auto *stack = window->findChild<QStackedWidget *>();
        auto *own = window->findChild<CLisenceWidget *>("widget_license_page");
        if (factory == "host") {
            // A widget of the offers-page type takes the place of the window's own page, which is
            // then not built at all.
            QCOMPARE(stack->widget(1), made.data());
            QVERIFY(!own);
            QVERIFY(static_cast<CHostOffersPage *>(made.data())->updates >= 1);
        } else {
            QCOMPARE(stack->widget(1), own);
            QVERIFY(own);
        }
        if (factory == "plain") {
            // A widget of another type is not used as a page, yet the window takes it over as a
            // hidden child, so it is deleted together with the window.
            QCOMPARE(made->parent(), window);
            QVERIFY(!made->isVisible());
        }
        window->close();
    });
    QVERIFY(!made);
}

void TestMemberWindow::facadeSurvivesTheParentDyingInTheLoop()
{
    Service().SetReply("/info", STScriptedReply::Withheld());
    CMemberManager::GetInstance()->EnableUI(true);
    auto *host = new QWidget;
    host->resize(400, 300);
    QVERIFY(CWindowHarness::ShowAndWait(host));
    QPointer<CUIMemberInfo> opened;
    RunFacadeWindow(host, [&](CUIMemberInfo *window) {
        opened = window;
        // Runs from the window's own loop after the action has returned. Deleting the parent there
        // takes the window, its child, away while ShowMemberWindow is still on the stack.
        QTimer::singleShot(0, [host] { delete host; });
    });
    QVERIFY(!opened);
    // The flag was cleared: the next call opens a window again.
    RunFacadeWindow(nullptr, [](CUIMemberInfo *window) { window->close(); });
}

void TestMemberWindow::facadeFetchesOffersAfterSignOutInTheWindow()
{
    CMemberManager::GetInstance()->EnableUI(true);
    // Remains -1 if the timer below never fires or finds no box, which the check after the
    // window's loop turns into a failure.
    int offersBefore = -1;
    RunFacadeWindow(nullptr, [this, &offersBefore](CUIMemberInfo *window) {
        ClickAccountMenu(window, 1);
        // Gives the sign-out question time to appear. The window is the timer's context, so the
        // shot is dropped if the window dies first.
        QTimer::singleShot(300, window, [this, window, &offersBefore] {
            auto *box = window->findChild<CUIMessageBox *>();
            QVERIFY(box);
            // Taken just before "yes" is clicked, so requests made by the opening's own refresh up
            // to then are not counted as the visitor's.
            offersBefore = Service().RequestsTo("/sku-list");
            QTest::mouseClick(box->findChild<QPushButton *>("button_sure"), Qt::LeftButton);
        });
    });
    // The window closes at once; the sign-out's result clears the member later (usually
    // after the facade's loop returned), and only then are the visitor's offers asked for.
    QVERIFY(offersBefore >= 0);
    QTRY_COMPARE_WITH_TIMEOUT(Cache().m_nMemberState, 0, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(Service().RequestsTo("/sku-list"), offersBefore + 1, kAnswerWaitMs);
    SignInAgain();
}

// The generated .moc is included below because the Q_OBJECT class is declared in this source file
// and not in a header.
KX_WINDOW_TEST_MAIN(TestMemberWindow)
#include "tst_memberwindow.moc"
