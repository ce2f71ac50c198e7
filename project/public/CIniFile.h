#pragma once
// The host's INI files ("testEx.ini" and, on Linux, the per-product preferences file) with each
// value as written. QSettings would split an unquoted value at its commas and cut it at ";",
// and rewrite every value so when it stores one; like QSettings, surrounding double quotes are
// removed.

#include <QMap>
#include <QString>

class CIniFile
{
public:
    CIniFile() = delete;

    // Key to value of the group; "General" is the group of the keys before any group line. A
    // key written twice keeps its last value; lines starting with ";" are comments. Empty when
    // the file cannot be read.
    static QMap<QString, QString> ReadGroup(const QString &strPath, const QString &strGroup);

    // Sets the key in the group, every other line kept as it stands; the file and its folder
    // are made when missing. False when the value holds a line break or the file could not be
    // written.
    static bool WriteValue(const QString &strPath, const QString &strGroup, const QString &strKey,
                           const QString &strValue);
};
