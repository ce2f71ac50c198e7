#pragma once
// Static helpers without state shared by the whole library: hashes and encodings for the
// account service, the keyed text cipher of web-page parameters, scrambled files.

#include "kxmember_export.h"

#include <QByteArray>
#include <QString>

class KXMEMBER_EXPORT CPublicFunction
{
public:
    CPublicFunction() = delete;

    static QString encryptJson(const QString &text);
    static QString decryptJson(const QString &text);
    static QString encryptMd5(const QString &text);
    static QString encryptSha1(const QString &text);

    // XORs every byte with key; the same call scrambles and unscrambles.
    static QByteArray getEncryptDecryptByte(const QByteArray &data, const char &key);
    // The keyed text cipher: data XORed with the hex MD5 of key, as Base64 text.
    static QString getEncryptDecryptByte(const QString &data, const QString &key);
    static QString Decrypt(const QString &data, const QString &key);
    // The keyed text cipher under the library's own key; empty when the key is not configured.
    static QString encryptByOrvanta(const QString &text);

    static bool RecordLastLoginUserInfo(const QString &filePath, const QByteArray &payload);
    static bool GetLastLoginUserInfo(const QString &filePath, QByteArray &payload);
};
