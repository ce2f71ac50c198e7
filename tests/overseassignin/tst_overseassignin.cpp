/*
 * Drives the sign-in and sign-up dialog CUILoginAndReg with simulated typing and mouse clicks
 * against a local account service whose replies can be scripted. A test scripts replies if it
 * needs them, opens the dialog, types and clicks through the helpers, then checks the widgets, the
 * requests the service recorded, the URLs handed to a replaced browser hook and the member cache.
 * The service, the handler and the cache outlive the single test, so init() resets the shared
 * state before each one, and cleanup() closes the dialog, stops open requests and clears replies
 * and records. Replies have to be scripted and signal spies created before the click that sets off
 * the traffic.
 */
#include "CWindowHarness.h"
#include "SignInTestTools.h"

#include "CAccountSamples.h"
#include "CAccountService.h"
#include "CCacheMemberData.h"
#include "CFileScrambler.h"
#include "CGifButton.h"
#include "CHostBundle.h"
#include "CHostResolver.h"
#include "CMemberHandler.h"
#include "CParseMemberInfo.h"
#include "CPathConfig.h"
#include "CPublicFunction.h"
#include "CUILoginAndReg.h"
#include "CUrlOpener.h"
#include "CustomButtonEdit.h"
#include "LanguageManager.h"

#include <QApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

using namespace SignInTestTools;

// QTest::addColumn and QFETCH need the type known to the meta-type system;
// providerVisibility_data() has a column of it.
Q_DECLARE_METATYPE(QVector<ENThirdLoginType>)

namespace {

const QString kEmail = "ann@kxmember.test";
const QString kPassword = "secret-1";
const CAccountService::STSitePages kPages = CAccountService::SitePages();
// An upper bound, not a delay: the waits that use it return as soon as the signal or condition
// arrives.
constexpr int kAnswerWaitMs = 20000;

// Enough of a host style sheet to see marks, the message line and the link colours.
const char *const kStyleSheet
    = "CUILoginAndReg { qproperty-linkColor: #1a73e8; qproperty-disabledLinkColor: #9aa0a6; }"
      "*[error=\"true\"] { border: 1px solid #d93025; }"
      "QLabel#label_tip { color: #d93025; }"
      "QLabel#label_message[success=\"true\"] { color: #188038; }";

// The values are the page indices in the dialog's QStackedWidget. Find() hands them to widget()
// and the tests compare them with currentIndex(), so they have to follow the order in which the
// dialog adds its pages.
enum ENPage
{
    LoginPage = 0,
    CreatePage = 1,
    WaitingPage = 2,
    NotDetectedPage = 3
};

// Writes the record from which the dialog fills the sign-in page's e-mail field. It has to run
// before Open(), since the field is already expected to be filled once the dialog is open.
void RecordLastAccount(const QString &account)
{
    CFileScrambler::WriteFile(
        CPathConfig::GetLastLoginEmailInfo(),
        QJsonDocument(QJsonObject {{"lastLoginUser", account}}).toJson(QJsonDocument::Compact));
}

// The wording of the interface language.
// Clicks across the label until the wanted link (or, without one, any link) reacts; the target.
QString ClickLink(QLabel *label, const QString &wanted = QString())
{
    // Text layout differs by language and direction, so the link's place is searched for, not
    // computed. Clicks fall on a 5-pixel grid that starts at 2: a label 100 wide and 40 high gets
    // at most 20 x 8 = 160 of them.
    QSignalSpy activated(label, &QLabel::linkActivated);
    for (int y = 2; y < label->height(); y += 5) {
        for (int x = 2; x < label->width(); x += 5) {
            QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
            // mouseClick delivers the events before it returns, so a link that was hit is already
            // in the spy here.
            if (activated.isEmpty())
                continue;
            // Taking the entry out leaves the spy empty for the next click. Other links hit on the
            // way to the wanted one have still done their work, so callers that care about the
            // opened page look at m_opened.last().
            const QString target = activated.takeFirst().at(0).toString();
            if (wanted.isEmpty() || target == wanted)
                return target;
        }
    }
    // An empty result means that no click hit a suitable link; callers check for a non-empty or an
    // exact target.
    return QString();
}

} // namespace

// Qt Test runs the private slots in order of declaration, each between init() and cleanup(); a
// slot named with _data supplies the rows for the slot of the same name. initTestCase_data() is
// the exception: its rows are global and repeat the whole set of tests.
class TestOverseasSignIn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanup();

    void constructorChoosesThePage_data();
    void constructorChoosesThePage();
    void signInRefusesBadFieldsAndSendsNothing_data();
    void signInRefusesBadFieldsAndSendsNothing();
    void networkDownSendsNothing();
    void passwordSignInClosesWithTheAccountRecorded();
    void signInAnswerCodes_data();
    void signInAnswerCodes();
    void signUpOpensTheMemberCentreAfterThreeSeconds();
    void signUpRefusals_data();
    void signUpRefusals();
    void invalidInviteCodeSendsNoSignUp();
    void linksOpenTheirPages();
    void linksOpenPagesOfTheLocalService();
    void providerSignInPollsUntilCompleted();
    void providerDeadlineAndBack();
    void lateAnswerOfAnEarlierClickIsDropped();
    void unfinishedProviderAnswersKeepPolling();
    void refusedTokenSignInShowsNotDetected();
    void providerPageMustBeHttps_data();
    void providerPageMustBeHttps();
    void providerVisibility_data();
    void providerVisibility();
    void closeDuringInviteCheckSendsNothing_data();
    void closeDuringInviteCheckSendsNothing();
    void silentSignInOfTheHostChangesNothing_data();
    void silentSignInOfTheHostChangesNothing();
    void closeStopsASignInOnlyWithoutToken_data();
    void closeStopsASignInOnlyWithoutToken();

private:
    // Shortcut for scripting replies and counting requests; the const helpers go through m_service
    // directly.
    CLocalAccountService &Service() { return m_service->Service(); }
    // A dialog opened as the facade opens it, exposed.
    CUILoginAndReg *Open(const QString &message = QString(), bool showLogin = true);
    // Looks a widget up by object name and gives null if there is none. The sign-in and sign-up
    // pages share names such as edit_email and edit_psw, so a page index is needed for those; -1
    // searches the whole dialog, as for label_message or btn_close.
    template<typename T> T *Find(const QString &name, int page = -1) const;
    QStackedWidget *Stack() const;
    void Type(const QString &name, const QString &text, int page);
    void Click(const QString &name, int page = -1);
    int RequestsTo(const QString &path) const;
    QJsonObject LastBodyOf(const QString &path) const;
    void Grab(const QString &state) { CWindowHarness::Grab(m_dialog, state); }

    // Started once in initTestCase() and kept for the whole run, so accounts added by one test
    // still exist in the next.
    std::unique_ptr<CAccountService> m_service;
    // The member behind kEmail, added to the store once; its memberId is used to issue tokens and
    // to complete browser sign-ins.
    STSampleAccount m_account;
    // Becomes null when the dialog is destroyed, which is why the tests use !m_dialog to mean
    // closed and deleted.
    QPointer<CUILoginAndReg> m_dialog;
    // URLs the dialog tried to open, in order, recorded by the browser hook in place of a real
    // browser.
    QList<QUrl> m_opened;
    // What the replaced host resolver answers. The hook reads it at each call, so a test can cut
    // the network while a dialog is open.
    bool m_networkUp = true;
    // Kept so that cleanup() can undo them; otherwise each init() would add another connection and
    // one result would be handled several times.
    QList<QMetaObject::Connection> m_facadeConnections;
};

