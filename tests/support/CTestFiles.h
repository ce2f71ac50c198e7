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

    // The ways a file can become unreadable, as rows of the "unreadable" column: a folder in its
    // place, a file of mode 000 and bytes that are no document.
    static void AddUnreadableRows();
    // True for the row that root reads all the same (a test skips it then).
    static bool IsReadAnyway(const QString &kind);
    // Puts the row's kind of unreadable thing in place of the file; false when it could not.
    static bool MakeUnreadable(const QString &path, const QString &kind);
    // Takes away whatever MakeUnreadable left.
    static void RemoveUnreadable(const QString &path);
    // The bytes MakeUnreadable writes for "does not parse".
    static QByteArray Garbage();
};
