#include "CFileScrambler.h"

#include "CAtomicFile.h"
#include "CMemberKeys.h"
#include "CPublicFunction.h"

namespace {

constexpr int kWordIndex = 10;

struct STScrambleKeys
{
    QByteArray word;
    char byte = 0;
};

bool LoadKeys(STScrambleKeys &keys)
{
    const std::optional<QByteArray> word = CMemberKeys::Value(ENMemberKey::BrandWord);
    const std::optional<char> byte = CMemberKeys::ScrambleKeyByte();
    if (!word || !byte)
        return false;
    keys.word = word->toLower();
    keys.byte = *byte;
    return true;
}

} // namespace

bool CFileScrambler::Scramble(const QByteArray &payload, QByteArray &scrambled)
{
    STScrambleKeys keys;
    if (!LoadKeys(keys))
        return false;
    QByteArray text = payload.toBase64();
    // A short payload is padded so the word still lands at index 10: "abc" encodes to "YWJj" and
    // gets six spaces, which fromBase64 later skips.
    if (text.size() < kWordIndex)
        text.append(kWordIndex - text.size(), ' ');
    text.insert(kWordIndex, keys.word);
    scrambled = CPublicFunction::getEncryptDecryptByte(text, keys.byte);
    return true;
}

bool CFileScrambler::Unscramble(const QByteArray &scrambled, QByteArray &payload)
{
    STScrambleKeys keys;
    if (!LoadKeys(keys))
        return false;
    QByteArray text = CPublicFunction::getEncryptDecryptByte(scrambled, keys.byte);
    // The word is cut out by position and length without being compared, so a true result says the
    // keys were present, not that the input was well formed.
    text.remove(kWordIndex, keys.word.size());
    payload = QByteArray::fromBase64(text);
    return true;
}

bool CFileScrambler::WriteFile(const QString &path, const QByteArray &payload)
{
    QByteArray scrambled;
    if (!Scramble(payload, scrambled))
        return false;
    return CAtomicFile::Write(path, scrambled);
}

bool CFileScrambler::ReadFile(const QString &path, QByteArray &payload)
{
    QByteArray scrambled;
    return CAtomicFile::Read(path, scrambled) && Unscramble(scrambled, payload);
}
