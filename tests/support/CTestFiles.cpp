/*
 * Moves whole files as raw bytes, with no line-end translation. A short write counts as failure.
 */
#include "CTestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QByteArray CTestFiles::ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool CTestFiles::WriteAll(const QString &path, const QByteArray &contents)
{
    // If the folders cannot be made, the open below fails.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(contents) == contents.size();
}
