/*
 * Sets up the library's paths, log and member files for a test, and writes resources where the
 * bundle keeps them.
 */
#include "CHostBundle.h"

#include "CParseMemberInfo.h"
#include "CPathConfig.h"
#include "CTestFiles.h"
#include "KXLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void CHostBundle::Init()
{
    CPathConfig::InitWorkPath(QString());
}

void CHostBundle::StartLibrary()
{
    Init();
    InitLogA("KXMember.log", nullptr);
    CParseMemberInfo::SetDataFilePath(CPathConfig::GetInfoPath(),
                                      CPathConfig::GetNonTokenInfoPath());
}

QString CHostBundle::MemberResources()
{
    // cleanPath folds the ".." and drops any trailing slash, hence the one added: X/Contents/MacOS
    // gives X/Contents/Resources/Member/.
    return QDir::cleanPath(QString::fromUtf8(GetAppDirPath()) + "/../Resources/Member") + '/';
}

bool CHostBundle::WriteResource(const QString &relativePath, const QByteArray &content)
{
    return CTestFiles::WriteAll(MemberResources() + relativePath, content);
}