void TestOverseasSignIn::initTestCase_data()
{
    CWindowHarness::AddLanguageRows();
}

void TestOverseasSignIn::initTestCase()
{
    // The handler takes the service's address once, when it is made.
    m_service = CAccountService::StartInBundle();
    QVERIFY(m_service);

    // The identity, the guest id and the account are set once here; init() leaves them alone.
    SetProductIdentity("PC-1", "kxbrand");
    Cache().m_strGuestUuid = "guest-1";
    // The account holds the password in its encryptMd5 form, the same form the sign-in request
    // carries, so the two can match.
    m_account = m_service->Store().AddAccount(
        CAccountSamples::Member(kEmail, CPublicFunction::encryptMd5(kPassword)));
    // The host name is ignored: one flag decides for all hosts.
    CHostResolver::SetResolver([this](const QString &) { return m_networkUp; });
    // Returning true tells the caller that the page was opened. providerPageMustBeHttps() swaps
    // this hook and has to put an equal one back.
    CUrlOpener::SetBrowser([this](const QUrl &url) {
        m_opened << url;
        return true;
    });
    CWindowHarness::SetTestStyleSheet(kStyleSheet);
    // The result is not used. The call makes sure that the handler exists from here on, after the
    // service has been started.
    Handler();
}

// Puts back the state that tests change: stored and cached member data, provider lists, poll
// timing, the last-account record, the network flag and the list of opened pages.
void TestOverseasSignIn::init()
{
    CWindowHarness::SetRowLanguage();
    // A stored token left by an earlier sign-in would otherwise be there for a token sign-in to
    // fall back on.
    CParseMemberInfo::RemoveMemberData();
    Cache().m_stMemberInfo = STMemberInfo();
    Cache().m_nMemberState = 0;
    Cache().SetOnlineSupportedTPLType({"Google", "Apple", "Facebook"});
    Cache().DisableThirdPartyLoginType({});
    // Ten seconds between polls keeps polling out of tests that are not about it; tests that are
    // shorten it to between 100 and 300 ms.
    Cache().SetRequestLoginMS(10000);
    // Ten minutes, far longer than a test takes, so the waiting page does not run into its
    // deadline unless the test lowers this.
    Cache().SetCheckLoginTimeoutS(600);
    // Without the file the e-mail field starts empty, and LastAccount() returns an empty string
    // until a sign-in or sign-up records an account.
    QFile::remove(CPathConfig::GetLastLoginEmailInfo());
    m_networkUp = true;
    m_opened.clear();
    // The facade's queued handling, connected before any dialog exists.
    m_facadeConnections = {
        connect(&Handler(), &CMemberHandler::SignalLoginResult, &Cache(),
                &CCacheMemberData::SlotLoginResult, Qt::QueuedConnection),
    };
}

// The order matters: first the dialog goes, then the cache's connection, then requests still in
// flight are stopped, and the service's replies and records are cleared last.
void TestOverseasSignIn::cleanup()
{
    if (m_dialog)
        m_dialog->close();
    // The dialog is destroyed from the event loop after it closes, so the pointer has to be polled
    // and not read once.
    QTRY_VERIFY(!m_dialog);
    for (const QMetaObject::Connection &connection : qAsConst(m_facadeConnections))
        disconnect(connection);
    // Nothing of one test may answer into the next.
    emit Handler().SignalStopRequest();
    emit Handler().SignalStopLoginOrRegister();
    // Lets the results of the stopped requests arrive while neither a dialog nor the cache is
    // listening for them.
    QTest::qWait(50);
    // Scripted replies a test did not use up would answer the next test's requests, and leftover
    // records would upset its counts.
    Service().ClearReplies();
    Service().ClearRequests();
}

// Opens the dialog without blocking, since open() returns at once, and waits until the window is
// exposed so that clicks and visibility checks work. Null after a timeout makes the caller's
// QVERIFY(Open()) fail.
CUILoginAndReg *TestOverseasSignIn::Open(const QString &message, bool showLogin)
{
    // Nothing here deletes the dialog: it goes away by itself after closing, which cleanup() waits
    // for.
    m_dialog = new CUILoginAndReg(message, showLogin);
    m_dialog->open();
    if (!QTest::qWaitForWindowExposed(m_dialog))
        return nullptr;
    return m_dialog;
}

QStackedWidget *TestOverseasSignIn::Stack() const
{
    // Needs a live dialog, as do Find() with a page, Type() and Click().
    return m_dialog->findChild<QStackedWidget *>();
}

template<typename T> T *TestOverseasSignIn::Find(const QString &name, int page) const
{
    QWidget *root = page < 0 ? static_cast<QWidget *>(m_dialog) : Stack()->widget(page);
    return root->findChild<T *>(name);
}

void TestOverseasSignIn::Type(const QString &name, const QString &text, int page)
{
    // Replaces the content of a field, which may have been filled from the last-account record. An
    // empty text just clears it.
    auto *edit = Find<QLineEdit>(name, page);
    // A failed check returns from this helper, not from the test that called it, though the test
    // is marked as failed. The object name is given as the message so that the missing widget can
    // be told.
    QVERIFY2(edit, qPrintable(name));
    edit->clear();
    QTest::keyClicks(edit, text);
}

void TestOverseasSignIn::Click(const QString &name, int page)
{
    auto *button = Find<QPushButton>(name, page);
    QVERIFY2(button, qPrintable(name));
    // The button's slot runs before this returns, so tests can check the page right afterwards. If
    // the slot waits in an event loop of its own, as for the invitation check, the call returns
    // after that wait.
    QTest::mouseClick(button, Qt::LeftButton);
}

int TestOverseasSignIn::RequestsTo(const QString &path) const
{
    // Held in one variable so that begin() and end() belong to the same list.
    const QList<STRecordedRequest> requests = m_service->Service().Requests();
    return int(std::count_if(requests.begin(), requests.end(),
                             [&path](const STRecordedRequest &r) { return r.path == path; }));
}

QJsonObject TestOverseasSignIn::LastBodyOf(const QString &path) const
{
    // Later matches overwrite earlier ones, so the newest request wins. Without a match the object
    // stays empty and its values read as empty strings, which a comparison with an expected value
    // then catches.
    QJsonObject body;
    for (const STRecordedRequest &request : m_service->Service().Requests()) {
        if (request.path == path)
            body = request.JsonBody();
    }
    return body;
}

