#pragma once
// The fixed secrets the library shares with the account service and its own files, read once
// from "conf/keys.ini" in the host's member resources. Nothing here has a built-in fallback:
// a missing value makes the operation that needs it fail.

#include "kxmember_export.h"

#include <QByteArray>

#include <optional>

enum class ENMemberKey { ScrambleKeyByte, BrandWord, CipherKey, SignSuffix, PasswordSalt };

class KXMEMBER_EXPORT CMemberKeys
{
public:
    // The value, or nothing when the file or the key is missing (logged once).
    static std::optional<QByteArray> Value(ENMemberKey key);

    // The byte every scrambled file is XORed with.
    static std::optional<char> ScrambleKeyByte();

    // Forgets what was read, so a test can ship another file.
    static void Reset();
};
