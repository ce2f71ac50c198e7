#pragma once
// Static helpers without state shared by the whole library: hashes and encodings for the
// account service, the keyed text cipher of web-page parameters, scrambled files; the computer
// and guest identifiers; the files shared with the host; the two network probes.

#include "kxmember_export.h"

#include <QByteArray>
#include <QMap>
#include <QString>

class QColor;
class QVariant;
struct STUninstallData;

// The host executable's full path with links resolved; empty when the system cannot say.
KXMEMBER_EXPORT QByteArray GetExecuteFilePath();

// The per-product preferences file below the home folder; the fallback product name is used
// when the product's own file does not exist. Empty when a name would leave that folder.
KXMEMBER_EXPORT QString getRegisterPath(const QString &strBrand, const QString &strProductName,
                                        bool bReserved, const QString &strFallbackProductName);
KXMEMBER_EXPORT bool checkRegisterPathExists(const QString &strPath);

// One blocking look-up of the name; false for an empty name.
KXMEMBER_EXPORT bool IsNetworkAlive(const QString &strHostName);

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

    // Identifiers.
    static QString GetComputerUUID();
    static QString GetRandomString(int length);
    // Read from, or made once into, the brand's "guestinfo.json"; empty when the file can be
    // neither read nor written, or when the brand is not a plain folder name.
    static QString GetGuestUuidByBrand(const QString &strBrand);
    // The brand's folder beside the host's per-user application data, made when missing: the
    // home of "guestinfo.json" and "GuestDetail.json". Empty, and nothing made, when the brand
    // is not a plain folder name.
    static QString GetGuestFolder(const QString &strBrand);
    static QString GetLocalGuid(const QString &strBrand, const QString &strProductName,
                                bool bReserved, const QString &strFallbackProductName);
    static void SaveLocalGuid(const QString &strGuid, const QString &strBrand,
                              const QString &strProductName, bool bReserved,
                              const QString &strFallbackProductName);

    // Files shared with the host.
    static int GetServerType(const QString &strAppPath);
    static QString GetDomainInfo();
    static QString GetDomain();
    static QString GetCustom();
    static QString GetFirstRunDatetime();
    static QString GetAppInstallDate(const QString &strBrand, const QString &strProductName,
                                     const QString &strReserved);
    static QString GetAppFilePath();
    // Writes the record, or removes the file when the record lacks an address or the product
    // id; false when that did not happen.
    static bool RecordUninstallData(const STUninstallData &data);
    static bool GetRequestHeader(const QString &strAppPath, QMap<QString, QString> &headers);

    // Application properties and web pages.
    static void SetParamForAppProperty(const char *name, const QVariant &value);
    static QString GetLinkText(const QString &strText, const QColor &color);
    // The address with the protected parameter appended; opened in the browser when bOpen is
    // true. Empty, and nothing opened, unless the address is https with a host.
    static QString OpenUrlByParam(const QString &strUrl, const QString &strParamName,
                                  const QMap<QString, QString> &values, bool bOpen);

    // Network probes; they block the calling thread. The geolocation lookups give up after the
    // configured time-out and give an empty text on any failure.
    static bool CheckNetworkIsValid();
    static QString GetLocalIP();
    static QString GetCountryByIP();
};