void TestOverseasSignIn::constructorChoosesThePage_data()
{
    // messageKey is the untranslated wording, translated in the test once the row's language is
    // set; empty means that no message is passed.
    QTest::addColumn<QString>("messageKey");
    QTest::addColumn<bool>("showLogin");
    QTest::addColumn<int>("page");
    // A message leads to the sign-in page although showLogin is false. The sign-up row has the
    // same flag but no message and ends on the create page.
    QTest::newRow("message") << "Login has expired. Please login again." << false << int(LoginPage);
    QTest::newRow("sign-in") << QString() << true << int(LoginPage);
    // The facade opens sign-up this way.
    QTest::newRow("sign-up") << QString() << false << int(CreatePage);
}

void TestOverseasSignIn::constructorChoosesThePage()
{
    QFETCH(QString, messageKey);
    QFETCH(bool, showLogin);
    QFETCH(int, page);
    // The library passes its messages translated.
    const QString message = messageKey.isEmpty() ? QString() : Tr(messageKey);
    RecordLastAccount(kEmail);
    QVERIFY(Open(message, showLogin));
    QCOMPARE(Stack()->currentIndex(), page);
    auto *line = Find<QLabel>("label_message");
    QCOMPARE(line->isVisible(), !message.isEmpty());
    QCOMPARE(line->text(), message);
    QCOMPARE(line->property("success").toBool(), false);
    // The recorded account fills the sign-in page and leaves the sign-up page's field empty.
    QCOMPARE(Find<QLineEdit>("edit_email", LoginPage)->text(), kEmail);
    QCOMPARE(Find<QLineEdit>("edit_email", CreatePage)->text(), QString());
    QCOMPARE(m_dialog->layoutDirection(), LanguageManager::GetInstance()->GetLayoutDirection());
    // Fixed on the first resize, so the sign-up page's row does not stretch it.
    auto *orLabel = Find<QLabel>("label_or", CreatePage);
    QCOMPARE(orLabel->minimumSize(), orLabel->sizeHint());
    QCOMPARE(orLabel->maximumSize(), orLabel->sizeHint());
    QVERIFY(!Find<QLineEdit>("edit_email", LoginPage)->testAttribute(Qt::WA_MacShowFocusRect));
    // The sign-up page's wrapped tip: no line indented, in Arabic either.
    if (page == CreatePage)
        QVERIFY(CWindowHarness::LinesShareLeadingEdge(Find<QLabel>("label_validTip", CreatePage)));
    if (!message.isEmpty())
        Grab("built with a message");
    else if (showLogin)
        Grab("sign-in empty");
    else
        Grab("sign-up empty");
    // A later update replaces the address that was filled in when the dialog was built.
    m_dialog->UpdateUI("bo@kxmember.test");
    QCOMPARE(Find<QLineEdit>("edit_email", LoginPage)->text(), QString("bo@kxmember.test"));
}

void TestOverseasSignIn::signInRefusesBadFieldsAndSendsNothing_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");

    const QString invalid = "Please enter a valid email address.";
    // Two blanks count as no address at all, so the message asks for one and does not call it
    // invalid.
    QTest::newRow("no e-mail") << "  " << kPassword << "edit_email"
                               << "Please enter an email address.";
    QTest::newRow("no @") << "ann.kxmember.test" << kPassword << "edit_email" << invalid;
    QTest::newRow("hyphen after @") << "ann@-kx.test" << kPassword << "edit_email" << invalid;
    QTest::newRow("quote after @") << "ann@\"kx.test" << kPassword << "edit_email" << invalid;
    QTest::newRow("nothing after the domain's first letter")
        << "ann@k" << kPassword << "edit_email" << invalid;
    QTest::newRow("no password") << kEmail << QString() << "edit_psw"
                                 << "Please enter a password.";
}

void TestOverseasSignIn::signInRefusesBadFieldsAndSendsNothing()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, field);
    QFETCH(QString, message);
    QVERIFY(Open());
    Type("edit_email", email, LoginPage);
    Type("edit_psw", password, LoginPage);
    Click("button_Login", LoginPage);

    // The field is already marked when the click returns, because these checks need no answer from
    // the service.
    auto *edit = Find<QLineEdit>(field, LoginPage);
    QVERIFY(IsMarked(edit));
    // A page has several tips under the same object name, so the test looks for one among them
    // that carries the message.
    const QList<QLabel *> tips = Stack()->widget(LoginPage)->findChildren<QLabel *>("label_tip");
    QVERIFY(std::any_of(tips.begin(), tips.end(), [&](QLabel *tip) {
        return tip->text() == Tr(message) && tip->isVisible();
    }));
    if (QTest::currentDataTag() == QLatin1String("no @"))
        Grab("sign-in marked");
    // Gives a request that was wrongly sent time to reach the service before the count is read.
    QTest::qWait(100);
    QCOMPARE(Service().RequestCount(), 0);

    // The next attempt clears the marks first.
    Type("edit_email", kEmail, LoginPage);
    // Three characters, which the sign-up form refuses with its 6-16 rule; here they have to reach
    // the service.
    Type("edit_psw", "abc", LoginPage);
    // The service records the request but gives no answer, so no result can mark the field again
    // or close the dialog before the checks below.
    Service().SetReply("/login", STScriptedReply::Withheld());
    Click("button_Login", LoginPage);
    QVERIFY(!IsMarked(edit));
    // The sign-in form leaves the password's length to the service.
    QVERIFY(Service().WaitForRequests(1));
    QCOMPARE(Service().Requests().at(0).path, QString("/login"));
}

void TestOverseasSignIn::networkDownSendsNothing()
{
    QVERIFY(Open());
    // Cut after the dialog is open: the network is looked up at the click, not when the dialog is
    // built.
    m_networkUp = false;
    Type("edit_email", kEmail, LoginPage);
    Type("edit_psw", kPassword, LoginPage);
    Click("button_Login", LoginPage);
    auto *line = Find<QLabel>("label_message");
    QVERIFY(line->isVisible());
    QCOMPARE(line->text(), Tr("Network error, please check your connection."));
    // The button has to be usable again so that the user can retry once the network is back.
    QVERIFY(Find<CGifButton>("button_Login")->isEnabled());
    QTest::qWait(100);
    QCOMPARE(Service().RequestCount(), 0);
}

