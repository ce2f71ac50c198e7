#include "NetworkWorkers.h"

#include "KXLog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QWaitCondition>

#include <mutex>

namespace {

// An aborted reply or a quit lookup ends at once; a worker still running after this is stuck.
constexpr int kLeaveBoundMs = 15000;

// Never destroyed: a worker that outlived the bound may still leave while the process exits.
struct STWorkers
{
    QMutex mutex;
    QWaitCondition left;
    QHash<quint64, network_workers::Stop> entered;
    quint64 lastId = 0;
    bool closing = false;
};

STWorkers &Workers()
{
    static auto *workers = new STWorkers;
    return *workers;
}

// The post routine of the application object: runs in its destructor, before Qt's own end.
// The stops run under the lock, so no worker leaves (and frees what its stop reaches) meanwhile.
void StopAndAwaitAll()
{
    STWorkers &workers = Workers();
    QMutexLocker locker(&workers.mutex);
    workers.closing = true;
    for (const network_workers::Stop &stop : qAsConst(workers.entered))
        stop();
    const QDeadlineTimer bound(kLeaveBoundMs);
    while (!workers.entered.isEmpty()) {
        if (!workers.left.wait(&workers.mutex, bound)) {
            KXLOG("%d network workers still running as the application goes",
                  int(workers.entered.size()));
            return;
        }
    }
}

} // namespace

quint64 network_workers::Enter(Stop stop)
{
    static std::once_flag routine;
    STWorkers &workers = Workers();
    QMutexLocker locker(&workers.mutex);
    if (workers.closing || QCoreApplication::instance() == nullptr)
        return 0;
    std::call_once(routine, [] { qAddPostRoutine(StopAndAwaitAll); });
    workers.entered.insert(++workers.lastId, std::move(stop));
    return workers.lastId;
}

void network_workers::Leave(quint64 id)
{
    STWorkers &workers = Workers();
    QMutexLocker locker(&workers.mutex);
    workers.entered.remove(id);
    workers.left.wakeAll();
}
