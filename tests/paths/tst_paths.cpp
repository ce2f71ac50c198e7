/*
 * Checks where the program looks for its own folder, data and resources, and that asking for a
 * data path creates the folder. The work path is static state shared by the tests, so each test
 * that depends on it sets it first. One test starts the small print_app_dir program through a link
 * to see which folder it reports.
 */
#include "CHostBundle.h"
#include "CPathConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestPaths : public QObject
{
    Q_OBJECT

private slots:
    void appDirIsTheExecutablesFolder();
    void workPathPlacesDataBelowBase_data();
    void workPathPlacesDataBelowBase();
    void dataFolderExistsAfterAsking();
    void fileGettersCreateTheDataFolder();
    void linkedExecutableYieldsTargetFolder();
};

void TestPaths::appDirIsTheExecutablesFolder()
{
    // canonicalPath resolves links, so the expected folder is the real one.
    const QString expected = QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath();
    QCOMPARE(QString::fromUtf8(GetAppDirPath()), expected);
    QVERIFY(!GetAppDirPath().endsWith('/'));
}

void TestPaths::workPathPlacesDataBelowBase_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("expectedBase");

    // An empty base falls back to the Resources folder beside the application folder. Other bases
    // gain a trailing slash only if they lack one.
    const QString appPath = QString::fromUtf8(GetAppDirPath()) + '/';
    QTest::newRow("empty") << QString() << appPath + "../Resources/";
    QTest::newRow("no trailing slash") << QString("/tmp/base") << QString("/tmp/base/");
    QTest::newRow("trailing slash") << QString("/tmp/base/") << QString("/tmp/base/");
}

void TestPaths::workPathPlacesDataBelowBase()
{
    QFETCH(QString, base);
    QFETCH(QString, expectedBase);

    CPathConfig::InitWorkPath(base);
    const QString appPath = QString::fromUtf8(GetAppDirPath()) + '/';
    QCOMPARE(CPathConfig::GetAppPath(), appPath);
    QCOMPARE(CPathConfig::GetDataPath(), expectedBase + "Member/data/");
    QCOMPARE(CPathConfig::GetInfoPath(), expectedBase + "Member/data/data.xml");
    // Images, language files and the ini file stay below the application's Resources, whatever the
    // base; only the data moves.
    QCOMPARE(CPathConfig::GetImgPath(), appPath + "../Resources/Member/skin/image/");
    QCOMPARE(CPathConfig::GetLanguagePath(), appPath + "../Resources/Member/language/");
    QCOMPARE(CPathConfig::GetIniConfigPath(), appPath + "../Resources/Member/conf/url_config.ini");
    // Clears the folders created by the getters. The check is vital: QDir takes an empty path as
    // the current directory, which would then be deleted.
    if (!base.isEmpty())
        QDir(base).removeRecursively();
}

void TestPaths::dataFolderExistsAfterAsking()
{
    CHostBundle::Init();
    // Removed first, so that its presence afterwards is the getter's doing.
    QDir(CHostBundle::MemberResources() + "data").removeRecursively();
    const QString data = CPathConfig::GetDataPath();
    QVERIFY(QFileInfo(data).isDir());
    // Compares canonical paths because the two spellings may differ, for instance by "..".
    QCOMPARE(QFileInfo(data).canonicalFilePath(),
             QFileInfo(CHostBundle::MemberResources() + "data").canonicalFilePath());
}

void TestPaths::fileGettersCreateTheDataFolder()
{
    QTemporaryDir base;
    CPathConfig::InitWorkPath(base.path());
    const QString file = CPathConfig::GetNonTokenInfoPath();
    QCOMPARE(file, base.path() + "/Member/data/non_token_data.json");
    QVERIFY(QFileInfo(base.path() + "/Member/data").isDir());
    // Puts the usual base back, as the temporary folder vanishes when this test ends.
    CHostBundle::Init();
}

void TestPaths::linkedExecutableYieldsTargetFolder()
{
    // The helper program must be built into the same folder as this test.
    const QString target = QCoreApplication::applicationDirPath() + "/print_app_dir";
    QVERIFY(QFile::exists(target));
    QTemporaryDir linkDir;
    const QString link = linkDir.filePath("linked_host");
    QVERIFY(QFile::link(target, link));

    QProcess process;
    process.start(link, QStringList());
    QVERIFY(process.waitForFinished(10000));
    // Started through the link, the program must name the target's folder, not the link's.
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()),
             QFileInfo(target).canonicalPath());
}

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
