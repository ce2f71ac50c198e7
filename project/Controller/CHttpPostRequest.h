#pragma once
// Carries one request of the account service (a POST of a JSON body, or a GET with the body as
// query items), blocking or on a worker thread of its own, and fetches images over HTTPS.
// Its users make one object per request: the service client, the request objects, the cache.

#include "kxmember_export.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

struct STServiceCall;
struct STWorkerLink;

class KXMEMBER_EXPORT CHttpPostRequest : public QObject
{
    Q_OBJECT

public:
    // The first object made in the process loads the extra request headers.
    explicit CHttpPostRequest(QObject *parent = nullptr);
    // A worker that still runs ends its reply and never touches this object again.
    ~CHttpPostRequest() override;

    // Block in a local event loop; false when the filter kept the request back or it timed out.
    // An answer above the size cap counts as a failed request: true with an empty answer.
    bool StartRequestSync(const QUrl &url, const QJsonObject &body, QByteArray &answer,
                          const int &timeoutMs);
    bool StartGetRequestSync(const QUrl &url, const QJsonObject &body, QByteArray &answer,
                             const int &timeoutMs);

    // Run on a worker thread and end in one outcome signal, emitted on that thread; a request
    // that the filter keeps back is not sent, has no outcome and signals SignalRequestHeldBack.
    void StartRequestAsync(const QUrl &url, const QJsonObject &body, const int &timeoutMs);
    void StartGetRequestAsync(const QUrl &url, const QJsonObject &body, const int &timeoutMs);

    // An image GET with its own fixed time-out; the int is not used. Only https addresses are
    // fetched. Here as for the service, a reply above the size cap ends as an empty result.
    void NetImgGetAsync(const QString &url, int);

    // Aborts the running asynchronous reply; a synchronous one runs on.
    void StopRequest();

signals:
    // The outcomes, emitted on the worker thread: receivers on another thread get them queued.
    // A receiver connected directly must neither stop nor destroy this object from its slot.
    void SignalRequestTimeout();
    void SignalRequestCancel();
    // The reply's whole body, also after an HTTP error status; empty after a network or TLS
    // failure.
    void SignalRequestResult(QByteArray data);
    // Input: the owners connect their stop signals here.
    void SignalStopRequest();
    // Not an outcome: the duplicate filter kept the asynchronous request back, so nothing was
    // sent and no outcome follows (the equal request in flight answers). Emitted on this object's
    // thread after the start call has returned; the owner may release the object.
    void SignalRequestHeldBack();

private:
    bool StartSync(const STServiceCall &call, QByteArray &answer);
    void StartAsync(const STServiceCall &call);
    bool StartWorker(std::function<void()> work);

    std::shared_ptr<STWorkerLink> m_link;
};

// The duplicate filter: true when a request with this address and an equal body is in flight
// and this one must not be sent; otherwise the address is entered when it has no entry yet.
KXMEMBER_EXPORT bool CheckUrlInMap(const QUrl &url, const QJsonObject &body);

// Whether the host's extra request headers hold any entry; they are loaded on the first call.
KXMEMBER_EXPORT bool CheckHasRequestHeader();

// Test seam, off by default: the two steps whose order decides whether a stop reaches a running
// reply. ReplyLinking runs on the worker while it holds its link to the transport object to hand
// the reply to stops; StopArriving runs on the stopping thread, inside the stop, before it takes
// that link. A test pauses at one until the other has come.
enum class ENTransportStep
{
    ReplyLinking,
    StopArriving
};
using TransportStepHook = void (*)(ENTransportStep step);
KXMEMBER_EXPORT void SetTransportStepHook(TransportStepHook hook);
