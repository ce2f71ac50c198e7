#pragma once
// The library's worker threads that use the network: the transport's requests and the public-IP
// lookup. As the application object goes, while it still exists, every one is stopped and
// awaited, so none is inside Qt's network code or OpenSSL once the process tears them down.

#include "kxmember_export.h"

#include <QtGlobal>

#include <functional>

namespace network_workers {

// Ends a worker's network work soon; called from the thread on which the application goes,
// while the worker is entered. It may only hand work to the worker (a queued call, a flag).
using Stop = std::function<void()>;

// Enters a worker before it touches the network; 0 when there is no application object or it
// is going, and the worker must then not start. Otherwise an id for Leave.
KXMEMBER_EXPORT quint64 Enter(Stop stop);

// The worker has left the network code for good: its network objects are gone.
KXMEMBER_EXPORT void Leave(quint64 id);

} // namespace network_workers
