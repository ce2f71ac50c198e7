#pragma once
// When a file was created: the birth time where the file system keeps one, else its last
// modification. Stands in for the platform's creation date; a test can replace the source.

#include "kxmember_export.h"

#include <QDateTime>
#include <QString>

#include <functional>

class KXMEMBER_EXPORT CFileTimes
{
public:
    using Source = std::function<QDateTime(const QString &path)>;

    // Invalid when the file does not exist or cannot be asked.
    static QDateTime CreationTime(const QString &path);

    // Replaces the source; an empty source restores the file system's.
    static void SetSource(const Source &source);
};
