#include "CHostBundle.h"

#include "CPathConfig.h"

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
    const QString path = MemberResources() + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}
