#pragma once
// The platform's protected store for secrets (on Linux the Secret Service). While the store is
// locked, absent or not answering, values live in this process's memory only. Call it on the
// application's thread: each call waits for the store in a local event loop.

#include "kxmember_export.h"

#include <QString>

class KXMEMBER_EXPORT CCredentialStore
{
public:
    // True when the store took the value; false when it is kept in memory only.
    static bool Set(const QString &service, const QString &key, const QString &value);

    // The value, or the empty text when none is stored.
    static QString Get(const QString &service, const QString &key);

    // True when the store holds no such entry afterwards. Either way later reads in this
    // process give the empty text.
    static bool Remove(const QString &service, const QString &key);
};
