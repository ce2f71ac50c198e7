/*
 * Sends each request to the keychain thread and falls back to a table in memory when the store
 * does not take a change. Set and Remove share Change, which updates that table after the store's
 * outcome is known; Get looks in the table first and asks the store only when the entry is not
 * there. The table and the log flag share one mutex, which is never held while a request runs.
 */
#include "CCredentialStore.h"

#include "CKeychainThread.h"
#include "KXLog.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>

namespace {

// A store that has not answered by then is taken as unavailable for that call.
constexpr int kWaitMs = 5000;

using CredentialId = QPair<QString, QString>;

// An entry in memory overrides the store for its service and key, even when its value is empty.
struct STStoreState
{
    QMutex mutex;
    QHash<CredentialId, QString> memory;
    bool failureLogged = false;
};

STStoreState &State()
{
    // Created at the first call, which C++ makes thread-safe, so it is ready even for callers that
    // run during static initialisation.
    static STStoreState state;
    return state;
}

// Logs the first failure of the process only; later ones stay silent, even for another reason.
void LogFailureOnce(const QString &reason)
{
    STStoreState &state = State();
    {
        QMutexLocker locker(&state.mutex);
        if (state.failureLogged)
            return;
        state.failureLogged = true;
    }
    KXLOG_TEXT(QString("credential store unavailable, secrets kept in memory: %1").arg(reason));
}

// The job's outcome; unanswered, without a job, while one given up on earlier still runs.
STKeychainOutcome Run(const STKeychainRequest &request)
{
    // Giving up at once means that a Set is kept in memory only and a Get returns the empty text,
    // without another wait.
    if (CKeychainThread::Busy()) {
        LogFailureOnce("an earlier request is still pending");
        return STKeychainOutcome();
    }
    const STKeychainOutcome outcome = CKeychainThread::Run(request, kWaitMs);
    // A missing entry is a normal answer and not logged as a failure.
    if (!outcome.answered)
        LogFailureOnce("no answer");
    else if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound)
        LogFailureOnce(outcome.errorText);
    return outcome;
}

bool Succeeded(const STKeychainOutcome &outcome, bool missingIsFine)
{
    return outcome.answered
        && (outcome.error == QKeychain::NoError
            || (missingIsFine && outcome.error == QKeychain::EntryNotFound));
}

// A change the store does not take leaves in memory what later reads of this process see.
bool Change(const STKeychainRequest &request, bool missingIsFine, const QString &seenValue)
{
    // Must run before the lock below: it can block for seconds, and LogFailureOnce takes the same
    // non-recursive mutex, so holding it here would deadlock.
    const bool taken = Succeeded(Run(request), missingIsFine);
    const CredentialId id(request.service, request.key);
    STStoreState &state = State();
    QMutexLocker locker(&state.mutex);
    // Once the store has the change, the override must go, or reads would keep returning the older
    // value in memory.
    if (taken)
        state.memory.remove(id);
    else
        state.memory.insert(id, seenValue);
    return taken;
}

} // namespace

bool CCredentialStore::Set(const QString &service, const QString &key, const QString &value)
{
    return Change({ENKeychainAction::Write, service, key, value}, false, value);
}

QString CCredentialStore::Get(const QString &service, const QString &key)
{
    STStoreState &state = State();
    {
        QMutexLocker locker(&state.mutex);
        const auto kept = state.memory.constFind(CredentialId(service, key));
        // Memory comes first because after a failed Set the store may still hold the previous
        // value.
        if (kept != state.memory.constEnd())
            return *kept;
    }
    const STKeychainOutcome outcome = Run({ENKeychainAction::Read, service, key, QString()});
    // A missing entry and a failed read both give the empty text; callers cannot tell them apart.
    return Succeeded(outcome, false) ? outcome.text : QString();
}

bool CCredentialStore::Remove(const QString &service, const QString &key)
{
    // Removing an absent entry counts as success. If the store fails, the empty value put in
    // memory hides whatever it still holds.
    return Change({ENKeychainAction::Delete, service, key, QString()}, true, QString());
}
