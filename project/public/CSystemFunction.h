#pragma once
// The machine id the computer and guest identifiers are made of, from the hardware. Static,
// without state.

#include "kxmember_export.h"

#include <QByteArray>

// The platform serial number; empty when there is none.
KXMEMBER_EXPORT QByteArray GetHardwareSerialNumber();
// The first Ethernet interface's address as 12 lower-case hex digits; empty when none.
KXMEMBER_EXPORT QByteArray GetMacAddress();

class KXMEMBER_EXPORT CSystemFunction
{
public:
    CSystemFunction() = delete;

    // The serial number, else the MAC address, else "TESTMACADDRESS"; never empty.
    static QByteArray GetSystemUDID();
};