void TestOverseasSignIn::passwordSignInClosesWithTheAccountRecorded()
{
    RecordLastAccount("earlier@kxmember.test");
    QVERIFY(Open());
    QCOMPARE(Find<QLineEdit>("edit_email", LoginPage)->text(), QString("earlier@kxmember.test"));
    auto *signUp = Find<QLabel>("label_signup", LoginPage);
    // The link colour is written into the label's text. QColor::name() gives lower-case hex, hence
    // the comparison without regard to case.
    QVERIFY(signUp->text().contains(m_dialog->linkColor().name(), Qt::CaseInsensitive));

    // The blanks on both sides have to be gone from the request and from the recorded account,
    // which are compared with the bare address below.
    Type("edit_email", " " + kEmail + " ", LoginPage);
    Type("edit_psw", kPassword, LoginPage);
    QSignalSpy results(&Handler(), &CMemberHandler::SignalLoginResult);
    QSignalSpy finished(m_dialog.data(), &QDialog::finished);
    Click("button_Login", LoginPage);

    // Loading until the answer: the page is disabled, its links greyed, the gif turning.
    auto *button = Find<CGifButton>("button_Login", LoginPage);
    QVERIFY(!button->isEnabled());
    QVERIFY(!Find<QLineEdit>("edit_email", LoginPage)->isEnabled());
    QVERIFY(!Find<QPushButton>("btn_have_invicode", LoginPage)->isEnabled());
    QVERIFY(signUp->text().contains(m_dialog->disabledLinkColor().name(), Qt::CaseInsensitive));
    // The turning gif is a QLabel with a movie inside the button, so it is found among the
    // button's children.
    const QList<QLabel *> labels = button->findChildren<QLabel *>();
    QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel *label) {
        return label->movie() && label->isVisible() && label->movie()->state() == QMovie::Running;
    }));
    Grab("sign-in loading");

    QVERIFY(results.wait(kAnswerWaitMs));
    QCOMPARE(results.at(0).at(0).toInt(), 200);
    // value() gives a default where at() would fail on an empty spy: without a finished signal
    // this reads 0, which differs from Accepted, and the test fails cleanly.
    QCOMPARE(finished.value(0).value(0).toInt(), int(QDialog::Accepted));
    QTRY_VERIFY(!m_dialog);
    const QJsonObject body = LastBodyOf("/login");
    QCOMPARE(body.value("email").toString(), kEmail);
    QCOMPARE(body.value("password").toString(), CPublicFunction::encryptMd5(kPassword));
    QVERIFY(!body.contains("code"));

    QCOMPARE(LastAccount(), kEmail);
    // The cache takes the result through a queued connection, so its state may change some time
    // after the dialog has handled the signal.
    QTRY_COMPARE(Cache().m_nMemberState, 1);
    QCOMPARE(Cache().m_stMemberInfo.email, kEmail);
    QVERIFY(!Cache().m_stMemberInfo.token.isEmpty());
    STMemberInfo stored;
    CParseMemberInfo::ReadMemberData(stored);
    // The token on disk and the one in the cache have to be the same, and the service has to know
    // it, or a later token sign-in could not use it.
    QCOMPARE(stored.token, Cache().m_stMemberInfo.token);
    QVERIFY(m_service->Store().AccountForToken(stored.token));
}

void TestOverseasSignIn::signInAnswerCodes_data()
{
    // An empty field name means that the message appears in the dialog's message line and no input
    // is marked.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    QTest::newRow("409") << 409 << "edit_psw"
                         << "Please enter the correct password.";
    QTest::newRow("410") << 410 << "edit_email"
                         << "This account doesn't exist.";
    QTest::newRow("412") << 412 << "edit_email"
                         << "Please enter a valid email address.";
    QTest::newRow("500") << 500 << QString() << "Request timeout, please try again.";
    QTest::newRow("403") << 403 << QString() << "Failed to login, please try again.";
}

void TestOverseasSignIn::signInAnswerCodes()
{
    QFETCH(int, code);
    QFETCH(QString, field);
    QFETCH(QString, message);
    QVERIFY(Open());
    // A queued reply answers one request and is then used up, while SetReply() goes on answering.
    // It has to be in place before the click.
    Service().QueueReply("/login", STScriptedReply::Json(code, "refused"));
    Type("edit_email", kEmail, LoginPage);
    Type("edit_psw", kPassword, LoginPage);
    QSignalSpy results(&Handler(), &CMemberHandler::SignalLoginResult);
    Click("button_Login", LoginPage);
    QVERIFY(results.wait(kAnswerWaitMs));

    // A refusal leaves the dialog open with its fields enabled again, so that the user can correct
    // the input.
    QVERIFY(m_dialog && m_dialog->isVisible());
    auto *line = Find<QLabel>("label_message");
    if (field.isEmpty()) {
        QVERIFY(line->isVisible());
        QCOMPARE(line->text(), Tr(message));
    } else {
        QVERIFY(!line->isVisible());
        QVERIFY(IsMarked(Find<QWidget>(field, LoginPage)));
        const QList<QLabel *> tips
            = Stack()->widget(LoginPage)->findChildren<QLabel *>("label_tip");
        QVERIFY(std::any_of(tips.begin(), tips.end(),
                            [&](QLabel *tip) { return tip->text() == Tr(message); }));
    }
    QVERIFY(Find<CGifButton>("button_Login", LoginPage)->isEnabled());
    QVERIFY(Find<QLineEdit>("edit_psw", LoginPage)->isEnabled());
    // A refused sign-in must not leave its address as the last account.
    QCOMPARE(LastAccount(), QString());
}

void TestOverseasSignIn::signUpOpensTheMemberCentreAfterThreeSeconds()
{
    // The store outlives the language rows and an address can be registered once, so each run
    // takes a new one: new-1 for the first row, new-2 for the second.
    static int s_signUps = 0;
    const QString email = QString("new-%1@kxmember.test").arg(++s_signUps);
    QVERIFY(Open(QString(), false));
    Type("edit_email", email, CreatePage);
    Type("edit_psw", kPassword, CreatePage);
    QSignalSpy created(&Handler(), &CMemberHandler::SignalCreateResult);
    Click("button_Create", CreatePage);
    QVERIFY(created.wait(kAnswerWaitMs));
    QCOMPARE(created.at(0).at(0).toInt(), 200);
    // Started just after the answer was handled, so it reads slightly less than the time the
    // dialog has been counting.
    QElapsedTimer sinceAnswer;
    sinceAnswer.start();

    auto *line = Find<QLabel>("label_message");
    QVERIFY(line->isVisible());
    QCOMPARE(line->text(), Tr("Register successfully, enter the member center in 3 seconds"));
    QCOMPARE(line->property("success").toBool(), true);
    // The button stays disabled during the countdown, so a second sign-up cannot be started.
    QVERIFY(!Find<CGifButton>("button_Create", CreatePage)->isEnabled());
    QCOMPARE(LastAccount(), email);
    QCOMPARE(LastBodyOf("/register").value("email").toString(), email);
    Grab("sign-up success");

    // The dialog closes by itself when the three seconds are over; 5000 ms leaves two seconds to
    // spare.
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog, 5000);
    // A coarse timer may fire up to 5 % early.
    QVERIFY(sinceAnswer.elapsed() >= 2850);
    QCOMPARE(m_opened.size(), 1);
    // The opened address carries a query, so the page is compared without it first and the whole
    // address against the handler's own afterwards.
    QCOMPARE(m_opened.at(0).toString(QUrl::RemoveQuery), kPages.accountCentre);
    QCOMPARE(m_opened.at(0).toString(), Handler().GetUrl(PageSignUp));
}

