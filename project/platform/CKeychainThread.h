#pragma once
// The one long-lived thread whose event loop owns the credential store's QtKeychain jobs. A
// caller blocks on its answer without running any event of its own thread, so a result queued
// behind the one it is handling cannot run in the middle of it. Process-wide; stopped when the
// application object goes.

#include <QString>

#include <qt5keychain/keychain.h>

enum class ENKeychainAction
{
    Read,
    Write,
    Delete
};

// One job, described by value: the caller may give up on it before the thread has made it.
struct STKeychainRequest
{
    ENKeychainAction action = ENKeychainAction::Read;
    QString service;
    QString key;
    // The value a write stores.
    QString text;
};

struct STKeychainOutcome
{
    // False when the job did not end in time, or when there is no thread to run it.
    bool answered = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString errorText;
    // The value a read found.
    QString text;
};

class CKeychainThread
{
public:
    CKeychainThread() = delete;

    // Runs the job on the thread and waits up to waitMs for its end. A job that has not ended
    // by then is left to finish there, and Busy() is true until it has. Unanswered at once
    // without an application object, and once it has gone.
    static STKeychainOutcome Run(const STKeychainRequest &request, int waitMs);

    // True while a job given up on still runs; QtKeychain runs its jobs one at a time, so a
    // later job would only queue behind it.
    static bool Busy();
};
