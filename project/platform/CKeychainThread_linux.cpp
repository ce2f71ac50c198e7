#include "CKeychainThread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QWaitCondition>

#include <memory>

namespace {

// How long the application's exit waits for the thread's event loop to end.
constexpr int kStopWaitMs = 5000;

// Shared by the caller and the thread; the caller may have given up before the job ends.
struct STPendingJob
{
    STKeychainOutcome outcome;
    bool abandoned = false;
};

struct STThreadState
{
    QMutex mutex;
    QWaitCondition jobEnded;
    QThread *thread = nullptr;
    // Lives on the thread; the jobs are its children.
    QObject *context = nullptr;
    bool stopped = false;
    int abandonedJobs = 0;
};

// Never destroyed: a thread left running at exit may still lock it.
STThreadState &State()
{
    static STThreadState &state = *new STThreadState;
    return state;
}

void Stop()
{
    STThreadState &state = State();
    QThread *thread = nullptr;
    {
        QMutexLocker locker(&state.mutex);
        state.stopped = true;
        state.context = nullptr;
        thread = state.thread;
        state.thread = nullptr;
    }
    if (!thread)
        return;
    thread->quit();
    // A thread that does not end in time is left to the process's exit.
    if (thread->wait(kStopWaitMs))
        delete thread;
}

// The thread's context object, the thread started on first use; null without an application
// object (an event loop needs one) and after it has gone.
QObject *Context()
{
    STThreadState &state = State();
    QMutexLocker locker(&state.mutex);
    if (state.context || state.stopped || !QCoreApplication::instance())
        return state.context;
    state.thread = new QThread;
    state.thread->setObjectName("KXMember credential store");
    state.context = new QObject;
    state.context->moveToThread(state.thread);
    QObject::connect(state.thread, &QThread::finished, state.context, &QObject::deleteLater);
    state.thread->start();
    qAddPostRoutine(Stop);
    return state.context;
}

QKeychain::Job *NewJob(const STKeychainRequest &request, QObject *parent)
{
    QKeychain::Job *job = nullptr;
    switch (request.action) {
    case ENKeychainAction::Read:
        job = new QKeychain::ReadPasswordJob(request.service, parent);
        break;
    case ENKeychainAction::Write: {
        auto *write = new QKeychain::WritePasswordJob(request.service, parent);
        write->setTextData(request.text);
        job = write;
        break;
    }
    case ENKeychainAction::Delete:
        job = new QKeychain::DeletePasswordJob(request.service, parent);
        break;
    }
    job->setKey(request.key);
    return job;
}

// On the thread, when the job has ended.
void Finish(STPendingJob &pending, QKeychain::Job *job)
{
    STThreadState &state = State();
    QMutexLocker locker(&state.mutex);
    pending.outcome.answered = true;
    pending.outcome.error = job->error();
    pending.outcome.errorText = job->errorString();
    if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(job))
        pending.outcome.text = read->textData();
    if (pending.abandoned)
        --state.abandonedJobs;
    else
        state.jobEnded.wakeAll();
}

// On the thread.
void Start(const STKeychainRequest &request, const std::shared_ptr<STPendingJob> &pending,
           QObject *context)
{
    QKeychain::Job *job = NewJob(request, context);
    job->setAutoDelete(true);
    QObject::connect(job, &QKeychain::Job::finished, job,
                     [pending](QKeychain::Job *ended) { Finish(*pending, ended); });
    job->start();
}

} // namespace

STKeychainOutcome CKeychainThread::Run(const STKeychainRequest &request, int waitMs)
{
    QObject *context = Context();
    if (!context)
        return STKeychainOutcome();
    const auto pending = std::make_shared<STPendingJob>();
    QMetaObject::invokeMethod(
        context, [request, pending, context] { Start(request, pending, context); },
        Qt::QueuedConnection);

    STThreadState &state = State();
    const QDeadlineTimer deadline(waitMs);
    QMutexLocker locker(&state.mutex);
    while (!pending->outcome.answered && state.jobEnded.wait(&state.mutex, deadline)) { }
    if (!pending->outcome.answered) {
        pending->abandoned = true;
        ++state.abandonedJobs;
    }
    return pending->outcome;
}

bool CKeychainThread::Busy()
{
    STThreadState &state = State();
    QMutexLocker locker(&state.mutex);
    return state.abandonedJobs > 0;
}