void TestOverseasSignIn::signUpRefusals_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    // 0 means that the form itself refuses and no request is sent; any other value is the code the
    // service is made to answer.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");

    const QString invalid = "Please enter a valid email address.";
    const QString length = "Password length must be 6-16 characters.";
    // 38 letters and the 12 characters of "@kxmember.tt" make exactly 50, the longest address
    // allowed. That row passes the form and is refused by the service with 406; one more letter
    // makes 51 and is stopped in the form.
    const QString local = QString(38, 'a');
    QTest::newRow("50 characters") << local + "@kxmember.tt" << kPassword << 406 << "edit_email"
                                   << "The email address has been registered.";
    QTest::newRow("51 characters") << local + "a@kxmember.tt" << kPassword << 0 << "edit_email"
                                   << "Email address must be no longer than 50 characters.";
    QTest::newRow("one-letter top level")
        << "bo@kxmember.t" << kPassword << 0 << "edit_email" << invalid;
    QTest::newRow("no e-mail") << QString() << kPassword << 0 << "edit_email"
                               << "Please enter an email address.";
    QTest::newRow("3-character password") << "bo@kxmember.test"
                                          << "abc" << 0 << "edit_psw" << length;
    // One character above the upper limit of 16.
    QTest::newRow("17-character password")
        << "bo@kxmember.test" << QString(17, 'p') << 0 << "edit_psw" << length;
    QTest::newRow("no password") << "bo@kxmember.test" << QString() << 0 << "edit_psw"
                                 << "Please enter a password.";
    QTest::newRow("412") << "bo@kxmember.test" << kPassword << 412 << "edit_email" << invalid;
    QTest::newRow("500") << "bo@kxmember.test" << kPassword << 500 << QString()
                         << "Request timeout, please try again.";
    QTest::newRow("other") << "bo@kxmember.test" << kPassword << 400 << QString()
                           << "Failed to register, please try again.";
}

void TestOverseasSignIn::signUpRefusals()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(int, code);
    QFETCH(QString, field);
    QFETCH(QString, message);
    QVERIFY(Open(QString(), false));
    if (code != 0)
        Service().QueueReply("/register", STScriptedReply::Json(code, "refused"));
    Type("edit_email", email, CreatePage);
    Type("edit_psw", password, CreatePage);
    QSignalSpy created(&Handler(), &CMemberHandler::SignalCreateResult);
    Click("button_Create", CreatePage);
    // With a scripted code there is a result signal to wait for. Without one nothing is expected
    // to happen, so a short pause shows that no request follows.
    if (code != 0)
        QVERIFY(created.wait(kAnswerWaitMs));
    else
        QTest::qWait(100);
    // Exactly one request for a refusal by the service and none for a refusal by the form.
    QCOMPARE(RequestsTo("/register"), code != 0 ? 1 : 0);

    auto *line = Find<QLabel>("label_message");
    if (field.isEmpty()) {
        QCOMPARE(line->text(), Tr(message));
    } else {
        QVERIFY(IsMarked(Find<QWidget>(field, CreatePage)));
        const QList<QLabel *> tips
            = Stack()->widget(CreatePage)->findChildren<QLabel *>("label_tip");
        QVERIFY(std::any_of(tips.begin(), tips.end(),
                            [&](QLabel *tip) { return tip->text() == Tr(message); }));
    }
    QVERIFY(Find<CGifButton>("button_Create", CreatePage)->isEnabled());
    QVERIFY(m_opened.isEmpty());
}

void TestOverseasSignIn::invalidInviteCodeSendsNoSignUp()
{
    QVERIFY(Open(QString(), false));
    // The pointer is kept across the steps below: the button shows and hides this same field.
    auto *invite = Find<QLineEdit>("lineedit_invicode", CreatePage);
    QVERIFY(!invite->isVisible());
    Click("btn_have_invicode", CreatePage);
    QVERIFY(invite->isVisible());
    Type("edit_email", "bo@kxmember.test", CreatePage);
    Type("edit_psw", kPassword, CreatePage);
    Type("lineedit_invicode", " NO-SUCH-CODE ", CreatePage);
    Click("button_Create", CreatePage);

    // The click returned only after the check had ended, so the request is already on record and
    // the field already marked. The blanks around the code were removed before sending.
    QCOMPARE(LastBodyOf("/get-activity-status").value("invite_code").toString(),
             QString("NO-SUCH-CODE"));
    QVERIFY(IsMarked(invite));
    const QList<QLabel *> tips = Stack()->widget(CreatePage)->findChildren<QLabel *>("label_tip");
    QVERIFY(std::any_of(tips.begin(), tips.end(), [](QLabel *tip) {
        return tip->text() == Tr("Invitation is invalid or expired.");
    }));
    QVERIFY(Find<CGifButton>("button_Create", CreatePage)->isEnabled());
    QTest::qWait(100);
    // The failed check has to stop the sign-up, not merely mark the field.
    QCOMPARE(RequestsTo("/register"), 0);

    // Hiding the field empties it and clears its mark.
    Click("btn_have_invicode", CreatePage);
    QVERIFY(!invite->isVisible());
    QCOMPARE(invite->text(), QString());
    QVERIFY(!IsMarked(invite));
}

void TestOverseasSignIn::linksOpenTheirPages()
{
    QVERIFY(Open());
    QCOMPARE(ClickLink(Find<QLabel>("label_fgt", LoginPage)), QString("Forgot"));
    QVERIFY(!m_opened.isEmpty());
    QCOMPARE(m_opened.last().toString(QUrl::RemoveQuery), kPages.forgotPassword);

    // This link changes the page inside the dialog and opens no browser page.
    QVERIFY(!ClickLink(Find<QLabel>("label_signup", LoginPage)).isEmpty());
    QCOMPARE(Stack()->currentIndex(), int(CreatePage));
    m_opened.clear();
    auto *policy = Find<QLabel>("label_policy", CreatePage);
    QCOMPARE(ClickLink(policy, "Terms"), QString("Terms"));
    QCOMPARE(m_opened.last(), QUrl(kPages.terms));
    // The search may hit the Terms link again before it reaches Policy, so the last opened page is
    // the one that counts.
    QCOMPARE(ClickLink(policy, "Policy"), QString("Policy"));
    QCOMPARE(m_opened.last(), QUrl(kPages.privacy));

    QVERIFY(!ClickLink(Find<QLabel>("label_back", CreatePage)).isEmpty());
    QCOMPARE(Stack()->currentIndex(), int(LoginPage));
}

