#pragma once
// The one format of every scrambled member file: Base64 of the payload with the brand word
// inserted after the tenth character, every byte then XORed with the key byte.

#include "kxmember_export.h"

#include <QByteArray>
#include <QString>

class KXMEMBER_EXPORT CFileScrambler
{
public:
    // False when the key settings are missing.
    static bool Scramble(const QByteArray &payload, QByteArray &scrambled);
    static bool Unscramble(const QByteArray &scrambled, QByteArray &payload);

    // Replaces the file as a whole: a failed or interrupted write leaves the old file.
    static bool WriteFile(const QString &path, const QByteArray &payload);
    // False when the file cannot be read or the keys are missing; payload is then unchanged.
    static bool ReadFile(const QString &path, QByteArray &payload);
};
