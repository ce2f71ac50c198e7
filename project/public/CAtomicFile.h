#pragma once
// Writes a file whole through a temporary beside it, so an interrupted or failed write leaves
// the old file as it was. Static, without state.

#include "kxmember_export.h"

#include <QByteArray>
#include <QString>

class KXMEMBER_EXPORT CAtomicFile
{
public:
    CAtomicFile() = delete;

    // True only when the new contents are in place.
    static bool Write(const QString &path, const QByteArray &contents);
};
