/*
 * Serves configured values from a process-wide table that is filled by the first lookup that finds
 * the settings file. Value takes the lock, lets LoadLocked fill the table and then searches it;
 * ScrambleKeyByte builds on Value and turns the text into a byte. Once the table is loaded,
 * changes on disk stay unseen until Reset.
 */
#include "CMemberKeys.h"

#include "CPathConfig.h"
#include "KXLog.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSettings>

namespace {

struct STKeyEntry
{
    ENMemberKey key;
    const char *name;
};

constexpr STKeyEntry kEntries[] = {
    {ENMemberKey::ScrambleKeyByte, "Scrambler/KeyByte"},
    {ENMemberKey::BrandWord, "Scrambler/BrandWord"},
    {ENMemberKey::CipherKey, "Cipher/Key"},
    {ENMemberKey::SignSuffix, "Service/SignSuffix"},
    {ENMemberKey::PasswordSalt, "Service/PasswordSalt"},
};

struct STKeyState
{
    QMutex mutex;
    bool loaded = false;
    bool missingFileLogged = false;
    QHash<int, QByteArray> values;
    QHash<int, bool> missingLogged;
};

STKeyState &State()
{
    // Made on first use, with initialisation that the language guards against concurrent first
    // calls.
    static STKeyState state;
    return state;
}

QString KeysFilePath()
{
    return CPathConfig::GetAppPath() + "../Resources/Member/conf/keys.ini";
}

// Loads the file the first time it can be found; until then every lookup fails.
void LoadLocked(STKeyState &state)
{
    // The caller must hold the state's mutex. It is not recursive, so locking it again here would
    // deadlock.
    if (state.loaded)
        return;
    const QString path = KeysFilePath();
    if (!QFile::exists(path)) {
        if (!state.missingFileLogged)
            KXLOG("key settings missing: %s", path.toUtf8().constData());
        state.missingFileLogged = true;
        // The loaded flag stays false, so the next lookup tries again, without repeating the log
        // line.
        return;
    }
    QSettings settings(path, QSettings::IniFormat);
    for (const STKeyEntry &entry : kEntries) {
        const QString value = settings.value(entry.name).toString();
        // An empty setting is left out and so counts as missing.
        if (!value.isEmpty())
            state.values.insert(int(entry.key), value.toUtf8());
    }
    state.loaded = true;
}

const char *KeyName(ENMemberKey key)
{
    for (const STKeyEntry &entry : kEntries) {
        if (entry.key == key)
            return entry.name;
    }
    return "";
}

} // namespace

std::optional<QByteArray> CMemberKeys::Value(ENMemberKey key)
{
    STKeyState &state = State();
    QMutexLocker lock(&state.mutex);
    LoadLocked(state);
    const auto found = state.values.constFind(int(key));
    if (found != state.values.constEnd())
        return *found;
    // Before the file is loaded, LoadLocked has already reported the missing file, so single keys
    // are logged only afterwards.
    if (state.loaded && !state.missingLogged.value(int(key))) {
        KXLOG("key setting missing: %s", KeyName(key));
        state.missingLogged.insert(int(key), true);
    }
    return std::nullopt;
}

std::optional<char> CMemberKeys::ScrambleKeyByte()
{
    const std::optional<QByteArray> text = Value(ENMemberKey::ScrambleKeyByte);
    if (!text)
        return std::nullopt;
    bool ok = false;
    // Base 0 lets the prefix choose the number system: "31" and "0x1f" both give 31, while "037"
    // is octal for 31. A number above 255 is refused instead of being cut to its low byte.
    const uint value = text->toUInt(&ok, 0);
    if (!ok || value > 0xff)
        return std::nullopt;
    return char(value);
}

void CMemberKeys::Reset()
{
    STKeyState &state = State();
    // The log flags are cleared with the values, so anything still missing is reported anew.
    QMutexLocker lock(&state.mutex);
    state.loaded = false;
    state.missingFileLogged = false;
    state.values.clear();
    state.missingLogged.clear();
}
