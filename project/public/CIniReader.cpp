/*
 * Collects the entries of one group in a single pass over the file, tracking which group the
 * current line belongs to. Group names on both sides go through GroupName before they are
 * compared, so "general" in any case means the root group. A group that appears in several places
 * is merged into one map.
 */
#include "CIniReader.h"

#include <QFile>

namespace {

const QString kRootGroup = QStringLiteral("General");

QString GroupName(const QString &name)
{
    return name.compare(kRootGroup, Qt::CaseInsensitive) == 0 ? kRootGroup : name;
}

QString WithoutSurroundingQuotes(const QString &value)
{
    // A lone double quote both starts and ends the text; without the size check it would become an
    // empty value.
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

QMap<QString, QString> CIniReader::ReadGroup(const QString &strPath, const QString &strGroup)
{
    QMap<QString, QString> values;
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    const QString wanted = GroupName(strGroup);
    QString group = kRootGroup;
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            group = GroupName(line.mid(1, line.size() - 2).trimmed());
            continue;
        }
        const int equals = line.indexOf('=');
        // A position of 0 means an empty key and -1 means no "=" at all; both kinds of line are
        // skipped.
        if (group != wanted || equals <= 0)
            continue;
        values.insert(line.left(equals).trimmed(),
                      WithoutSurroundingQuotes(line.mid(equals + 1).trimmed()));
    }
    return values;
}
