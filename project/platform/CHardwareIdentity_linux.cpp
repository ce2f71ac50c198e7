/*
 * Supplies the serial number and network address through a replaceable pair of functions held in
 * one process-wide source. The default pair reads text files below "/sys" again on each call, so
 * nothing is cached here. Unreadable or malformed entries come back as empty arrays, not as
 * errors.
 */
#include "CHardwareIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QByteArray ReadTrimmed(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll().trimmed();
}

QByteArray ReadSerialNumber(const QString &root)
{
    return ReadTrimmed(root + "/class/dmi/id/product_serial");
}

// "00:1c:42:ab:cd:ef" as six bytes; empty when it is not an address.
QByteArray ParseAddress(const QByteArray &text)
{
    const QByteArray hex = QByteArray(text).replace(':', "");
    const QByteArray bytes = QByteArray::fromHex(hex);
    // fromHex skips characters that are not hex digits, so converting back and comparing is what
    // rejects bad text: "zz" decodes to nothing, and "" differs from "zz".
    return bytes.toHex() == hex.toLower() ? bytes : QByteArray();
}

// Physical interfaces have a device link; loopback, bridges and tunnels have none.
QByteArray ReadMacAddress(const QString &root)
{
    const QDir net(root + "/class/net");
    // Sorting by name makes the choice repeatable when several interfaces qualify; one without a
    // usable address is passed over.
    for (const QString &name : net.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString folder = net.filePath(name);
        if (!QFileInfo::exists(folder + "/device"))
            continue;
        const QByteArray address = ParseAddress(ReadTrimmed(folder + "/address"));
        if (!address.isEmpty())
            return address;
    }
    return QByteArray();
}

CHardwareIdentity::STSource &Source()
{
    static CHardwareIdentity::STSource source = CHardwareIdentity::SystemSource("/sys");
    return source;
}

} // namespace

QByteArray CHardwareIdentity::SerialNumber()
{
    return Source().serialNumber();
}

QByteArray CHardwareIdentity::MacAddress()
{
    return Source().macAddress();
}

CHardwareIdentity::STSource CHardwareIdentity::SystemSource(const QString &root)
{
    return {[root] { return ReadSerialNumber(root); }, [root] { return ReadMacAddress(root); }};
}

void CHardwareIdentity::SetSource(const STSource &source)
{
    // Both functions must be set; a half-filled source would throw when the empty one is called,
    // so it counts as empty.
    Source() = source.serialNumber && source.macAddress ? source : SystemSource("/sys");
}
