#include "CWindowHarness.h"

#include "CAccountService.h"
#include "CBaseLoginAndReg.h"
#include "CCacheMemberData.h"
#include "CHostOffersPage.h"
#include "CHostWindow.h"
#include "CLoadingWidget.h"
#include "CMemberManager.h"
#include "CMemberSamples.h"
#include "CUrlOpener.h"
#include "CreateLoginAndReg.h"
#include "LanguageManager.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMovie>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace {

constexpr int kDialogWaitMs = 10000;
const QColor kErrorColour("#d93025");

// Qt reports a style sheet it cannot parse only as a warning, and then ignores all of it.
QStringList s_styleWarnings;
QtMessageHandler s_previousHandler = nullptr;

void RecordStyleWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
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
    return nullptr;
}

// Whether the window still waits for the service: its loading overlay turns.
bool Loading(const QWidget *window)
{
    const auto *overlay = window->findChild<CLoadingWidget *>();
    return overlay && overlay->findChild<QMovie *>()->state() == QMovie::Running;
}

STMemberInfo MemberWithOffers(int count)
{
    STMemberInfo member;
    for (int id = 1; id <= count; ++id)
        member.license.append(CMemberSamples::Offer(id, QString::number(id)));
    return member;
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
    void cleanupTestCase();

    void styleSheetParsesAndReachesTheLibrary();
    void markedFieldTurnsRedUnderTheHostStyle();
    void offersPageRefillsItsRows();
    void buyOpensThePurchasePageAndOffersAVisitorTheQuickSignIn_data();
    void buyOpensThePurchasePageAndOffersAVisitorTheQuickSignIn();
    void signalListShowsMemberPagesWithoutTheirSignedQuery();
    void buttonsOpenTheLibraryWindows_data();
    void buttonsOpenTheLibraryWindows();

private:
    CMemberManager *m_pMember = nullptr;
    std::unique_ptr<CAccountService> m_service;
    QStringList m_opened;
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
    Cache().m_nMemberState = 0;
    m_opened.clear();
}

void TestExampleHost::cleanupTestCase()
{
    CUrlOpener::SetBrowser({});
    qInstallMessageHandler(s_previousHandler);
}

void TestExampleHost::styleSheetParsesAndReachesTheLibrary()
{
    const QPointer<CBaseLoginAndReg> dialog = CreateLoginAndReg(QString(), nullptr, true);
    QVERIFY(CWindowHarness::ShowAndWait(dialog));
    QVERIFY2(s_styleWarnings.isEmpty(), qPrintable(s_styleWarnings.join('\n')));
    // The links take the host's colour, which the dialog passes into its rich texts.
    const auto *forgot = dialog->findChild<QLabel *>("label_fgt");
    QVERIFY(forgot);
    QVERIFY2(forgot->text().contains("#2f6fed", Qt::CaseInsensitive), qPrintable(forgot->text()));
    CWindowHarness::Grab(dialog, "sign-in dialog");
    dialog->close();
    QTRY_VERIFY(!dialog);
}

void TestExampleHost::markedFieldTurnsRedUnderTheHostStyle()
{
    const QPointer<CBaseLoginAndReg> dialog = CreateLoginAndReg(QString(), nullptr, true);
    QVERIFY(CWindowHarness::ShowAndWait(dialog));
    auto *email = Visible<QLineEdit>(dialog, "edit_email");
    auto *login = Visible<QPushButton>(dialog, "button_Login");
    QVERIFY(email && login);
    QTest::keyClicks(email, "ann.kxmember.test");
    QTest::mouseClick(login, Qt::LeftButton);
    QTRY_VERIFY(email->property("error").toBool());

    const QImage field = email->grab().toImage();
    QCOMPARE(field.pixelColor(0, field.height() / 2), kErrorColour);
    const QLabel *tip = nullptr;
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
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), QString("SignalRefreshFinished true"));
    QCOMPARE(list->item(1)->text(),
             QString("SignalGetCouponCount 3 https://account.example.com/center/mycoupon?..."));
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
