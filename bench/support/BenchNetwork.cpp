/*
 * Writes a network configuration that points at this machine only, using a port it has just seen
 * to be free.
 */
#include "BenchNetwork.h"

#include <QFile>
#include <QTcpServer>

namespace {

// Free again once the probe server has gone.
quint16 ClosedLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace

bool WriteLocalNetworkSettings(const QString &memberFolder)
{
    const QByteArray settings = "[Reachability]\nFirstHost=localhost\nSecondHost=localhost\n"
                                "[Geolocation]\nHost=127.0.0.1:"
        + QByteArray::number(ClosedLoopbackPort()) + "\nTimeoutMs=2000\n";
    QFile file(memberFolder + "conf/network.ini");
    // Opening does not create folders, so conf must already exist; a short write also returns
    // false.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(settings) == settings.size();
}
