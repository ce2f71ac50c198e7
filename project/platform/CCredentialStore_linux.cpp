#include "CCredentialStore.h"

#include "KXLog.h"

#include <QEventLoop>
#include <QHash>
#include <QPair>
#include <QTimer>

#include <qt5keychain/keychain.h>

#include <functional>

namespace {

// A store that has not answered by then is taken as unavailable for that call.
constexpr int kWaitMs = 5000;

using CredentialId = QPair<QString, QString>;

struct STStoreState
{
    QHash<CredentialId, QString> memory;
    // Jobs that timed out and still run; later jobs would only queue behind them.
    int abandonedJobs = 0;
    bool failureLogged = false;
};

STStoreState &State()
{
    static STStoreState state;
    return state;
}

struct STJobOutcome
{
    bool answered = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString errorText;
    QString text;
};

void LogFailureOnce(const QString &reason)
{
    STStoreState &state = State();
    if (state.failureLogged)
        return;
    state.failureLogged = true;
    KXLOG_TEXT(QString("credential store unavailable, secrets kept in memory: %1").arg(reason));
}

// Runs the job until it ends or the wait is over; a job left behind deletes itself when it ends.
STJobOutcome Run(QKeychain::Job *job)
{
    STJobOutcome outcome;
    job->setAutoDelete(true);
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *finished) {
        outcome.answered = true;
        outcome.error = finished->error();
        outcome.errorText = finished->errorString();
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(finished))
            outcome.text = read->textData();
        loop.quit();
    });
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    job->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!outcome.answered) {
        ++State().abandonedJobs;
        QObject::connect(job, &QKeychain::Job::finished, job, [] { --State().abandonedJobs; });
        LogFailureOnce("no answer");
    } else if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound) {
        LogFailureOnce(outcome.errorText);
    }
    return outcome;
}

bool StoreBusy()
{
    if (State().abandonedJobs == 0)
        return false;
    LogFailureOnce("an earlier request is still pending");
    return true;
}

bool Succeeded(const STJobOutcome &outcome, bool missingIsFine)
{
    return outcome.answered
        && (outcome.error == QKeychain::NoError
            || (missingIsFine && outcome.error == QKeychain::EntryNotFound));
}

template<typename Job> Job *NewJob(const CredentialId &id)
{
    auto *job = new Job(id.first);
    job->setKey(id.second);
    return job;
}

// A change the store does not take leaves in memory what later reads of this process see.
bool Change(const CredentialId &id, const std::function<QKeychain::Job *()> &makeJob,
            bool missingIsFine, const QString &seenValue)
{
    STStoreState &state = State();
    if (!StoreBusy() && Succeeded(Run(makeJob()), missingIsFine)) {
        state.memory.remove(id);
        return true;
    }
    state.memory.insert(id, seenValue);
    return false;
}

} // namespace

bool CCredentialStore::Set(const QString &service, const QString &key, const QString &value)
{
    const CredentialId id(service, key);
    const auto makeJob = [&]() -> QKeychain::Job * {
        auto *job = NewJob<QKeychain::WritePasswordJob>(id);
        job->setTextData(value);
        return job;
    };
    return Change(id, makeJob, false, value);
}

QString CCredentialStore::Get(const QString &service, const QString &key)
{
    const CredentialId id(service, key);
    const auto kept = State().memory.constFind(id);
    if (kept != State().memory.constEnd())
        return *kept;
    if (StoreBusy())
        return QString();
    const STJobOutcome outcome = Run(NewJob<QKeychain::ReadPasswordJob>(id));
    return Succeeded(outcome, false) ? outcome.text : QString();
}

bool CCredentialStore::Remove(const QString &service, const QString &key)
{
    const CredentialId id(service, key);
    return Change(
        id, [&]() -> QKeychain::Job * { return NewJob<QKeychain::DeletePasswordJob>(id); }, true,
        QString());
}
