#include "CAtomicFile.h"

#include <QSaveFile>

bool CAtomicFile::Write(const QString &path, const QByteArray &contents)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile buffers: a write that fails only on flush would otherwise commit a torn file.
    if (file.write(contents) != contents.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
