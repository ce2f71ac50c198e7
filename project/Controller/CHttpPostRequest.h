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
    bool StartRequestSync(const QUrl &url, const QJsonObject &body, QByteArray &answer,
                          const int &timeoutMs);
    bool StartGetRequestSync(const QUrl &url, const QJsonObject &body, QByteArray &answer,
                             const int &timeoutMs);

    // Run on a worker thread and end in one outcome signal, emitted on that thread; a request
    // that the filter keeps back is not sent and has no outcome.
    void StartRequestAsync(const QUrl &url, const QJsonObject &body, const int &timeoutMs);
    void StartGetRequestAsync(const QUrl &url, const QJsonObject &body, const int &timeoutMs);

    // An image GET with its own fixed time-out; the int is not used. Only https addresses are
    // fetched, and a reply larger than the image cap ends as an empty result.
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
