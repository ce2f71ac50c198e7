/*
 * Provides the hashes, the Base64 forms and the XOR ciphers. The keyed cipher repeats the hex MD5
 * of its key over the UTF-8 bytes and wraps the result in Base64; Decrypt runs the same XOR after
 * taking the Base64 off. The library's own key comes from CMemberKeys, and the last-login record
 * is passed on to CFileScrambler.
 */
#include "CPublicFunction.h"

#include "CFileScrambler.h"
#include "CMemberKeys.h"

#include <QCryptographicHash>

namespace {

// Bytes read as UTF-8 up to the first NUL, as every decoded text is.
QString TextUpToNul(const QByteArray &bytes)
{
    const int nul = bytes.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
}

QByteArray XorWithKeyStream(const QByteArray &data, const QString &key)
{
    // The stream is 32 characters long even for an empty key, so the remainder below never divides
    // by zero. Byte 32 uses stream character 0 again.
    const QByteArray stream = CPublicFunction::encryptMd5(key).toLatin1();
    QByteArray out(data);
    for (int i = 0; i < out.size(); ++i)
        out[i] = char(out[i] ^ stream[i % stream.size()]);
    return out;
}

} // namespace

QString CPublicFunction::encryptJson(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

QString CPublicFunction::decryptJson(const QString &text)
{
    return TextUpToNul(QByteArray::fromBase64(text.toUtf8()));
}

// The hex digits are lower case, and XorWithKeyStream depends on that: upper case would change the
// stream and make stored ciphertext undecodable.
QString CPublicFunction::encryptMd5(const QString &text)
{
    return QString::fromLatin1(
            QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString CPublicFunction::encryptSha1(const QString &text)
{
    // Upper-case digits, unlike encryptMd5.
    return QString::fromLatin1(
            QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
}

QByteArray CPublicFunction::getEncryptDecryptByte(const QByteArray &data, const char &key)
{
    QByteArray out(data);
    for (char &byte : out)
        byte = char(byte ^ key);
    return out;
}

QString CPublicFunction::getEncryptDecryptByte(const QString &data, const QString &key)
{
    return QString::fromLatin1(XorWithKeyStream(data.toUtf8(), key).toBase64());
}

QString CPublicFunction::Decrypt(const QString &data, const QString &key)
{
    if (data.isEmpty())
        return QString();
    // A wrong key raises no error; it just yields other text, possibly cut short at a NUL.
    return TextUpToNul(XorWithKeyStream(QByteArray::fromBase64(data.toUtf8()), key));
}

QString CPublicFunction::encryptByOrvanta(const QString &text)
{
    // Empty text returns before the key is looked up, so an empty result means either empty input
    // or a missing key.
    if (text.isEmpty())
        return text;
    const std::optional<QByteArray> key = CMemberKeys::Value(ENMemberKey::CipherKey);
    if (!key)
        return QString();
    return getEncryptDecryptByte(text, QString::fromUtf8(*key));
}

bool CPublicFunction::RecordLastLoginUserInfo(const QString &filePath, const QByteArray &payload)
{
    return CFileScrambler::WriteFile(filePath, payload);
}

bool CPublicFunction::GetLastLoginUserInfo(const QString &filePath, QByteArray &payload)
{
    return CFileScrambler::ReadFile(filePath, payload);
}