void TestOverseasSignIn::linksOpenPagesOfTheLocalService()
{
    // As the demo's and the real-display test's bundles name them.
    QVERIFY(m_service->UseInBundle(m_service->OwnPages()));
    // The failing checks of Qt Test return from the function, so a guard at scope exit puts the
    // default pages back on those paths too.
    const auto restore = qScopeGuard([this] { m_service->UseInBundle(); });
    QVERIFY(Open());
    // Maps the expected page title to the opened address. Keys have to be unique, so a second page
    // with the same title gets a suffix in brackets.
    QMap<QString, QUrl> opened;
    QCOMPARE(ClickLink(Find<QLabel>("label_fgt", LoginPage)), QString("Forgot"));
    opened.insert("Reset password", m_opened.last());
    QVERIFY(!ClickLink(Find<QLabel>("label_signup", LoginPage)).isEmpty());
    auto *policy = Find<QLabel>("label_policy", CreatePage);
    QCOMPARE(ClickLink(policy, "Terms"), QString("Terms"));
    opened.insert("Terms and conditions", m_opened.last());
    QCOMPARE(ClickLink(policy, "Policy"), QString("Policy"));
    opened.insert("Privacy policy", m_opened.last());
    // The account centre, which a sign-up opens, and the member's own pages below it.
    opened.insert("Account centre", QUrl(Handler().GetUrl(PageSignUp)));
    opened.insert("Account centre (user guide)", QUrl(Handler().GetUrl(PageUserGuide)));

    for (auto page = opened.cbegin(); page != opened.cend(); ++page) {
        QCOMPARE(page.value().scheme(), QString("https"));
        // Cuts the suffix off again: "Account centre (user guide)" becomes "Account centre", while
        // "Privacy policy" has no " (" and stays whole.
        QCOMPARE(CAccountService::PageTitle(page.value()), page.key().section(" (", 0, 0));
    }
}

void TestOverseasSignIn::providerSignInPollsUntilCompleted()
{
    // A different account is recorded first, so the check at the end proves that the sign-in
    // replaced it.
    RecordLastAccount("someone-else@kxmember.test");
    Cache().SetRequestLoginMS(200);
    QVERIFY(Open());
    Click("btn_have_invicode", LoginPage);
    // Created in the store, so the invitation check before the provider request succeeds.
    const STInviteCode invite = m_service->Store().CreateInviteCode("spring");
    Type("lineedit_invicode", invite.code, LoginPage);
    Click("button_third_party_google_login", LoginPage);

    QCOMPARE(Stack()->currentIndex(), int(WaitingPage));
    QCOMPARE(Find<QLabel>("label_third_party_waiting_tip", WaitingPage)->text(),
             Tr("Please wait, the program will automatically login for you after successfully "
                "logging in your %1 ID in the browser.")
                 .arg("Google"));
    QVERIFY(Find<QLabel>("label_third_party_loading", WaitingPage)->movie()->state()
            == QMovie::Running);
    // The page opens once the service has answered /auth-login with its address.
    QTRY_COMPARE_WITH_TIMEOUT(m_opened.size(), 1, kAnswerWaitMs);
    const QJsonObject auth = LastBodyOf("/auth-login");
    QCOMPARE(auth.value("provider").toString(), QString("google"));
    QCOMPARE(auth.value("invicode").toString(), invite.code);
    const QString loginCode = auth.value("software_login_code").toString();
    // QUuid is null for text that is not a UUID, so this checks the form of the code as well as
    // its presence.
    QVERIFY(!QUuid(loginCode).isNull());
    QCOMPARE(m_opened.at(0).scheme(), QString("https"));
    QCOMPARE(m_opened.at(0).path(), QString("/auth-page/google"));
    Grab("waiting");

    // Polls while the browser sign-in is pending.
    QTRY_VERIFY_WITH_TIMEOUT(RequestsTo("/check-tourists-login") >= 2, 5000);
    // The polls have to carry the code sent with /auth-login, since that code ties the browser
    // sign-in to this dialog.
    QCOMPARE(LastBodyOf("/check-tourists-login").value("software_login_code").toString(),
             loginCode);
    QVERIFY(m_dialog);
    // Stands for the user finishing in the browser. A following poll then gets a token, with which
    // the dialog signs in.
    QVERIFY(m_service->Store().CompleteSignIn(loginCode, m_account.memberId, false));
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialog, kAnswerWaitMs);

    const QJsonObject login = LastBodyOf("/login");
    QVERIFY(!login.value("token").toString().isEmpty());
    // The sign-in after the browser step goes by token and carries no address.
    QVERIFY(!login.contains("email"));
    QCOMPARE(Cache().m_nMemberState, 1);
    QCOMPARE(LastAccount(), kEmail);
    const int polls = RequestsTo("/check-tourists-login");
    // 500 ms is two and a half poll intervals of 200 ms, so an unchanged count shows that polling
    // has stopped.
    QTest::qWait(500);
    QCOMPARE(RequestsTo("/check-tourists-login"), polls);
}

void TestOverseasSignIn::providerDeadlineAndBack()
{
    // Polls every 300 ms against a deadline of 1 s leave room for about three polls before the
    // dialog gives up.
    Cache().SetRequestLoginMS(300);
    Cache().SetCheckLoginTimeoutS(1);
    // Started from the sign-up page, because going back has to return to the page the user came
    // from.
    QVERIFY(Open(QString(), false));
    Click("button_third_party_apple_login", CreatePage);
    QCOMPARE(Stack()->currentIndex(), int(WaitingPage));
    QTRY_COMPARE_WITH_TIMEOUT(Stack()->currentIndex(), int(NotDetectedPage), 10000);
    QVERIFY(RequestsTo("/check-tourists-login") >= 1);
    QCOMPARE(Find<QLabel>("label_third_party_loading", WaitingPage)->movie()->state(),
             QMovie::NotRunning);
    Grab("not detected");
    QVERIFY(!ClickLink(Find<QLabel>("label_back", NotDetectedPage)).isEmpty());
    QCOMPARE(Stack()->currentIndex(), int(CreatePage));

    // Back on the waiting page stops the poll, and its late answers are ignored.
    Cache().SetCheckLoginTimeoutS(600);
    // The answer takes 400 ms, longer than the 300 ms interval, so one can still be under way when
    // Back is clicked. It carries a token, which would lead to a /login request if it were not
    // ignored.
    Service().SetReply(
        "/check-tourists-login",
        STScriptedReply::Json(200, "success", QJsonObject {{"token", "late-token"}}).Delayed(400));
    Click("button_third_party_apple_login", CreatePage);
    QTRY_VERIFY_WITH_TIMEOUT(RequestsTo("/check-tourists-login") >= 2, 5000);
    QVERIFY(!ClickLink(Find<QLabel>("label_back", WaitingPage)).isEmpty());
    QCOMPARE(Stack()->currentIndex(), int(CreatePage));
    const int polls = RequestsTo("/check-tourists-login");
    // Covers the 400 ms delay of a late answer and three more poll intervals.
    QTest::qWait(1000);
    QCOMPARE(RequestsTo("/check-tourists-login"), polls);
    QCOMPARE(RequestsTo("/login"), 0);
    QVERIFY(m_dialog);
}

