#include "CHostBundle.h"

#include "CPathConfig.h"
#include "CTestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void CHostBundle::Init()
{
    CPathConfig::InitWorkPath(QString());
}

QString CHostBundle::MemberResources()
{
    return QDir::cleanPath(QString::fromUtf8(GetAppDirPath()) + "/../Resources/Member") + '/';
}

bool CHostBundle::WriteResource(const QString &relativePath, const QByteArray &content)
{
    return CTestFiles::WriteAll(MemberResources() + relativePath, content);
}
