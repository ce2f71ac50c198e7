/*
 * Answers creation-time queries through one replaceable, process-wide function, which by default
 * asks statx for birth and modification time in a single call.
 */
#include "CFileTimes.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

QDateTime FromTimestamp(const struct statx_timestamp &time)
{
    // Nanoseconds are cut to whole milliseconds: 2 s and 345678901 ns give 2345.
    return QDateTime::fromMSecsSinceEpoch(qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000);
}

QDateTime FileSystemCreationTime(const QString &path)
{
    struct statx info = {};
    const QByteArray name = QFile::encodeName(path);
    if (statx(AT_FDCWD, name.constData(), 0, STATX_BTIME | STATX_MTIME, &info) != 0)
        return QDateTime();
    // statx can succeed without supplying a birth time; only the returned mask tells whether
    // stx_btime was filled in.
    if (info.stx_mask & STATX_BTIME)
        return FromTimestamp(info.stx_btime);
    return FromTimestamp(info.stx_mtime);
}

CFileTimes::Source &CurrentSource()
{
    static CFileTimes::Source source = FileSystemCreationTime;
    return source;
}

} // namespace

QDateTime CFileTimes::CreationTime(const QString &path)
{
    return CurrentSource()(path);
}

void CFileTimes::SetSource(const Source &source)
{
    CurrentSource() = source ? source : Source(FileSystemCreationTime);
}
