#include "CWindowHarness.h"

#include "CSheetSelectors.h"

#include "CAccountService.h"
#include "CBaseLoginAndReg.h"
#include "CBindFrame.h"
#include "CCacheMemberData.h"
#include "CCancelSubConfirm.h"
#include "CCancelSubDiscountSuccTip.h"
#include "CCancelSubFailedTip.h"
#include "CCancelSubQuestion.h"
#include "CCancelSubSuccTip.h"
#include "CCustomMenuEx.h"
#include "CHostOffersPage.h"
#include "CHostWindow.h"
#include "CInternalCancelSub.h"
#include "CInternalLoginAndReg.h"
#include "CLoginAndRegCommon.h"
#include "CMemberHandler.h"
#include "CLoadingWidget.h"
#include "CMemberManager.h"
#include "CMemberSamples.h"
#include "CQRCodeFrame.h"
#include "CQuickLoginDialog.h"
#include "CSetPasswordFrame.h"
#include "CStyleDialog.h"
#include "CThirdPartyFailedFrame.h"
#include "CTipBubble.h"
#include "CTipBubbleWindow.h"
#include "CUICancelSub.h"
#include "CUIChangeEmail.h"
#include "CUILicenseItem.h"
#include "CUILicenseItemV2.h"
#include "CUILoginAndReg.h"
#include "CUIMemberInfo.h"
#include "CUIMessageBox.h"
#include "CUrlOpener.h"
#include "CreateLoginAndReg.h"
#include "LanguageManager.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMovie>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kDialogWaitMs = 10000;
const QColor kErrorColour("#c5221f");

// Qt reports a style sheet it cannot parse only as a warning, and then ignores all of it.
QStringList s_styleWarnings;
// Called without a null test: qInstallMessageHandler() returns Qt's default handler when no other
// was installed.
QtMessageHandler s_previousHandler = nullptr;

void RecordStyleWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // Matches by a word of the text, as in "Could not parse application stylesheet". Other
    // messages are passed on without being kept.
    if (type == QtWarningMsg && text.contains("style", Qt::CaseInsensitive))
        s_styleWarnings << text;
    s_previousHandler(type, context, text);
}

CCacheMemberData &Cache()
{
    return *CCacheMemberData::GetInstance();
}

// The dialogs keep their pages in a stack: the child of that name on the page shown.
template<typename T> T *Visible(QWidget *root, const QString &name)
{
    for (T *child : root->findChildren<T *>(name)) {
        if (child->isVisible())
            return child;
    }
    // Also reached when root itself is not on screen, since isVisible() needs all ancestors shown.
    return nullptr;
}

// Whether the window still waits for the service: its loading overlay turns.
bool Loading(const QWidget *window)
{
    const auto *overlay = window->findChild<CLoadingWidget *>();
    return overlay && overlay->findChild<QMovie *>()->state() == QMovie::Running;
}

// Ids start at 1 and list positions at 0: with a count of 2, license.at(1) is the offer with id 2.
STMemberInfo MemberWithOffers(int count)
{
    STMemberInfo member;
    for (int id = 1; id <= count; ++id)
        member.license.append(CMemberSamples::Offer(id, QString::number(id)));
    return member;
}

// The contrast ratio of two opaque colours, from their relative luminance.
double Contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &colour) {
        const auto channel = [](double c) {
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF())
            + 0.0722 * channel(colour.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The text a label or button shows.
QString TextOf(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    return QString();
}

QColor MostCommonColour(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb common = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            common = it.key();
        }
    }
    return QColor(common);
}

// A dialog around frames that the domestic dialog and the member window make only in some states,
// so they stand where they stand there: inside a dialog of the library.
std::unique_ptr<QWidget> InDialog(const QList<QWidget *> &frames, const QSize &minimum = QSize())
{
    auto dialog = std::make_unique<CStyleDialog>();
    dialog->setMinimumSize(minimum);
    dialog->setLayoutDirection(LanguageManager::GetInstance()->GetLayoutDirection());
    auto *layout = new QVBoxLayout(dialog.get());
    for (QWidget *frame : frames)
        layout->addWidget(frame);
    return dialog;
}

