// A host application in its bundle, built as an outside host is: only the facade's header set
// and Qt. It runs one scenario of a process's life with the facade and journals, one line each
// to stdout:
//   event <ms> <signal> <arguments...> state=<member state>
//   prompt <ms> <dialog class> <message>
//   info <what> <value>
// Scenarios: signin (types the account of KX_HOST_EMAIL and KX_HOST_PASSWORD into the dialog),
// start, language-early, pid-letters, threads, parents, parent-dies, facade-only (made, not
// started). KX_HOST_CA_FILE names the
// test CA the account service's certificate comes from.

#include "CFacadeJournal.h"
#include "CMemberManager.h"
#include "CPromptWatcher.h"

#include <QApplication>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

const QString kProductId = "7";

void TrustTestCa()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(
        QSslCertificate::fromPath(qEnvironmentVariable("KX_HOST_CA_FILE")));
    QSslConfiguration::setDefaultConfiguration(configuration);
}

QTextStream &Out()
{
    static QTextStream out(stdout);
    return out;
}

void Line(const QString &text)
{
    Out() << text << '\n';
    Out().flush();
}

void Info(const QString &what, const QVariant &value)
{
    Line(QString("info %1 %2").arg(what, value.toString()));
}

} // namespace

// The host's main window; the facade's parent unless a scenario gives it another.
class CTestHost : public QWidget
{
public:
    explicit CTestHost(const QString &scenario)
        : m_scenario(scenario)
    {
        resize(800, 600);
        m_watcher.SetObserver([this](const CPromptWatcher::STPrompt &prompt) {
            Line(QString("prompt %1 %2 %3")
                     .arg(m_clock.elapsed())
                     .arg(prompt.className, prompt.message));
        });
        m_clock.start();
    }

    void Run()
    {
        using Scenario = void (CTestHost::*)();
        const QMap<QString, Scenario> scenarios {
            {"signin", &CTestHost::SignIn},
            {"start", &CTestHost::Start},
            {"language-early", &CTestHost::LanguageEarly},
            {"pid-letters", &CTestHost::ProductIdOfLetters},
            {"threads", &CTestHost::Threads},
            {"parents", &CTestHost::Parents},
            {"parent-dies", &CTestHost::ParentDies},
            {"facade-only", &CTestHost::FacadeOnly},
        };
        const Scenario scenario = scenarios.value(m_scenario);
        if (!scenario) {
            Info("unknown-scenario", m_scenario);
            qApp->exit(2);
            return;
        }
        (this->*scenario)();
    }

private:
    // The facade under this window, journalled.
    CMemberManager *Member(QObject *parent)
    {
        CMemberManager *member = CMemberManager::GetInstance(parent);
        auto *journal = new CFacadeJournal(member, member);
        journal->SetObserver([this](const CFacadeJournal::STEvent &event) {
            QStringList arguments;
            for (const QVariant &argument : event.arguments)
                arguments << argument.toString();
            Line(QString("event %1 %2 %3 state=%4")
                     .arg(m_clock.elapsed())
                     .arg(event.name, arguments.join(' '))
                     .arg(event.state));
        });
        return member;
    }

    void StartFacade(const QString &productId = kProductId)
    {
        CMemberManager *member = Member(this);
        member->InitData(productId, "kxbrand", "Studio", true);
        Info("state-after-init", member->GetMemberState());
        Info("language-set", m_clock.elapsed());
        member->SetCurrentLanguage("English");
    }

    void QuitAfter(int ms) { QTimer::singleShot(ms, qApp, &QCoreApplication::quit); }

    void Start()
    {
        StartFacade();
        QuitAfter(qEnvironmentVariableIntValue("KX_HOST_RUN_MS"));
    }

