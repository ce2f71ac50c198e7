/*
 * Reads the machine id from the first hardware source that answers, serial number before MAC
 * address, so the order of the two calls decides which id a machine gets.
 */
#include "CSystemFunction.h"

#include "CHardwareIdentity.h"

#include <cstdio>

QByteArray GetHardwareSerialNumber()
{
    return CHardwareIdentity::SerialNumber();
}

QByteArray GetMacAddress()
{
    const QByteArray address = CHardwareIdentity::MacAddress().toHex();
    if (!address.isEmpty())
        std::printf("macaddress:%s\n", address.constData());
    return address;
}

QByteArray CSystemFunction::GetSystemUDID()
{
    const QByteArray serial = GetHardwareSerialNumber();
    if (!serial.isEmpty())
        return serial;
    const QByteArray address = GetMacAddress();
    if (!address.isEmpty())
        return address;
    // Machines that get this far share one id.
    return "TESTMACADDRESS";
}
