/*
 * Reads one group of an INI file into a map, and sets a single entry while carrying the other
 * lines over. Both directions go through ReadLines and ParseLine, so the writer finds an entry by
 * the same rules as the reader. A write loads the whole file, changes or adds lines in memory and
 * hands the joined text to CAtomicFile. Nothing is cached between calls, so each one starts from
 * the file on disk.
 */
#include "CIniFile.h"

#include "CAtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

const QString kRootGroup = QStringLiteral("General");

enum class ENLineKind
{
    Other,
    Group,
    Entry
};

struct STIniLine
{
    ENLineKind kind = ENLineKind::Other;
    // The group's name, or the entry's key.
    QString name;
    QString value;
};

// "[general]" and "[GENERAL]" both become kRootGroup, so entries below such a line join those
// before any group line. Other group names stay case-sensitive.
QString GroupName(const QString &name)
{
    return name.compare(kRootGroup, Qt::CaseInsensitive) == 0 ? kRootGroup : name;
}

QString WithoutSurroundingQuotes(const QString &value)
{
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        return value.mid(1, value.size() - 2);
    return value;
}

STIniLine ParseLine(const QString &rawLine)
{
    const QString line = rawLine.trimmed();
    if (line.isEmpty() || line.startsWith(';'))
        return {};
    if (line.startsWith('[') && line.endsWith(']'))
        return {ENLineKind::Group, GroupName(line.mid(1, line.size() - 2).trimmed()), QString()};
    // Splitting at the first "=" leaves later ones in the value: "a=b=c" gives key "a" and value
    // "b=c". A line that starts with "=" has no key and counts as Other.
    const int equals = line.indexOf('=');
    if (equals <= 0)
        return {};
    return {ENLineKind::Entry, line.left(equals).trimmed(),
            WithoutSurroundingQuotes(line.mid(equals + 1).trimmed())};
}

QStringList ReadLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n');
}

// Quoted only where the reader would otherwise trim the value or take its quotes off.
QString EntryLine(const QString &key, const QString &value)
{
    // The value "a" with its quotes is written with a second pair around it, and the reader takes
    // only the outer pair off again.
    const bool quoted = value != value.trimmed() || WithoutSurroundingQuotes(value) != value;
    return key + '=' + (quoted ? '"' + value + '"' : value);
}

} // namespace

QMap<QString, QString> CIniFile::ReadGroup(const QString &strPath, const QString &strGroup)
{
    QMap<QString, QString> values;
    const QString wanted = GroupName(strGroup);
    QString group = kRootGroup;
    for (const QString &rawLine : ReadLines(strPath)) {
        const STIniLine line = ParseLine(rawLine);
        if (line.kind == ENLineKind::Group)
            group = line.name;
        else if (line.kind == ENLineKind::Entry && group == wanted)
            values.insert(line.name, line.value);
    }
    return values;
}

bool CIniFile::WriteValue(const QString &strPath, const QString &strGroup, const QString &strKey,
                          const QString &strValue)
{
    // A line break would end the entry early, and the rest would be parsed as a line of its own.
    if (strValue.contains('\n') || strValue.contains('\r'))
        return false;
    const QString wanted = GroupName(strGroup);
    QStringList lines = ReadLines(strPath);
    // Splitting a text that ends in a line feed leaves an empty last item. Without dropping it,
    // the line feed added on writing would grow the file by a blank line each time.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString group = kRootGroup;
    // Where a new entry goes: after the group's last line, or before any group for the root.
    int insertAt = wanted == kRootGroup ? 0 : -1;
    bool written = false;
    for (int i = 0; i < lines.size(); ++i) {
        const STIniLine line = ParseLine(lines.at(i));
        if (line.kind == ENLineKind::Group)
            group = line.name;
        if (group != wanted)
            continue;
        // Moves past the group line too, so a group without entries gets its first one directly
        // below its heading.
        insertAt = i + 1;
        if (line.kind == ENLineKind::Entry && line.name == strKey) {
            // The loop goes on after a match, so a key written twice is changed in both places and
            // the reader, which keeps the last, sees the new value.
            lines[i] = EntryLine(strKey, strValue);
            written = true;
        }
    }
    if (!written) {
        // With the lines "[A]" and "x=1" and the group "B", "[B]" is appended as item 2 and the
        // entry goes in at 3.
        if (insertAt < 0) {
            lines << '[' + wanted + ']';
            insertAt = lines.size();
        }
        lines.insert(insertAt, EntryLine(strKey, strValue));
    }
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    return CAtomicFile::Write(strPath, (lines.join('\n') + '\n').toUtf8());
}