void TestOverseasSignIn::lateAnswerOfAnEarlierClickIsDropped()
{
    QVERIFY(Open());
    const QString page = m_service->BaseUrl() + "/auth-page/google";
    // The 800 ms leave time to go back and choose another provider before this first answer
    // arrives.
    Service().QueueReply(
        "/auth-login",
        STScriptedReply::Json(200, "success", QJsonObject {{"url", page}}).Delayed(800));
    Service().QueueReply("/auth-login", STScriptedReply::Withheld());
    QSignalSpy answers(&Handler(), &CMemberHandler::SignalGetThirdPartyAuthLoginInfoResult);
    Click("button_third_party_google_login", LoginPage);
    // The first request takes the delayed reply, the second the withheld one.
    QVERIFY(Service().WaitForRequests(1));
    QVERIFY(!ClickLink(Find<QLabel>("label_back", WaitingPage)).isEmpty());
    Click("button_third_party_facebook_login", LoginPage);
    QTRY_COMPARE(RequestsTo("/auth-login"), 2);
    QCOMPARE(Stack()->currentIndex(), int(WaitingPage));

    // Only the first request can be answered, as the second is withheld, so this signal belongs to
    // the click that was given up.
    QVERIFY(answers.wait(kAnswerWaitMs));
    QTest::qWait(100);
    // The late answer holds a usable page address; opening it or starting to poll would mix the
    // first provider into the second one's sign-in.
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(Stack()->currentIndex(), int(WaitingPage));
    QCOMPARE(RequestsTo("/check-tourists-login"), 0);
}

void TestOverseasSignIn::unfinishedProviderAnswersKeepPolling()
{
    Cache().SetRequestLoginMS(150);
    QVERIFY(Open());
    // A token sign-in with an empty token would sign in with the stored one.
    Service().SetReply("/check-tourists-login",
                       STScriptedReply::Json(200, "success", QJsonObject {{"token", ""}}));
    Click("button_third_party_google_login", LoginPage);
    // Three polls show that a successful answer with an empty token is taken as unfinished,
    // neither as a sign-in nor as a failure.
    QTRY_VERIFY_WITH_TIMEOUT(RequestsTo("/check-tourists-login") >= 3, 5000);
    QCOMPARE(Stack()->currentIndex(), int(WaitingPage));
    QCOMPARE(RequestsTo("/login"), 0);
    QVERIFY(!Find<QLabel>("label_message")->isVisible());

    // A refusal while the network is down says so and polls on.
    Service().ClearReplies();
    // The flag affects what the dialog reports here; the polls themselves still reach the local
    // service, as the growing count below shows.
    m_networkUp = false;
    const int polls = RequestsTo("/check-tourists-login");
    QTRY_VERIFY(Find<QLabel>("label_message")->isVisible());
    QCOMPARE(Find<QLabel>("label_message")->text(),
             Tr("Network error, please check your connection."));
    // Counted from the value taken before, so the two further polls fall after the network went
    // down.
    QTRY_VERIFY_WITH_TIMEOUT(RequestsTo("/check-tourists-login") >= polls + 2, 5000);
    QCOMPARE(Stack()->currentIndex(), int(WaitingPage));
}

void TestOverseasSignIn::refusedTokenSignInShowsNotDetected()
{
    Cache().SetRequestLoginMS(150);
    QVERIFY(Open());
    Click("button_third_party_google_login", LoginPage);
    QTRY_COMPARE_WITH_TIMEOUT(m_opened.size(), 1, kAnswerWaitMs);
    // The host's own sign-in is in flight, so the handler refuses the dialog's.
    Service().SetReply("/login", STScriptedReply::Withheld());
    // Called on the handler directly, as the host would, and left unanswered so that it stays in
    // flight.
    QVERIFY(Handler().LogIn(kEmail, kPassword, QString(), QString()));
    QTRY_COMPARE(RequestsTo("/login"), 1);
    const QString loginCode = LastBodyOf("/auth-login").value("software_login_code").toString();
    QVERIFY(m_service->Store().CompleteSignIn(loginCode, m_account.memberId, false));
    // The poll gets its token, but the sign-in with it is refused, so the dialog gives up with
    // this page and does not wait on.
    QTRY_COMPARE_WITH_TIMEOUT(Stack()->currentIndex(), int(NotDetectedPage), 5000);
    const int polls = RequestsTo("/check-tourists-login");
    QTest::qWait(500);
    QCOMPARE(RequestsTo("/check-tourists-login"), polls);
    // Still the host's one request: the refused sign-in sent nothing.
    QCOMPARE(RequestsTo("/login"), 1);
}

void TestOverseasSignIn::providerPageMustBeHttps_data()
{
    QTest::addColumn<QString>("url");
    // True makes the browser hook report failure for an address that is itself acceptable.
    QTest::addColumn<bool>("refusedByBrowser");
    QTest::newRow("http") << "http://127.0.0.1/auth-page/google" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    // Three slashes leave the host empty, so the right scheme alone is not enough.
    QTest::newRow("no host") << "https:///auth-page/google" << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("browser refuses") << "https://127.0.0.1/auth-page/google" << true;
}

void TestOverseasSignIn::providerPageMustBeHttps()
{
    QFETCH(QString, url);
    QFETCH(bool, refusedByBrowser);
    Cache().SetRequestLoginMS(100);
    // Still records the address but returns false, which is why one opened page is expected for
    // that row and none for the others.
    if (refusedByBrowser)
        CUrlOpener::SetBrowser([this](const QUrl &page) {
            m_opened << page;
            return false;
        });
    QVERIFY(Open());
    Service().QueueReply("/auth-login",
                         STScriptedReply::Json(200, "success", QJsonObject {{"url", url}}));
    Click("button_third_party_google_login", LoginPage);
    QTRY_COMPARE_WITH_TIMEOUT(Stack()->currentIndex(), int(NotDetectedPage), kAnswerWaitMs);
    QCOMPARE(m_opened.size(), refusedByBrowser ? 1 : 0);
    // Three poll intervals of 100 ms, long enough for polling to show if it had been started.
    QTest::qWait(300);
    QCOMPARE(RequestsTo("/check-tourists-login"), 0);
    // The hook is global and initTestCase() sets it once, so the accepting one has to be put back
    // for the tests that follow.
    CUrlOpener::SetBrowser([this](const QUrl &page) {
        m_opened << page;
        return true;
    });
}