// Every window the host can bring up, with the frames and cards they make on the way.
std::vector<std::pair<QString, std::unique_ptr<QWidget>>> EveryWindow()
{
    CUIPermissionItem::STCancelSubscribeInfo cancel;
    cancel.type = 1;
    cancel.id = 1;
    cancel.name = "Pro";
    const STLicenseInfo offer = CMemberSamples::Offer(1, "older card");
    STLicenseInfo hotOffer = CMemberSamples::Offer(2, "strip card");
    hotOffer.is_hot = 1;
    const QString wechat = CLoginAndRegCommon::ConvertLocalCode(ThirdLoginWeChat);
    std::vector<std::pair<QString, std::unique_ptr<QWidget>>> windows;
    auto add = [&windows](const QString &name, QWidget *window) {
        windows.emplace_back(name, std::unique_ptr<QWidget>(window));
    };
    const auto text = [](const char *key) { return LanguageManager::GetInstance()->GetValue(key); };
    const QString message = text("Your password has been changed. Please login again.");
    add("overseas sign-in, message", new CUILoginAndReg(message, true));
    add("domestic sign-in, message", new CInternalLoginAndReg(message, true));
    // About the domestic dialog's size, so its wrapped texts get the height they need.
    const QSize domestic(346, 540);
    windows.emplace_back("domestic QR page",
                         InDialog({new CQRCodeFrame(wechat, nullptr)}, domestic));
    windows.emplace_back("domestic binding", InDialog({new CBindFrame(nullptr)}, domestic));
    windows.emplace_back("domestic password setting",
                         InDialog({new CSetPasswordFrame(nullptr)}, domestic));
    windows.emplace_back("domestic sign-in not detected",
                         InDialog({new CThirdPartyFailedFrame(nullptr)}, domestic));
    add("member window", new CUIMemberInfo(nullptr, nullptr));
    auto *bubble = new CTipBubble(nullptr, "tip_bubble");
    bubble->SetText(offer.license_name);
    windows.emplace_back("older offer card, bubble",
                         InDialog({new CUILicenseItem(offer, nullptr), bubble}));
    windows.emplace_back("strip offer card", InDialog({new CUILicenseItemV2(hotOffer, nullptr)}));
    auto *menu = new CCustomMenuEx(nullptr);
    menu->addAction(text("Cancel Subscription"));
    add("benefit menu", menu);
    add("cancel confirmation", new CCancelSubConfirm(cancel, nullptr));
    add("cancel questionnaire", new CCancelSubQuestion(cancel, nullptr));
    add("cancel by e-mail", new CUICancelSub(cancel, "ann@kxmember.test", nullptr));
    add("cancel by code", new CInternalCancelSub(cancel, 3, nullptr));
    add("cancelled", new CCancelSubSuccTip(nullptr));
    add("cancel failed", new CCancelSubFailedTip(cancel, 1, nullptr));
    add("discount kept", new CCancelSubDiscountSuccTip("Stay with us", "20% off", "", nullptr));
    add("change e-mail",
        new CUIChangeEmail("ann@kxmember.test", QVariant::fromValue(cancel), nullptr));
    add("quick sign-in", new CQuickLoginDialog(nullptr));
    add("message box", new CUIMessageBox(text("Are you sure you want to log out?"), nullptr));
    add("host window", new CHostWindow);
    auto *page = new CHostOffersPage(LanguageManager::GetInstance()->GetLanguageName());
    page->UpdateData(MemberWithOffers(2));
    add("host offers page", page);
    return windows;
}

} // namespace

// The example host's window, its offers page and its style sheet on the library's windows.
class TestExampleHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void styleSheetParsesAndReachesTheLibrary();
    void everyRuleOfTheSheetSelectsAWidget();
    void everyTextStandsOutFromItsGround();
    void toastTextIsReadableOnItsBox();
    void signInMessageLineTakesTheFieldsInset_data();
    void signInMessageLineTakesTheFieldsInset();
    void markedFieldTurnsRedUnderTheHostStyle();
    void offersPageRefillsItsRows();
    void buyOpensThePurchasePageAndOffersAVisitorTheQuickSignIn_data();
    void buyOpensThePurchasePageAndOffersAVisitorTheQuickSignIn();
    void signalListShowsMemberPagesWithoutTheirSignedQuery();
    void buttonsOpenTheLibraryWindows_data();
    void buttonsOpenTheLibraryWindows();

