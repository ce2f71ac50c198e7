/*
 * Fills STServiceKeys from two sources: the values the library reads, where a missing one becomes
 * empty and the caller must test IsValid, or an ini file, where a missing file or value gives
 * nothing at all.
 */
#include "AccountServiceRecords.h"

#include "CMemberKeys.h"

#include <QFile>
#include <QSettings>

STServiceKeys STServiceKeys::FromMemberKeys()
{
    return {CMemberKeys::Value(ENMemberKey::SignSuffix).value_or(QByteArray()),
            CMemberKeys::Value(ENMemberKey::CipherKey).value_or(QByteArray())};
}

std::optional<STServiceKeys> STServiceKeys::FromFile(const QString &path)
{
    if (!QFile::exists(path))
        return std::nullopt;
    const QSettings settings(path, QSettings::IniFormat);
    const STServiceKeys keys {settings.value("Service/SignSuffix").toString().toUtf8(),
                              settings.value("Cipher/Key").toString().toUtf8()};
    return keys.IsValid() ? std::optional<STServiceKeys>(keys) : std::nullopt;
}
