#pragma once
// The addresses of the account-service deployment in use and the language codes of web pages.
// Chosen once by the facade's constructor from the server type; only read afterwards.

#include "kxmember_export.h"

#include <QMap>
#include <QString>

// The deployment, as "temp.dat" gives it. A fixed underlying type keeps any number a valid value;
// every number other than 0 and 1 means the formal deployment.
enum ENServerType : int
{
    UrlTest = 0,
    UrlPre = 1,
    UrlFormal = 2,
};

// The entries of the URL table, also the keys of a URL group of "url_config.ini".
enum ENUrlIndex : int
{
    AccountCenter = 0,
    Forgotpsw = 1,
    Term = 2,
    Policy = 3,
    AccountInterface = 4,
};

extern KXMEMBER_EXPORT QMap<ENUrlIndex, QString> g_mapUrl;
extern KXMEMBER_EXPORT QMap<QString, QString> g_mapLangCode;

// Loads one URL group and the "Lang_Code" group of "url_config.ini" into the tables.
KXMEMBER_EXPORT void initUrl(const QString &strGroup);

class KXMEMBER_EXPORT CUrlConfig
{
public:
    CUrlConfig() = default;

    // Starts again from the built-in tables and applies the group of the server type, or its
    // regional group when the file has one for the region of strDomainInfo.
    static void InitServerType(ENServerType type, const QString &strDomainInfo);

    static QString GetUrl(ENUrlIndex index);

    // "EN" for a language that has no code.
    static QString GetLangCode(const QString &strLanguage);
};