private:
    // Every window the host can bring up, shown under the sheet in the states where its pictures
    // show, and grabbed.
    void OpenEveryWindow();

    CMemberManager *m_pMember = nullptr;
    std::unique_ptr<CAccountService> m_service;
    QStringList m_opened;
    std::vector<std::pair<QString, std::unique_ptr<QWidget>>> m_windows;
};

void TestExampleHost::initTestCase_data()
{
    CWindowHarness::AddLanguageRows();
}

void TestExampleHost::initTestCase()
{
    s_previousHandler = qInstallMessageHandler(RecordStyleWarnings);
    // As the host does: the sheet first, then the facade, which makes the windows.
    QVERIFY(CWindowHarness::ApplyHostStyleSheet());
    // The windows' requests reach the local service, so the member centre fills as in a host.
    m_service = CAccountService::StartInBundle();
    QVERIFY(m_service);
    Cache().m_strGuestID = "G-7";
    m_pMember = CMemberManager::GetInstance();
    CUrlOpener::SetBrowser([this](const QUrl &url) {
        m_opened << url.toString();
        return true;
    });
}

void TestExampleHost::init()
{
    CWindowHarness::SetRowLanguage();
    Cache().m_stMemberInfo = STMemberInfo();
    // 0 is the visitor's state; a slot that needs a member sets 1 itself.
    Cache().m_nMemberState = 0;
    m_opened.clear();
}

void TestExampleHost::cleanup()
{
    m_windows.clear();
    m_service->Service().ClearReplies();
}

void TestExampleHost::cleanupTestCase()
{
    CUrlOpener::SetBrowser({});
    qInstallMessageHandler(s_previousHandler);
}

void TestExampleHost::styleSheetParsesAndReachesTheLibrary()
{
    // Closing the dialog is expected to destroy it as well. The QPointer then turns null, possibly
    // only after the event loop has run, which is why the end of the slot polls for it.
    const QPointer<CBaseLoginAndReg> dialog = CreateLoginAndReg(QString(), nullptr, true);
    QVERIFY(CWindowHarness::ShowAndWait(dialog));
    // Checked once the dialog is shown, so that warnings raised while its widgets are being styled
    // count too.
    QVERIFY2(s_styleWarnings.isEmpty(), qPrintable(s_styleWarnings.join('\n')));
    // The links take the host's colour, which the dialog passes into its rich texts.
    const auto *forgot = dialog->findChild<QLabel *>("label_fgt");
    QVERIFY(forgot);
    QVERIFY2(forgot->text().contains("#2f6fed", Qt::CaseInsensitive), qPrintable(forgot->text()));
    CWindowHarness::Grab(dialog, "sign-in dialog");
    dialog->close();
    QTRY_VERIFY(!dialog);
}

