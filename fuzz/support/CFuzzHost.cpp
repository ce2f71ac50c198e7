#include "CFuzzHost.h"

#include "CParseMemberInfo.h"
#include "CPathConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

namespace {

// Runs before the application exists: the bus address is read when the first store call
// connects, and an unreachable one makes every store call fail at once.
bool PrepareProcess()
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kxfuzz-no-bus");
    // Readers log through qDebug for every input; the noise would hide the fuzzer's own output.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtFatalMsg) {
            fprintf(stderr, "%s\n", text.toUtf8().constData());
            abort();
        }
    });
    return true;
}

// The library commits every member file with a flush to disk, which would bound the speed of
// fuzzing; a folder in memory makes that flush free.
QString TemporaryFolderTemplate()
{
    const QFileInfo memory("/dev/shm");
    const QString base
        = memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
    return base + "/kxfuzz-XXXXXX";
}

} // namespace

CFuzzHost &CFuzzHost::Get()
{
    static CFuzzHost host;
    return host;
}

CFuzzHost::CFuzzHost()
    : m_prepared(PrepareProcess())
    , m_application(m_argc, m_argv)
    , m_folder(TemporaryFolderTemplate())
{
    if (!m_folder.isValid()) {
        fprintf(stderr, "kxfuzz: no temporary folder\n");
        abort();
    }
    QDir().mkpath(m_folder.path() + "/MacOS");
    QDir().mkpath(m_folder.path() + "/Resources/Member");
    m_languageName = QString("kxfuzz-%1").arg(QCoreApplication::applicationPid());
    CPathConfig::InitWorkPath(m_folder.path() + "/Resources");
    CParseMemberInfo::SetDataFilePath(CPathConfig::GetInfoPath(),
                                      CPathConfig::GetNonTokenInfoPath());
    // Without a bus the store refuses this removal and from then on answers the member's
    // secrets from memory, so a read of the member data file does not wait for it each time.
    CParseMemberInfo::RemoveMemberData();
}

CFuzzHost::~CFuzzHost()
{
    QFile::remove(LanguageTablePath());
}

QString CFuzzHost::AppPath() const
{
    return m_folder.path() + "/MacOS/";
}

bool CFuzzHost::WriteMemberFile(const QString &name, const QByteArray &content) const
{
    return WriteFile(AppPath() + "../Resources/Member/" + name, content);
}

QString CFuzzHost::WriteLanguageTable(const QByteArray &content) const
{
    WriteFile(LanguageTablePath(), content);
    return m_languageName;
}

QString CFuzzHost::LanguageTablePath() const
{
    return CPathConfig::GetLanguagePath() + m_languageName + ".xml";
}

bool CFuzzHost::WriteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(content) == content.size();
}

void CFuzzHost::ReleaseDeferred()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QByteArray CFuzzHost::Bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(size));
}
