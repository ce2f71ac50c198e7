#pragma once
// The library's own files (member, guest and offers files, the records beside the executable):
// read, written and removed only as regular files, never through a link at their path. A write
// goes whole through a temporary beside the file, so a failed one leaves the old file as it was.
// Static, without state.

#include "kxmember_export.h"

#include <QByteArray>
#include <QString>

class KXMEMBER_EXPORT CAtomicFile
{
public:
    CAtomicFile() = delete;

    // True only when the new contents are in place. A link at the path is replaced by the file,
    // whatever it points at; a file there keeps its permissions, readable and writable by its
    // owner.
    static bool Write(const QString &path, const QByteArray &contents);
    // False, and contents unchanged, unless a regular file is at the path itself; a link or any
    // other kind of file there is refused with a log line.
    static bool Read(const QString &path, QByteArray &contents);
    // True when nothing is left at the path; a link there goes, never what it points at.
    static bool Remove(const QString &path);
};