    void SignIn()
    {
        StartFacade();
        m_watcher.SetAction([](QDialog *dialog) {
            if (!CPromptWatcher::TypeAndLogIn(dialog, qEnvironmentVariable("KX_HOST_EMAIL"),
                                              qEnvironmentVariable("KX_HOST_PASSWORD")))
                Info("no-sign-in-page", dialog->metaObject()->className());
        });
        QTimer::singleShot(500, this, [this] {
            CMemberManager::GetInstance()->ShowLoginDialog(this, true);
            Info("dialog-closed", m_clock.elapsed());
            // The follow-up writes the member's profile and benefits.
            QuitAfter(2000);
        });
    }

    // Two languages before InitData: only the latest may be loaded, once.
    void LanguageEarly()
    {
        CMemberManager *member = Member(this);
        member->SetCurrentLanguage("Arabic");
        member->SetCurrentLanguage("English");
        QTimer::singleShot(1500, this,
                           [member] { member->InitData(kProductId, "kxbrand", "Studio", true); });
        QuitAfter(4500);
    }

    // An id that is empty once its letters p are removed never starts the member centre.
    void FacadeOnly()
    {
        Member(this);
        QuitAfter(0);
    }

    void ProductIdOfLetters()
    {
        StartFacade("pP");
        QuitAfter(3500);
    }

    void Threads()
    {
        CMemberManager *member = Member(this);
        QThread *worker
            = QThread::create([member] { member->InitData("8", "kxbrand", "Studio", true); });
        worker->start();
        worker->wait();
        delete worker;
        Info("initialized-off-thread", member->property("initialized").toBool());
        member->InitData(kProductId, "kxbrand", "Studio", true);
        Info("initialized", member->property("initialized").toBool());
        member->InitData("9", "otherbrand", "Other", false);
        member->SetCurrentLanguage("English");
        QuitAfter(2500);
    }

    void Parents()
    {
        auto *first = new QWidget;
        auto *second = new QWidget(this);
        QPointer<CMemberManager> member = CMemberManager::GetInstance(nullptr);
        Info("parent-null", member->parent() == nullptr);
        Info("same-facade", CMemberManager::GetInstance(first) == member);
        Info("parent-first", member->parent() == first);
        CMemberManager::GetInstance(second);
        Info("parent-kept", member->parent() == first);
        member->InitData(kProductId, "kxbrand", "Studio", true);
        delete first;
        Info("died-with-parent", member.isNull());
        CMemberManager *next = CMemberManager::GetInstance(second);
        Info("new-parent", next->parent() == second);
        Info("new-initialized", next->property("initialized").toBool());
        next->InitData(kProductId, "kxbrand", "Studio", true);
        Info("new-initialized-after", next->property("initialized").toBool());
        // Not at once: the start-up worker of InitData must finish before the application goes.
        QuitAfter(1500);
    }

    // The host's window, and with it the facade, goes while a prompt of the facade is open.
    void ParentDies()
    {
        auto *window = new QWidget;
        window->resize(600, 400);
        window->show();
        CMemberManager *member = Member(window);
        member->InitData(kProductId, "kxbrand", "Studio", true);
        member->SetCurrentLanguage("English");
        QPointer<CMemberManager> guard(member);
        m_watcher.SetAction([window](QDialog *) { delete window; });
        QTimer::singleShot(800, this, [this, member, guard] {
            member->DealErrorCode(401, false);
            Info("prompt-returned-facade-alive", !guard.isNull());
            m_watcher.SetAction({});
            auto *next = Member(this);
            Info("new-initialized", next->property("initialized").toBool());
            next->InitData(kProductId, "kxbrand", "Studio", true);
            Info("new-initialized-after", next->property("initialized").toBool());
            next->OpenMemberWindow("Again", this);
            Info("done", m_clock.elapsed());
            QuitAfter(700);
        });
    }

    const QString m_scenario;
    CPromptWatcher m_watcher;
    QElapsedTimer m_clock;
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TrustTestCa();
    CTestHost host(app.arguments().value(1));
    host.show();
    QTimer::singleShot(0, &host, &CTestHost::Run);
    return app.exec();
}
