#include "CPublicFunction.h"

#include "CAtomicFile.h"
#include "CIniFile.h"
#include "CSystemFunction.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStandardPaths>

namespace {

const QString kRandomAlphabet
    = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");

// A brand or product name becomes one folder or file name component, never a way out of it.
bool IsPlainName(const QString &name)
{
    // Two dots are refused anywhere, so "a..b" fails too. An empty name passes, which
    // getRegisterPath needs when there is no fallback.
    return !name.contains('/') && !name.contains('\\') && !name.contains("..");
}

QString PreferencesPath(const QString &brand, const QString &productName)
{
    // The names go in unchecked, so callers must test them first. Brand "b" and product "p" give
    // "com.b.p.config.plist".
    return QDir::homePath()
        + QString("/Library/Preferences/com.%1.%2.config.plist").arg(brand, productName);
}

QString ReadGuestUuid(const QString &path)
{
    QByteArray bytes;
    if (!CAtomicFile::Read(path, bytes))
        return QString();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return QString();
    return document.object().value("guest_uuid").toString();
}

bool WriteGuestUuid(const QString &path, const QString &uuid)
{
    return CAtomicFile::Write(
        path, QJsonDocument(QJsonObject {{"guest_uuid", uuid}}).toJson(QJsonDocument::Compact));
}

} // namespace

// The unnamed flag has no influence on the result. All three names are checked first, so a bad
// fallback name is refused even when the product's own file exists.
QString getRegisterPath(const QString &strBrand, const QString &strProductName, bool,
                        const QString &strFallbackProductName)
{
    if (!IsPlainName(strBrand) || !IsPlainName(strProductName)
        || !IsPlainName(strFallbackProductName))
        return QString();
    const QString path = PreferencesPath(strBrand, strProductName);
    // The fallback's file is not tested, so the returned path may not exist yet. Without a
    // fallback name the product's own path is returned even when missing, which lets SaveLocalGuid
    // create the file.
    if (!QFile::exists(path) && !strFallbackProductName.isEmpty())
        return PreferencesPath(strBrand, strFallbackProductName);
    return path;
}

bool checkRegisterPathExists(const QString &strPath)
{
    return QFile::exists(strPath);
}

QString CPublicFunction::GetComputerUUID()
{
    return QString::fromUtf8(CSystemFunction::GetSystemUDID());
}

QString CPublicFunction::GetRandomString(int length)
{
    QString text;
    // The upper bound is exclusive: 62 characters give indexes 0 to 61. A length of zero or less
    // gives an empty text.
    for (int i = 0; i < length; ++i)
        text += kRandomAlphabet.at(QRandomGenerator::system()->bounded(kRandomAlphabet.size()));
    return text;
}

QString CPublicFunction::GetGuestFolder(const QString &strBrand)
{
    if (!IsPlainName(strBrand))
        return QString();
    // The ".." leads from the host's own folder to a sibling: with "/d/App" and brand "b" the path
    // is "/d/App/../ProductData/b", the same for each host folder below "/d".
    const QString folder
        = QString("%1/%2/%3")
              .arg(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                   "../ProductData", strBrand);
    QDir().mkpath(folder);
    return folder;
}

QString CPublicFunction::GetGuestUuidByBrand(const QString &strBrand)
{
    const QString folder = GetGuestFolder(strBrand);
    if (folder.isEmpty())
        return QString();
    // Resolves the ".." left in by GetGuestFolder, giving "/d/ProductData/b/guestinfo.json" in
    // that example.
    const QString path
        = QString("%1/guestinfo.json").arg(QDir::cleanPath(QDir(folder).absolutePath()));
    // An existing file decides the result even when it cannot be parsed; it then gives an empty
    // text and is not overwritten.
    if (QFile::exists(path))
        return ReadGuestUuid(path);
    // Brand "Abc" gives "abc_" followed by the computer's identifier. It is returned only if it
    // was stored, so later calls find the same one.
    const QString uuid = strBrand.toLower() + '_' + GetComputerUUID();
    return WriteGuestUuid(path, uuid) ? uuid : QString();
}

QString CPublicFunction::GetLocalGuid(const QString &strBrand, const QString &strProductName,
                                      bool bReserved, const QString &strFallbackProductName)
{
    const QString path
        = getRegisterPath(strBrand, strProductName, bReserved, strFallbackProductName);
    if (path.isEmpty())
        return QString();
    // The native settings format is an INI file here, read and written line by line.
    const QMap<QString, QString> values = CIniFile::ReadGroup(path, "General");
    // The test is for presence, not content: an empty DataFlag still wins over a filled guid.
    return values.contains("DataFlag") ? values.value("DataFlag") : values.value("guid");
}

void CPublicFunction::SaveLocalGuid(const QString &strGuid, const QString &strBrand,
                                    const QString &strProductName, bool bReserved,
                                    const QString &strFallbackProductName)
{
    const QString path
        = getRegisterPath(strBrand, strProductName, bReserved, strFallbackProductName);
    if (path.isEmpty())
        return;
    // Only guid is set; a DataFlag entry in the file stays and keeps its precedence in
    // GetLocalGuid.
    CIniFile::WriteValue(path, "General", "guid", strGuid);
}
