#pragma once
// The one place that knows where the host's member resources and the data folder are.
// All state is static and set once by InitWorkPath during the facade's construction.

#include "kxmember_export.h"

#include <QByteArray>
#include <QString>

// The folder that holds the running executable, without a trailing "/".
KXMEMBER_EXPORT QByteArray GetAppDirPath();

class KXMEMBER_EXPORT CPathConfig
{
public:
    CPathConfig() = default;

    static void InitWorkPath(const QString &strBaseDir);

    static QString GetAppPath();
    static QString GetDataPath();

    static QString GetInfoPath();
    static QString GetNonTokenInfoPath();
    static QString GetLastLoginEmailInfo();
    static QString GetDuuidPath();
    static QString GetTempJsonDataPath();

    static QString GetIniConfigPath();
    static QString GetLanguagePath();
    static QString GetImgPath();

private:
    static QString m_strAppPath;
    static QString m_strBaseDir;
};
