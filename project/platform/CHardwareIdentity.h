#pragma once
// The two hardware facts the machine id is made of: the platform serial number and the
// address of the first Ethernet interface. Stands in for the platform registry; a test can
// replace the source.

#include "kxmember_export.h"

#include <QByteArray>
#include <QString>

#include <functional>

class KXMEMBER_EXPORT CHardwareIdentity
{
public:
    struct STSource
    {
        std::function<QByteArray()> serialNumber; // text, empty when there is none
        std::function<QByteArray()> macAddress; // raw address bytes, empty when there is none
    };

    static QByteArray SerialNumber();
    static QByteArray MacAddress();

    // Reads the system's device tables below root ("/sys" for the running system).
    static STSource SystemSource(const QString &root);
    // Replaces the source; an empty source restores the running system's.
    static void SetSource(const STSource &source);
};
