#include "CPublicFunction.h"

#include "CAtomicFile.h"
#include "CExecutablePath.h"
#include "CFileTimes.h"
#include "CIniFile.h"
#include "CUrlOpener.h"
#include "KXLog.h"
#include "KXMemberLogging.h"
#include "STUninstallData.h"
#include "SecureAddress.h"

#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QStandardPaths>
#include <QUrl>

namespace {

const char kDateTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

QString ExecutableFolderFile(const QString &name)
{
    return QCoreApplication::applicationDirPath() + '/' + name;
}

QString DomainPath()
{
    return ExecutableFolderFile("domain");
}

QString CustomPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/" + "language/main"
        + "/custom";
}

QString TextUpToNul(const QByteArray &bytes)
{
    const int nul = bytes.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
}

// The text of a file the installation provides, up to a NUL byte; empty when it cannot be read.
QString ReadText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? TextUpToNul(file.readAll()) : QString();
}

// The same for a file of the library's own.
QString ReadOwnText(const QString &path)
{
    QByteArray bytes;
    return CAtomicFile::Read(path, bytes) ? TextUpToNul(bytes) : QString();
}

QString WithoutLineEnds(QString text)
{
    return text.remove('\r').remove('\n');
}

// Seconds since 1970 of the file's creation; now when the file is missing or cannot say.
qint64 CreatedOrNow(const QString &path, qint64 now)
{
    const QDateTime created = QFile::exists(path) ? CFileTimes::CreationTime(path) : QDateTime();
    return created.isValid() ? created.toSecsSinceEpoch() : now;
}

// A value holding commas reads back as a list; a header keeps it as written.
QByteArray UninstallJson(const STUninstallData &data)
{
    // QJsonObject sorts its keys, so the written order is alphabetical and not that of this list.
    const QJsonObject object {
        {"member_request", data.member_request},
        {"guest_request", data.guest_request},
        {"guest_uuid", data.guest_uuid},
        {"email", data.email},
        {"pid", data.pid},
        {"is_vip", data.is_vip},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

QByteArray GetExecuteFilePath()
{
    return CExecutablePath::ResolvedPath();
}

int CPublicFunction::GetServerType(const QString &strAppPath)
{
    // The path is joined without a separator, so strAppPath must end in one, as
    // CPathConfig::GetAppPath does.
    QFile file(strAppPath + "../Resources/Member/temp.dat");
    // A file that cannot be opened gives 2, but one whose text is empty or no number gives 0, the
    // result of a failed toInt.
    int type = 2;
    if (file.open(QIODevice::ReadOnly))
        type = file.readAll().trimmed().toInt();
    qCDebug(kxmember) << "nServerType:" << type;
    return type;
}

QString CPublicFunction::GetDomainInfo()
{
    // The time is taken once for both files. Two separate readings could straddle a second, and
    // two missing files would then no longer compare equal.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 custom = CreatedOrNow(CustomPath(), now);
    const qint64 domain = CreatedOrNow(DomainPath(), now);
    if (custom == domain)
        return QString();
    // The older file wins. Created at 100 and 200, "custom" is read; when only "domain" exists,
    // "custom" counts as now and "domain" is read. Equal seconds, as when both are missing, have
    // already returned an empty text.
    const QString path = custom < domain ? CustomPath() : DomainPath();
    const QString region = WithoutLineEnds(ReadText(path));
    qCDebug(kxmember) << "domain info:" << path << region;
    return region;
}

QString CPublicFunction::GetDomain()
{
    return WithoutLineEnds(ReadText(DomainPath()));
}

QString CPublicFunction::GetCustom()
{
    // Line ends stay in this text, whereas GetDomain removes them.
    return ReadText(CustomPath());
}

QString CPublicFunction::GetFirstRunDatetime()
{
    // The start-up worker and the GUI thread may both find the file missing.
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    const QString path = ExecutableFolderFile("first_run_datetime");
    QString result;
    if (QFile::exists(path)) {
        result = ReadOwnText(path);
    } else {
        const QString now = QDateTime::currentDateTime().toString(kDateTimeFormat);
        if (CAtomicFile::Write(path, now.toUtf8()))
            result = now;
    }
    qCDebug(kxmember) << "FirstRunDatetime:" << result;
    return result;
}

// The parameters are ignored: the date is the creation time of the running executable's file. An
// invalid time formats to an empty text.
QString CPublicFunction::GetAppInstallDate(const QString &, const QString &, const QString &)
{
    const QString path = GetAppFilePath();
    KXLOG_TEXT(QString("appPath:%1").arg(path));
    if (!QFile::exists(path))
        return QString();
    return CFileTimes::CreationTime(path).toString(kDateTimeFormat);
}

QString CPublicFunction::GetAppFilePath()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
}

bool CPublicFunction::RecordUninstallData(const STUninstallData &data)
{
    const QString path = ExecutableFolderFile("uninstall_data.json");
    if (data.member_request.isEmpty() || data.guest_request.isEmpty() || data.pid.isEmpty())
        return CAtomicFile::Remove(path);
    if (CAtomicFile::Write(path, UninstallJson(data)))
        return true;
    KXLOG_TEXT(QString("write uninstall data failed: %1").arg(path));
    return false;
}

bool CPublicFunction::GetRequestHeader(const QString &strAppPath, QMap<QString, QString> &headers)
{
    const QString path = strAppPath + "../Resources/Member/testEx.ini";
    // Entries of the group replace those of the same name in headers and the others stay. The
    // result tells whether the merged map holds anything, including what the caller had put in.
    headers.insert(CIniFile::ReadGroup(path, "RequestHeader"));
    return !headers.isEmpty();
}

void CPublicFunction::SetParamForAppProperty(const char *name, const QVariant &value)
{
    // Without an application object the value is dropped.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->setProperty(name, value);
}

QString CPublicFunction::GetLinkText(const QString &strText, const QColor &color)
{
    // Only this exact spelling is replaced; "#3ebafa" stays. QColor::name gives "#rrggbb", so an
    // alpha value is lost.
    return QString(strText).replace("#3EBAFA", color.name(), Qt::CaseSensitive);
}

QString CPublicFunction::OpenUrlByParam(const QString &strUrl, const QString &strParamName,
                                        const QMap<QString, QString> &values, bool bOpen)
{
    if (!secure_address::Admit(strUrl, "address with " + strParamName))
        return QString();
    QJsonObject object;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        object.insert(it.key(), it.value());
    const QString json = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    const QString url = QString("%1%2=%3").arg(strUrl + (strUrl.contains('?') ? "&" : "?"),
                                               strParamName, encryptByOrvanta(json));
    if (bOpen)
        CUrlOpener::Open(QUrl(url, QUrl::TolerantMode));
    return url;
}
