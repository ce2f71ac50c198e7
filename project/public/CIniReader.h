#pragma once
// Reads one group of the host's INI files ("testEx.ini" and, on Linux, the per-product
// preferences file) with each value as written. QSettings would split an unquoted value at its
// commas and cut it at ";"; like QSettings, surrounding double quotes are removed.

#include <QMap>
#include <QString>

class CIniReader
{
public:
    CIniReader() = delete;

    // Key to value of the group; "General" is the group of the keys before any group line. A
    // key written twice keeps its last value; lines starting with ";" are comments. Empty when
    // the file cannot be read.
    static QMap<QString, QString> ReadGroup(const QString &strPath, const QString &strGroup);
};
