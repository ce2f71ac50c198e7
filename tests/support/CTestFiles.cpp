#include "CTestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <unistd.h>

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

void CTestFiles::AddUnreadableRows()
{
    QTest::addColumn<QString>("unreadable");
    QTest::newRow("a folder in its place") << "folder";
    QTest::newRow("no permission to read") << "mode 000";
    QTest::newRow("does not parse") << "garbage";
}

bool CTestFiles::IsReadAnyway(const QString &kind)
{
    return kind == "mode 000" && ::geteuid() == 0;
}

bool CTestFiles::MakeUnreadable(const QString &path, const QString &kind)
{
    RemoveUnreadable(path);
    if (kind == "folder")
        return QDir().mkpath(path + "/inner");
    return WriteAll(path, Garbage()) && (kind != "mode 000" || QFile::setPermissions(path, {}));
}

void CTestFiles::RemoveUnreadable(const QString &path)
{
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QDir(path).removeRecursively();
    QFile::remove(path);
}

QByteArray CTestFiles::Garbage()
{
    return QByteArrayLiteral("\x01\x02 not a member file");
}