void TestOverseasSignIn::providerVisibility_data()
{
    // A provider is shown if the service supports it and the host has not disabled it. With
    // Facebook both supported and disabled nothing is left, and the whole frame disappears.
    QTest::addColumn<QStringList>("supported");
    QTest::addColumn<QVector<ENThirdLoginType>>("disabled");
    QTest::addColumn<QStringList>("shown");

    const QStringList all = {"Google", "Apple", "Facebook"};
    QTest::newRow("all") << all << QVector<ENThirdLoginType>()
                         << QStringList {"google", "apple", "facebook"};
    QTest::newRow("the host disables Apple")
        << all << QVector<ENThirdLoginType> {ThirdLoginApple} << QStringList {"google", "facebook"};
    QTest::newRow("the service enables Google")
        << QStringList {"Google"} << QVector<ENThirdLoginType>() << QStringList {"google"};
    QTest::newRow("enabled and disabled")
        << QStringList {"Facebook"} << QVector<ENThirdLoginType> {ThirdLoginFacebook}
        << QStringList();
    QTest::newRow("none") << QStringList() << QVector<ENThirdLoginType>() << QStringList();
}

void TestOverseasSignIn::providerVisibility()
{
    QFETCH(QStringList, supported);
    QFETCH(QVector<ENThirdLoginType>, disabled);
    QFETCH(QStringList, shown);
    // Both lists are set before Open(), so the dialog is built with them.
    Cache().SetOnlineSupportedTPLType(supported);
    Cache().DisableThirdPartyLoginType(disabled);
    QVERIFY(Open());
    for (const int page : {int(LoginPage), int(CreatePage)}) {
        for (const QString provider : {"google", "apple", "facebook"}) {
            auto *button
                = Find<QPushButton>(QString("button_third_party_%1_login").arg(provider), page);
            // isHidden() tells whether the button itself was hidden. isVisible() would be false
            // for all buttons on the page that is not current.
            QCOMPARE(!button->isHidden(), shown.contains(provider));
        }
        QCOMPARE(!Find<QFrame>("frame_third_party", page)->isHidden(), !shown.isEmpty());
    }
}

void TestOverseasSignIn::closeDuringInviteCheckSendsNothing_data()
{
    QTest::addColumn<QString>("start"); // the button that starts the check
    QTest::addColumn<QString>("request"); // what it would send after the check
    QTest::newRow("create") << "button_Create"
                            << "/register";
    QTest::newRow("provider") << "button_third_party_google_login"
                              << "/auth-login";
}

void TestOverseasSignIn::closeDuringInviteCheckSendsNothing()
{
    QFETCH(QString, start);
    QFETCH(QString, request);
    QVERIFY(Open(QString(), false));
    // The answer takes 1500 ms, so the close click at 300 ms falls well inside the wait.
    Service().QueueReply(
        "/get-activity-status",
        STScriptedReply::Json(200, "success", QJsonObject {{"status", "1"}}).Delayed(1500));
    Click("btn_have_invicode", CreatePage);
    Type("edit_email", "bo@kxmember.test", CreatePage);
    Type("edit_psw", kPassword, CreatePage);
    Type("lineedit_invicode", "SPRING-1", CreatePage);
    // The close button is clicked while the check waits for its answer.
    auto *close = Find<QPushButton>("btn_close");
    // Armed before Click(), which does not return until the check is over. The button as context
    // drops the timer if the button is destroyed first.
    QTimer::singleShot(300, close, [close] { QTest::mouseClick(close, Qt::LeftButton); });
    Click(start, CreatePage);

    QTRY_VERIFY(!m_dialog);
    QCOMPARE(RequestsTo("/get-activity-status"), 1);
    // Leaves time for the follow-up request, which the closed dialog must not send.
    QTest::qWait(300);
    QCOMPARE(RequestsTo(request), 0);
}

void TestOverseasSignIn::silentSignInOfTheHostChangesNothing_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("200") << 200;
    QTest::newRow("409") << 409;
}

void TestOverseasSignIn::silentSignInOfTheHostChangesNothing()
{
    QFETCH(int, code);
    QVERIFY(Open());
    // Gives the field some content, so a mark set by the host's result would have something to
    // refer to.
    Type("edit_email", "ann@kx", LoginPage);
    if (code != 200)
        Service().QueueReply("/login", STScriptedReply::Json(code, "refused"));
    const QString token = m_service->Store().IssueToken(m_account.memberId);
    QSignalSpy results(&Handler(), &CMemberHandler::SignalLoginResult);
    // Bypasses the dialog, which still receives the handler's result signal and has to see that
    // the sign-in was not its own.
    QVERIFY(Handler().LogInByToken(token));
    QVERIFY(results.wait(kAnswerWaitMs));
    QCOMPARE(results.at(0).at(0).toInt(), code);
    QTest::qWait(100);

    // A 200 for the dialog's own sign-in would have closed it, and a 409 would have marked
    // edit_psw.
    QVERIFY(m_dialog && m_dialog->isVisible());
    QVERIFY(!IsMarked(Find<QWidget>("edit_email", LoginPage)));
    QVERIFY(!IsMarked(Find<QWidget>("edit_psw", LoginPage)));
    const QList<QLabel *> tips = Stack()->widget(LoginPage)->findChildren<QLabel *>("label_tip");
    QVERIFY(
        std::all_of(tips.begin(), tips.end(), [](QLabel *tip) { return tip->text().isEmpty(); }));
    QVERIFY(!Find<QLabel>("label_message")->isVisible());
    // Holds for the successful row too: the host's silent sign-in does not change the last
    // account.
    QCOMPARE(LastAccount(), QString());
}

void TestOverseasSignIn::closeStopsASignInOnlyWithoutToken_data()
{
    QTest::addColumn<bool>("tokenStored");
    QTest::newRow("no token") << false;
    QTest::newRow("token stored") << true;
}

void TestOverseasSignIn::closeStopsASignInOnlyWithoutToken()
{
    QFETCH(bool, tokenStored);
    QVERIFY(Open());
    // Keeps the sign-in in flight, so closing meets a request that is still open.
    Service().SetReply("/login", STScriptedReply::Withheld());
    Type("edit_email", kEmail, LoginPage);
    Type("edit_psw", kPassword, LoginPage);
    QSignalSpy results(&Handler(), &CMemberHandler::SignalLoginResult);
    Click("button_Login", LoginPage);
    QVERIFY(Service().WaitForRequests(1));
    // Set in the cache while the request is running, so the dialog finds a token when it closes.
    if (tokenStored)
        Cache().m_stMemberInfo.token = "stored-token";
    Click("btn_close");
    QTRY_VERIFY(!m_dialog);
    if (tokenStored) {
        // With a token present the sign-in is left running, and as its reply is withheld no result
        // may appear.
        QTest::qWait(500);
        QCOMPARE(results.size(), 0);
    } else {
        // Without a token closing stops the request, and the handler reports one result with code
        // 501.
        QTRY_COMPARE(results.size(), 1);
        QCOMPARE(results.at(0).at(0).toInt(), 501);
    }
    Cache().m_stMemberInfo.token.clear();
}

// Supplies main() for the test class. The moc file is included below because a Q_OBJECT class
// defined in a .cpp needs its generated code in the same unit.
KX_WINDOW_TEST_MAIN(TestOverseasSignIn)
#include "tst_overseassignin.moc"
