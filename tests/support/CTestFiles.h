#pragma once
// Whole-file reads and writes for tests that place or inspect files byte for byte.

#include <QByteArray>
#include <QString>

class CTestFiles
{
public:
    // The file's bytes; empty when it cannot be read.
    static QByteArray ReadAll(const QString &path);
    // Replaces the file, creating its folders.
    static bool WriteAll(const QString &path, const QByteArray &contents);
};
