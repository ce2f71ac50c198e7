#pragma once
// The platform's protected store for secrets (on Linux the Secret Service). While the store is
// locked, absent or not answering, values live in this process's memory only. Each call blocks
// its thread until the store answers, at most five seconds, and runs none of that thread's
// events meanwhile: a result queued behind the caller's is handled after it, never inside it.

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
