#include "CAtomicFile.h"

#include "KXLog.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kTemporaryNameTries = 16;
constexpr mode_t kNewFileMode = 0666;

void LogRefused(const QString &path)
{
    KXLOG_TEXT(QString("not a regular file, not read: %1").arg(path));
}

bool WriteAll(int fd, const QByteArray &contents)
{
    const char *next = contents.constData();
    qint64 left = contents.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        next += written;
        left -= written;
    }
    return true;
}

bool ReadAll(int fd, QByteArray &contents)
{
    QByteArray read;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        read.append(buffer, int(got));
    }
    contents = read;
    return true;
}

// A new file beside the target, made here and by no one else: O_EXCL follows no link.
int CreateTemporary(const QByteArray &target, QByteArray &name)
{
    for (int i = 0; i < kTemporaryNameTries; ++i) {
        name = target + '.' + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
        const int fd
            = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The temporary takes the permissions of a regular file it replaces, except that the library
// can always read and write its own file again.
void KeepPermissions(int fd, const QByteArray &target)
{
    struct stat existing;
    if (::lstat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(fd, (existing.st_mode & 07777) | S_IRUSR | S_IWUSR);
}

} // namespace

bool CAtomicFile::Write(const QString &path, const QByteArray &contents)
{
    if (path.isEmpty())
        return false;
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary;
    const int fd = CreateTemporary(target, temporary);
    if (fd < 0)
        return false;
    KeepPermissions(fd, target);
    bool isWritten = WriteAll(fd, contents);
    // As for any saved file, a failed sync is no failed write.
    ::fsync(fd);
    isWritten = ::close(fd) == 0 && isWritten;
    // rename replaces whatever name is at the target, a link included, and follows none.
    if (isWritten && std::rename(temporary.constData(), target.constData()) == 0)
        return true;
    ::unlink(temporary.constData());
    return false;
}

bool CAtomicFile::Read(const QString &path, QByteArray &contents)
{
    const QByteArray name = QFile::encodeName(path);
    // Without blocking, so a pipe planted at the path is refused instead of waited on.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP)
            LogRefused(path);
        return false;
    }
    struct stat status;
    const bool isRegular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    const bool isRead = isRegular && ReadAll(fd, contents);
    ::close(fd);
    if (!isRegular)
        LogRefused(path);
    return isRead;
}

bool CAtomicFile::Remove(const QString &path)
{
    return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
}