void TestExampleHost::OpenEveryWindow()
{
    // A member whose attached offer has two price options, and the questionnaire's reasons with
    // the free-text one.
    STMemberInfo member = CMemberSamples::FullMember();
    member.permission[0].license_add[0].item.append(CMemberSamples::PriceOption("second"));
    Cache().m_stMemberInfo = member;
    Cache().m_nMemberState = 1;
    Cache().SetQuestionInfo({{"Too expensive", 2}, {"Other", 1}});
    // The sample member's token is not one the service issued: its member requests fail as a
    // server error would, so no sign-out prompt runs modally over the windows.
    for (const char *path : {"/info", "/permissions", "/my-coupon-count", "/check-login"})
        m_service->Service().SetReply(path, STScriptedReply::HttpError(500, "unavailable"));
    m_windows = EveryWindow();
    for (const auto &[name, window] : m_windows) {
        // A menu pops up; it is never the active window.
        if (auto *menu = qobject_cast<QMenu *>(window.get()))
            menu->popup(QPoint(40, 40));
        QVERIFY2(qobject_cast<QMenu *>(window.get()) ? QTest::qWaitForWindowExposed(window.get())
                                                      : CWindowHarness::ShowAndWait(window.get()),
                 qPrintable(name));
    }
    // The pictures that show once a person acts: a ticked box, a shown password, the coupon note.
    for (const QString &name : {"lumo_agree_button", "edit_switch", "checkBox_cancel_sub_reason"}) {
        QAbstractButton *button = nullptr;
        for (auto it = m_windows.begin(); !button && it != m_windows.end(); ++it)
            button = Visible<QAbstractButton>(it->second.get(), name);
        QVERIFY2(button, qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY2(button->isChecked() || button->property("show").toBool(), qPrintable(name));
    }
    emit CMemberHandler::GetInstance()->SignalGetCouponCountResult(200, 2);
    QTRY_VERIFY(std::any_of(m_windows.begin(), m_windows.end(), [](const auto &window) {
        return Visible<QWidget>(window.second.get(), "button_coupon");
    }));
    for (const auto &[name, window] : m_windows)
        CWindowHarness::Grab(window.get(), "pictures, " + name);
    QWidget *first = m_windows.front().second.get();
    member_control::CTipBubbleWindow::ShowPopup(
        {LanguageManager::GetInstance()->GetValue("Request timeout, please try again."), 160},
        first);
    QWidget *toast = nullptr;
    QTRY_VERIFY((toast = first->findChild<member_control::CTipBubbleWindow *>()));
    CWindowHarness::Grab(toast, "pictures, toast");
}

// A rule that selects no widget is a mistyped name or a class that went away: each selector of
// the sheet must pick a widget of the windows the host can bring up.
void TestExampleHost::everyRuleOfTheSheetSelectsAWidget()
{
    OpenEveryWindow();
    if (QTest::currentTestFailed())
        return;
    QStringList dead;
    const QWidgetList widgets = QApplication::allWidgets();
    for (const QString &selector : CSheetSelectors(qApp->styleSheet()).Selectors()) {
        const bool selects = std::any_of(widgets.begin(), widgets.end(), [&](const QWidget *w) {
            return CSheetSelectors::Selects(selector, w);
        });
        if (!selects)
            dead << selector;
    }
    QVERIFY2(dead.isEmpty(), qPrintable("rules that select no widget:\n" + dead.join('\n')));
}

// Each shown text (labels, buttons, boxes) against the colour that covers most of its box, in the
// window as grabbed: at least 4.5:1, disabled texts too.
void TestExampleHost::everyTextStandsOutFromItsGround()
{
    OpenEveryWindow();
    if (QTest::currentTestFailed())
        return;
    QStringList faint;
    for (const auto &[name, window] : m_windows) {
        const QImage image = window->grab().toImage();
        for (const QWidget *widget : window->findChildren<QWidget *>()) {
            // Tool windows such as the toast are windows of their own.
            if (widget->window() != window.get() || !widget->isVisible()
                || TextOf(widget).trimmed().isEmpty())
                continue;
            const QRect box = QRect(widget->mapTo(window.get(), QPoint()), widget->size())
                & image.rect();
            const QColor ground = MostCommonColour(image.copy(box));
            const QColor ink = widget->palette().color(
                widget->isEnabled() ? QPalette::Active : QPalette::Disabled,
                widget->foregroundRole());
            const double contrast = Contrast(ink, ground);
            if (contrast < 4.5)
                faint << QString("%1: %2 \"%3\" %4 on %5 (%6)")
                             .arg(name, widget->objectName(), TextOf(widget).left(30), ink.name(),
                                  ground.name())
                             .arg(contrast, 0, 'f', 2);
        }
    }
    QVERIFY2(faint.isEmpty(), qPrintable("texts that do not stand out:\n" + faint.join('\n')));
}

// The toast's box is the library's, 70 % black; its text colour the host's. Over a white window,
// where the box is lightest, the text must still stand out.
void TestExampleHost::toastTextIsReadableOnItsBox()
{
    CHostWindow window;
    QVERIFY(CWindowHarness::ShowAndWait(&window));
    member_control::CTipBubbleWindow::ShowPopup(
        {LanguageManager::GetInstance()->GetValue("Request timeout, please try again."), 160},
        &window);
    QLabel *text = nullptr;
    QTRY_VERIFY((text = window.findChild<QLabel *>("bubble_label")));
    const QColor box = QColor::fromRgbF(1 - 178 / 255.0, 1 - 178 / 255.0, 1 - 178 / 255.0);
    const double contrast = Contrast(text->palette().color(QPalette::WindowText), box);
    QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
    delete text->parentWidget();
}

void TestExampleHost::signInMessageLineTakesTheFieldsInset_data()
{
    QTest::addColumn<bool>("overseas");
    QTest::newRow("overseas") << true;
    QTest::newRow("domestic") << false;
}

// The message above the pages ("Your password has been changed…") lines up with the fields in
// both directions, so it never touches the window's edges.
void TestExampleHost::signInMessageLineTakesTheFieldsInset()
{
    QFETCH(bool, overseas);
    const QString message = LanguageManager::GetInstance()->GetValue(
        "Your password has been changed. Please login again.");
    std::unique_ptr<CBaseLoginAndReg> dialog;
    if (overseas)
        dialog.reset(new CUILoginAndReg(message, true));
    else
        dialog.reset(new CInternalLoginAndReg(message, true));
    QVERIFY(CWindowHarness::ShowAndWait(dialog.get()));
    const auto *label = dialog->findChild<QLabel *>("label_message");
    const auto *field = Visible<QLineEdit>(dialog.get(), QString());
    QVERIFY(label && field && label->isVisible());
    const QRect text(label->mapTo(dialog.get(), label->contentsRect().topLeft()),
                     label->contentsRect().size());
    const QRect fieldRect(field->mapTo(dialog.get(), QPoint()), field->size());
    QCOMPARE(text.left(), fieldRect.left());
    QCOMPARE(text.right(), fieldRect.right());
}

void TestExampleHost::markedFieldTurnsRedUnderTheHostStyle()
{
    const QPointer<CBaseLoginAndReg> dialog = CreateLoginAndReg(QString(), nullptr, true);
    QVERIFY(CWindowHarness::ShowAndWait(dialog));
    auto *email = Visible<QLineEdit>(dialog, "edit_email");
    auto *login = Visible<QPushButton>(dialog, "button_Login");
    QVERIFY(email && login);
    // Without an @ the address is invalid, and the click on Login has to mark the field.
    QTest::keyClicks(email, "ann.kxmember.test");
    QTest::mouseClick(login, Qt::LeftButton);
    QTRY_VERIFY(email->property("error").toBool());

    const QImage field = email->grab().toImage();
    // Column 0 at half height lies on the left border, away from the corners; in an image 40
    // pixels high that is (0, 20). The height comes from the image, which can have more pixels
    // than the widget has units.
    QCOMPARE(field.pixelColor(0, field.height() / 2), kErrorColour);
    const QLabel *tip = nullptr;
    // Several labels share this name; the one wanted is visible and has text.
    for (const QLabel *label : dialog->findChildren<QLabel *>("label_tip")) {
        if (label->isVisible() && !label->text().isEmpty())
            tip = label;
    }
    QVERIFY(tip);
    QCOMPARE(tip->text(),
             LanguageManager::GetInstance()->GetValue("Please enter a valid email address."));
    QCOMPARE(tip->palette().color(QPalette::WindowText), kErrorColour);
    CWindowHarness::Grab(dialog, "sign-in dialog, field marked");
    dialog->close();
    QTRY_VERIFY(!dialog);
}

void TestExampleHost::offersPageRefillsItsRows()
{
    const LanguageManager *language = LanguageManager::GetInstance();
    CHostOffersPage page(language->GetLanguageName());
    page.resize(600, 400);
    page.UpdateData(MemberWithOffers(3));
    QVERIFY(CWindowHarness::ShowAndWait(&page));
    QCOMPARE(page.findChildren<QFrame *>("host_offer_row").size(), 3);
    // In the host's language, mirrored in Arabic.
    QCOMPARE(page.isRightToLeft(), language->IsRTL());
    const QString buy = page.findChild<QPushButton *>("host_offer_buy")->text();
    QCOMPARE(buy == "Buy", language->GetLanguageName() == "English");
    QVERIFY(CWindowHarness::TextAtLeadingEdge(page.findChild<QLabel *>("host_offer_name")));
    CWindowHarness::Grab(&page, "offers page");

    // The window calls it after every rebuild: the rows are replaced, not added to.
    page.UpdateData(MemberWithOffers(2));
    QTRY_COMPARE(page.findChildren<QFrame *>("host_offer_row").size(), 2);
    QVERIFY(page.GetScrollBar());
}

void TestExampleHost::buyOpensThePurchasePageAndOffersAVisitorTheQuickSignIn_data()
{
    QTest::addColumn<int>("memberState");
    QTest::addColumn<int>("quickSignIns");
    QTest::newRow("visitor") << 0 << 1;
    QTest::newRow("member") << 1 << 0;
}

void TestExampleHost::buyOpensThePurchasePageAndOffersAVisitorTheQuickSignIn()
{
    QFETCH(int, memberState);
    QFETCH(int, quickSignIns);
    Cache().m_nMemberState = memberState;
    const STMemberInfo member = MemberWithOffers(2);
    CHostOffersPage page(LanguageManager::GetInstance()->GetLanguageName());
    page.resize(600, 400);
    page.UpdateData(member);
    QVERIFY(CWindowHarness::ShowAndWait(&page));
    QSignalSpy quickSignIn(&page, &CLisenceWidgetBase::SignalQuickLogin);

    const QList<QPushButton *> buy = page.findChildren<QPushButton *>("host_offer_buy");
    QCOMPARE(buy.size(), 2);
    QTest::mouseClick(buy.at(1), Qt::LeftButton);
    QCOMPARE(m_opened.size(), 1);
    QVERIFY2(m_opened.at(0).startsWith(member.license.at(1).item.at(0).buy_url + "&pid="),
             qPrintable(m_opened.at(0)));
    QCOMPARE(quickSignIn.size(), quickSignIns);
}

void TestExampleHost::signalListShowsMemberPagesWithoutTheirSignedQuery()
{
    CHostWindow window;
    window.Attach(m_pMember);
    window.WatchMemberState();
    QVERIFY(CWindowHarness::ShowAndWait(&window));
    auto *list = window.findChild<QListWidget *>("list_signals");
    auto *state = window.findChild<QLabel *>("label_member_state");
    QVERIFY(list && state);
    QVERIFY2(state->text().startsWith("Member state 0"), qPrintable(state->text()));

    emit m_pMember->SignalRefreshFinished(true);
    emit m_pMember->SignalGetCouponCount(
        3, "https://account.example.com/center/mycoupon?origin=1&signal=c2VjcmV0");
    // An address without a scheme hides its query all the same.
    emit m_pMember->SignalGetCouponCount(4, "account.example.com/mycoupon?signal=c2VjcmV0");
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->item(0)->text(), QString("SignalRefreshFinished true"));
    QCOMPARE(list->item(1)->text(),
             QString("SignalGetCouponCount 3 https://account.example.com/center/mycoupon?..."));
    QCOMPARE(list->item(2)->text(),
             QString("SignalGetCouponCount 4 account.example.com/mycoupon?..."));
    CWindowHarness::Grab(&window, "host window");
}

