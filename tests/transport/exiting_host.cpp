// A host that returns from main while requests of the transport are in flight: it starts a
// POST, a GET and an image fetch to the address given, waits until their workers have linked
// their replies, lets them run for the milliseconds given and returns 0 without an event loop.

#include "CHostBundle.h"
#include "CHttpPostRequest.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>

namespace {

constexpr int kRequests = 3;
constexpr int kLinkWaitMs = 10000;
constexpr int kTimeoutMs = 20000;

QSemaphore s_linked;

void CountLinks(ENTransportStep step)
{
    if (step == ENTransportStep::ReplyLinking)
        s_linked.release();
}

void TrustCaFile(const QString &path)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(QSslCertificate::fromPath(path));
    QSslConfiguration::setDefaultConfiguration(configuration);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3)
        return 2;
    CHostBundle::Init();
    if (arguments.size() > 3)
        TrustCaFile(arguments.at(3));
    SetTransportStepHook(CountLinks);
    const QString base = arguments.at(1);
    // Owned by the application object, so they still exist as it goes.
    (new CHttpPostRequest(&app))->StartRequestAsync(QUrl(base + "/post"), {{"n", 1}}, kTimeoutMs);
    (new CHttpPostRequest(&app))->StartGetRequestAsync(QUrl(base + "/get"), {{"n", 2}}, kTimeoutMs);
    (new CHttpPostRequest(&app))->NetImgGetAsync(base + "/photo.png", 0);
    if (!s_linked.tryAcquire(kRequests, kLinkWaitMs))
        return 3;
    QThread::msleep(arguments.at(2).toULong());
    return 0;
}
