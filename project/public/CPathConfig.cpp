/*
 * Builds the library's paths from two static strings that InitWorkPath derives from the
 * executable's folder and an optional base folder. The data files follow the base folder, while
 * configuration, language and image paths start from the executable's folder. InitWorkPath must
 * run before the getters, since both strings are empty until then.
 */
#include "CPathConfig.h"

#include "CExecutablePath.h"

#include <QDir>

QString CPathConfig::m_strAppPath;
QString CPathConfig::m_strBaseDir;

QByteArray GetAppDirPath()
{
    QByteArray path = CExecutablePath::ResolvedPath();
    const int slash = path.lastIndexOf('/');
    // "/opt/app/bin/tool" becomes "/opt/app/bin"; a path without a slash is returned unchanged.
    if (slash >= 0)
        path.truncate(slash);
    return path;
}

void CPathConfig::InitWorkPath(const QString &strBaseDir)
{
    m_strAppPath = QDir::toNativeSeparators(QString::fromUtf8(GetAppDirPath())) + QDir::separator();
    m_strBaseDir = strBaseDir.isEmpty() ? m_strAppPath + "../Resources" : strBaseDir;
    // The getters append their part directly, so the base folder must end in a slash.
    if (!m_strBaseDir.endsWith('/'))
        m_strBaseDir += '/';
}

QString CPathConfig::GetAppPath()
{
    return m_strAppPath;
}

QString CPathConfig::GetDataPath()
{
    const QString path = m_strBaseDir + "Member/data/";
    // The folder is made on each call, so the getters that build on this one create it too.
    QDir().mkpath(path);
    return path;
}

QString CPathConfig::GetInfoPath()
{
    return GetDataPath() + "data.xml";
}

QString CPathConfig::GetNonTokenInfoPath()
{
    return GetDataPath() + "non_token_data.json";
}

QString CPathConfig::GetLastLoginEmailInfo()
{
    return GetDataPath() + "lastemail.json";
}

QString CPathConfig::GetDuuidPath()
{
    return GetDataPath() + "duuid.xml";
}

QString CPathConfig::GetTempJsonDataPath()
{
    return GetDataPath() + "temp.json";
}

QString CPathConfig::GetIniConfigPath()
{
    return m_strAppPath + "../Resources/Member/conf/url_config.ini";
}

QString CPathConfig::GetLanguagePath()
{
    return m_strAppPath + "../Resources/Member/language/";
}

QString CPathConfig::GetImgPath()
{
    return m_strAppPath + "../Resources/Member/skin/image/";
}