void TestExampleHost::buttonsOpenTheLibraryWindows_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowClass");
    QTest::newRow("sign in") << "button_sign_in"
                             << "CUILoginAndReg";
    QTest::newRow("member centre") << "button_member_centre"
                                   << "CUIMemberInfo";
}

void TestExampleHost::buttonsOpenTheLibraryWindows()
{
    QFETCH(QString, button);
    QFETCH(QString, windowClass);
    CHostWindow window;
    window.Attach(m_pMember);
    QVERIFY(CWindowHarness::ShowAndWait(&window));

    // The window runs modally inside the click: look at it and close it from a timer.
    QString opened;
    QTimer watcher;
    QElapsedTimer clock;
    clock.start();
    connect(&watcher, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // Grabbed once the service's answers arrived, as a person sees it then.
        if ((!dialog || Loading(dialog)) && clock.elapsed() < kDialogWaitMs)
            return;
        watcher.stop();
        if (!dialog)
            return;
        opened = dialog->metaObject()->className();
        if (QTest::qWaitForWindowExposed(dialog))
            CWindowHarness::Grab(dialog, QString("opened by %1").arg(QTest::currentDataTag()));
        dialog->close();
    });
    watcher.start(50);
    QTest::mouseClick(window.findChild<QPushButton *>(button), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!watcher.isActive(), kDialogWaitMs + 1000);
    QCOMPARE(opened, windowClass);
}

KX_WINDOW_TEST_MAIN(TestExampleHost)
#include "tst_examplehost.moc"
