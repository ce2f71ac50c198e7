#include "CAtomicFile.h"
#include "CCacheMemberData.h"
#include "CFileScrambler.h"
#include "CFileTimes.h"
#include "CHostBundle.h"
#include "CMemberKeys.h"
#include "CParseMemberInfo.h"
#include "CPathConfig.h"
#include "CPublicFunction.h"
#include "CTestFiles.h"
#include "CUrlOpener.h"
#include "STUninstallData.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <functional>

#include <sys/stat.h>

// What a row does with one of the library's own files: the text it read there, if any.
using FileAction = std::function<QString()>;
Q_DECLARE_METATYPE(FileAction)

using Headers = QMap<QString, QString>;
using Values = QMap<QString, QString>;

namespace {

// Whole seconds on a 24-hour clock, such as 2024-03-01 10:20:30. Milliseconds are lost, which the
// first-run test has to allow for.
const char kDateTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

QString ExecutableFolderFile(const QString &name)
{
    return QCoreApplication::applicationDirPath() + '/' + name;
}

// AppDataLocation is built from the organization and application names, so the result depends on
// those being set before the call.
QString CustomPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + "/language/main/custom";
}

// Places a region file, or removes it when contents is null.
bool PlaceRegionFile(const QString &path, const QByteArray &contents)
{
    // Null and empty differ here: QByteArray() means no file, while QByteArray("") would write an
    // empty one. Removing a file that is already absent counts as success, so a row can ask for
    // "missing" whatever ran before it.
    if (contents.isNull())
        return !QFile::exists(path) || QFile::remove(path);
    return CTestFiles::WriteAll(path, contents);
}

// The address test decrypts with this key, so it passes only while OpenUrlByParam encrypts with a
// matching one.
QString CipherKey()
{
    return QString::fromUtf8(*CMemberKeys::Value(ENMemberKey::CipherKey));
}

// What is at an own file's path after a row's action.
enum ENLeft
{
    LinkLeft,
    RegularFileLeft,
    NothingLeft,
};

QByteArray Scrambled(const QByteArray &payload)
{
    QByteArray scrambled;
    CFileScrambler::Scramble(payload, scrambled);
    return scrambled;
}

STUninstallData UninstallRecord()
{
    return {"https://api.test/record", "https://api.test/guest", "g", "", "7", false};
}

} // namespace

class TestHostFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void serverTypeFromTempDat_data();
    void serverTypeFromTempDat();
    void regionIsTheOlderFilesText_data();
    void regionIsTheOlderFilesText();
    void regionFilesReadOnTheirOwn();
    void firstRunIsWrittenOnceAndKept();
    void installDateIsTheExecutablesCreationTime();
    void creationTimeOfMissingFileIsInvalid();
    void creationTimeIsBirthOrModification();
    void uninstallRecordIsWrittenAsCompactJson();
    void uninstallRecordWithoutAddressOrPidIsRemoved_data();
    void uninstallRecordWithoutAddressOrPidIsRemoved();
    void uninstallRecordThatCannotBeWrittenIsAFailure();
    void requestHeadersAreAddedFromTheGroup();
    void requestHeadersWithoutFileOrGroupAddNothing();
    void requestHeaderValueIsTakenAsWritten_data();
    void requestHeaderValueIsTakenAsWritten();
    void appPropertyIsSetOnTheApplication();
    void linkTextTakesTheColourOfTheUpperCaseLinkOnly_data();
    void linkTextTakesTheColourOfTheUpperCaseLinkOnly();
    void urlParameterJoinsWithQuestionMarkOrAmpersand_data();
    void urlParameterJoinsWithQuestionMarkOrAmpersand();
    void signedUrlIsOpenedOnlyWhenAskedAndOnlyOverHttps_data();
    void signedUrlIsOpenedOnlyWhenAskedAndOnlyOverHttps();
    void ownFilesAreNeverReachedThroughALink_data();
    void ownFilesAreNeverReachedThroughALink();
    void ownFileReadRefusesPipesAndFolders();
    void ownFileWriteKeepsPermissionsItsOwnerCanUse();

private:
    // The testEx.ini text found at start, before a test overwrites or deletes the file. It is held
    // as text and written back as UTF-8.
    QString m_shippedHeaders;
};

void TestHostFiles::initTestCase()
{
    CHostBundle::Init();
    m_shippedHeaders
        = QString::fromUtf8(CTestFiles::ReadAll(CHostBundle::MemberResources() + "testEx.ini"));
    for (const char *name : {"domain", "first_run_datetime", "uninstall_data.json"})
        QFile::remove(ExecutableFolderFile(name));
    CParseMemberInfo::SetDataFilePath(CPathConfig::GetInfoPath(),
                                      CPathConfig::GetNonTokenInfoPath());
}

// Qt Test calls this after each test and each data row, even when a check failed. Some of the
// lambdas hold references to local variables of the test function, so they must be dropped before
// another test triggers them.
void TestHostFiles::cleanup()
{
    CFileTimes::SetSource({});
    CUrlOpener::SetBrowser({});
    // Also brings the file back after the test that deletes it.
    CHostBundle::WriteResource("testEx.ini", m_shippedHeaders.toUtf8());
}

void TestHostFiles::serverTypeFromTempDat_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("type");
    // An absent file gives 2, whereas an empty one gives 0 further down, so the two cases must
    // stay apart.
    QTest::newRow("absent") << QByteArray() << 2;
    QTest::newRow("digit and line end") << QByteArray("1\n") << 1;
    QTest::newRow("letters") << QByteArray("abc") << 0;
    QTest::newRow("spaces around") << QByteArray(" 2 ") << 2;
    // The whole trimmed text has to be a number: "1x" gives 0, not 1, while " 2 " gives 2.
    QTest::newRow("number then letters") << QByteArray("1x") << 0;
    QTest::newRow("empty") << QByteArray("") << 0;
    QTest::newRow("other number") << QByteArray("7") << 7;
}

void TestHostFiles::serverTypeFromTempDat()
{
    QFETCH(QByteArray, contents);
    QFETCH(int, type);
    const QString path = CHostBundle::MemberResources() + "temp.dat";
    // Removed first so that the "absent" row really finds no file, whatever was in the resources
    // before.
    QFile::remove(path);
    if (!contents.isNull())
        QVERIFY(CHostBundle::WriteResource("temp.dat", contents));
    QCOMPARE(CPublicFunction::GetServerType(CPathConfig::GetAppPath()), type);
    QFile::remove(path);
}

// Ages are seconds before now, so the larger number marks the older file. With domain at 50 and
// custom at 100, custom was created first and "fr" is the region.
void TestHostFiles::regionIsTheOlderFilesText_data()
{
    QTest::addColumn<QByteArray>("domain");
    QTest::addColumn<int>("domainAgeS");
    QTest::addColumn<QByteArray>("custom");
    QTest::addColumn<int>("customAgeS");
    QTest::addColumn<QString>("region");
    // A null array, which PlaceRegionFile takes as "remove the file".
    const QByteArray none;
    QTest::newRow("both missing") << none << 0 << none << 0 << QString();
    QTest::newRow("only domain") << QByteArray("de") << 100 << none << 0 << "de";
    QTest::newRow("only custom") << none << 0 << QByteArray("fr\n") << 100 << "fr";
    QTest::newRow("custom older") << QByteArray("de") << 50 << QByteArray("fr") << 100 << "fr";
    QTest::newRow("domain older") << QByteArray("de") << 100 << QByteArray("fr") << 50 << "de";
    // Neither file is older when the times are equal, and the result is then empty instead of
    // favouring one of them.
    QTest::newRow("same second") << QByteArray("de") << 60 << QByteArray("fr") << 60 << QString();
    QTest::newRow("CR LF removed") << QByteArray("jp\r\n") << 10 << none << 0 << "jp";
    // The length of 7 is needed: without it the constructor would stop at the NUL and the row
    // would hold just "us". The text after the NUL must not reach the region.
    QTest::newRow("text up to NUL") << QByteArray("us\0rest", 7) << 10 << none << 0 << "us";
}

void TestHostFiles::regionIsTheOlderFilesText()
{
    QFETCH(QByteArray, domain);
    QFETCH(int, domainAgeS);
    QFETCH(QByteArray, custom);
    QFETCH(int, customAgeS);
    QFETCH(QString, region);
    const QString domainPath = ExecutableFolderFile("domain");
    QVERIFY(PlaceRegionFile(domainPath, domain));
    QVERIFY(PlaceRegionFile(CustomPath(), custom));
    // Read once for both files. Two readings could differ by a millisecond, and the "same second"
    // row needs exactly equal times.
    const QDateTime now = QDateTime::currentDateTime();
    const QMap<QString, QDateTime> created {{domainPath, now.addSecs(-domainAgeS)},
                                            {CustomPath(), now.addSecs(-customAgeS)}};
    // Times are looked up by the exact path string, so the code under test must ask with the same
    // spelling. For another path the map returns an invalid QDateTime.
    CFileTimes::SetSource([created](const QString &path) { return created.value(path); });

    QCOMPARE(CPublicFunction::GetDomainInfo(), region);
    // Both files go again because the next test begins by expecting neither.
    QVERIFY(PlaceRegionFile(domainPath, QByteArray()));
    QVERIFY(PlaceRegionFile(CustomPath(), QByteArray()));
}

// Shows a difference between the two readers: GetDomain drops the line end, GetCustom returns the
// text with its CR LF. GetDomainInfo strips it for the custom file too, as the "only custom" row
// shows.
void TestHostFiles::regionFilesReadOnTheirOwn()
{
    QVERIFY(CPublicFunction::GetDomain().isEmpty());
    QVERIFY(CPublicFunction::GetCustom().isEmpty());
    QVERIFY(CTestFiles::WriteAll(ExecutableFolderFile("domain"), "de\r\n"));
    QVERIFY(CTestFiles::WriteAll(CustomPath(), "fr\r\n"));
    QCOMPARE(CPublicFunction::GetDomain(), QString("de"));
    QCOMPARE(CPublicFunction::GetCustom(), QString("fr\r\n"));
    QVERIFY(QFile::remove(ExecutableFolderFile("domain")));
    QVERIFY(QFile::remove(CustomPath()));
}

void TestHostFiles::firstRunIsWrittenOnceAndKept()
{
    const QString path = ExecutableFolderFile("first_run_datetime");
    // One second of slack below the call. Together with the dropped milliseconds, a call at
    // 12:00:05.700 gives a lower bound of 12:00:04.000, and the stored 12:00:05 passes.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QString first = CPublicFunction::GetFirstRunDatetime();
    const QDateTime written = QDateTime::fromString(first, kDateTimeFormat);
    QVERIFY2(written.isValid(), qPrintable(first));
    QVERIFY(written >= before.addMSecs(-before.time().msec()));
    // Cutting to whole seconds only moves the time back, so the upper bound needs no slack.
    QVERIFY(written <= QDateTime::currentDateTime());
    QCOMPARE(CTestFiles::ReadAll(path), first.toUtf8());

    // An old date that could not come from the clock: getting it back proves that the second call
    // reads the file and does not write a new one.
    QVERIFY(CTestFiles::WriteAll(path, "2020-01-02 03:04:05"));
    QCOMPARE(CPublicFunction::GetFirstRunDatetime(), QString("2020-01-02 03:04:05"));
    QVERIFY(QFile::remove(path));
}

void TestHostFiles::installDateIsTheExecutablesCreationTime()
{
    QCOMPARE(CPublicFunction::GetAppFilePath(), QCoreApplication::applicationFilePath());
    // GetExecuteFilePath is held to the canonical path, with symbolic links resolved, while
    // GetAppFilePath must equal Qt's own path.
    QCOMPARE(QString::fromUtf8(GetExecuteFilePath()),
             QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    // The real creation time depends on when the binary was built, so only the format can be
    // checked here.
    const QString real = CPublicFunction::GetAppInstallDate("Orvanta", "Studio", QString());
    QVERIFY2(QDateTime::fromString(real, kDateTimeFormat).isValid(), qPrintable(real));

    QStringList asked;
    // Records each path it is asked for. The comparison below then proves that a single lookup was
    // made, for the executable itself, even with all names empty.
    CFileTimes::SetSource([&asked](const QString &path) {
        asked << path;
        return QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30));
    });
    QCOMPARE(CPublicFunction::GetAppInstallDate(QString(), QString(), QString()),
             QString("2024-03-01 10:20:30"));
    QCOMPARE(asked, QStringList {QCoreApplication::applicationFilePath()});
}

void TestHostFiles::creationTimeOfMissingFileIsInvalid()
{
    QTemporaryDir dir;
    QVERIFY(!CFileTimes::CreationTime(dir.filePath("missing")).isValid());
}

void TestHostFiles::creationTimeIsBirthOrModification()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("file");
    // Taken before the file is written, so its birth time lies close to this moment.
    const QDateTime made = QDateTime::currentDateTime();
    QVERIFY(CTestFiles::WriteAll(path, "x"));
    const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // QFile can change a file time only while the file is open, hence the open before it and the
    // close after.
    QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
    file.close();

    // With a birth time the later change of the modification time does not count.
    const QDateTime created = CFileTimes::CreationTime(path);
    QVERIFY(created.isValid());
    // Two results are right: on a file system without birth times the changed modification time
    // from 2001 comes back, otherwise a time within a minute of the write.
    QVERIFY2(created == old || qAbs(created.secsTo(made)) < 60,
             qPrintable(created.toString(Qt::ISODate)));
}

void TestHostFiles::uninstallRecordIsWrittenAsCompactJson()
{
    // The values are positional: member_request, guest_request, guest_uuid, email, pid, is_vip.
    // Reordering the struct's members would shift them without a compile error wherever the types
    // agree.
    const STUninstallData record {"https://api.test/record",
                                  "https://api.test/guest",
                                  "orvanta_C02",
                                  "a@b.test",
                                  "1001",
                                  true};
    // QJsonObject keeps its keys sorted, so the bytes are predictable: the order is alphabetical
    // and not that of the struct. The pid is stored as a string.
    const QByteArray expected = R"({"email":"a@b.test","guest_request":"https://api.test/guest",)"
                                R"("guest_uuid":"orvanta_C02","is_vip":true,"member_request":)"
                                R"("https://api.test/record","pid":"1001"})";
    QVERIFY(CPublicFunction::RecordUninstallData(record));
    QCOMPARE(CTestFiles::ReadAll(ExecutableFolderFile("uninstall_data.json")), expected);

    // An empty email does not prevent the record from being written, unlike an empty address or
    // pid in the next test.
    STUninstallData guest = record;
    guest.email.clear();
    guest.is_vip = false;
    QVERIFY(CPublicFunction::RecordUninstallData(guest));
    const QJsonObject stored
        = QJsonDocument::fromJson(CTestFiles::ReadAll(ExecutableFolderFile("uninstall_data.json")))
              .object();
    QCOMPARE(stored.value("is_vip"), QJsonValue(false));
    // The key has to be present with an empty string. A missing key would yield an undefined
    // value, which does not compare equal.
    QCOMPARE(stored.value("email"), QJsonValue(QString()));
}

void TestHostFiles::uninstallRecordWithoutAddressOrPidIsRemoved_data()
{
    QTest::addColumn<int>("emptied");
    QTest::newRow("member_request") << 0;
    QTest::newRow("guest_request") << 1;
    QTest::newRow("pid") << 2;
}

void TestHostFiles::uninstallRecordWithoutAddressOrPidIsRemoved()
{
    QFETCH(int, emptied);
    STUninstallData record {
        "https://api.test/record", "https://api.test/guest", "g", "", "7", false};
    const QString path = ExecutableFolderFile("uninstall_data.json");
    QVERIFY(CPublicFunction::RecordUninstallData(record));
    QVERIFY(QFile::exists(path));
    // The order must match the row numbers: 0 is member_request, 1 is guest_request, 2 is pid.
    QString *fields[] = {&record.member_request, &record.guest_request, &record.pid};
    fields[emptied]->clear();
    QVERIFY(CPublicFunction::RecordUninstallData(record));
    QVERIFY(!QFile::exists(path));
    // With the file already gone the call still succeeds, so clearing a record twice is no error.
    QVERIFY(CPublicFunction::RecordUninstallData(record));
}

void TestHostFiles::uninstallRecordThatCannotBeWrittenIsAFailure()
{
    // A folder in the record's place cannot be replaced by a file.
    const QString path = ExecutableFolderFile("uninstall_data.json");
    // The inner folder keeps the outer one non-empty, so removing it as an empty folder would fail
    // as well. mkpath itself needs the name to be free, which the preceding test leaves it.
    QVERIFY(QDir().mkpath(path + "/inside"));
    const STUninstallData record {
        "https://api.test/record", "https://api.test/guest", "g", "", "7", false};
    QVERIFY(!CPublicFunction::RecordUninstallData(record));
    QVERIFY(QFileInfo(path).isDir());
    // initTestCase removes files only, so a folder left here would upset the next run.
    QVERIFY(QDir(path).removeRecursively());
}

void TestHostFiles::requestHeadersAreAddedFromTheGroup()
{
    // The last letter of the name is written as \x65 because a plain "e" after \x9f would be read
    // as another hex digit of that escape.
    QVERIFY(CHostBundle::WriteResource("testEx.ini",
                                       "[Other]\nIgnored=1\n"
                                       "[RequestHeader]\nX-Client=member\n"
                                       "X-Name=Gr\xc3\xbc\xc3\x9f\x65\n"
                                       "Accept=text/html, application/json\n"));
    // X-Client is already set and must be overwritten, X-Kept is not in the file and must survive,
    // and the key from [Other] must not appear.
    Headers headers {{"X-Client", "old"}, {"X-Kept", "kept"}};
    QVERIFY(CPublicFunction::GetRequestHeader(CPathConfig::GetAppPath(), headers));
    const Headers expected {{"X-Client", "member"},
                            {"X-Kept", "kept"},
                            {"X-Name", QString::fromUtf8("Grüße")},
                            {"Accept", "text/html, application/json"}};
    QCOMPARE(headers, expected);
}

void TestHostFiles::requestHeadersWithoutFileOrGroupAddNothing()
{
    Headers headers;
    // The shipped testEx.ini is still in place here and gives false, just like the file without a
    // [RequestHeader] group below.
    QVERIFY(!CPublicFunction::GetRequestHeader(CPathConfig::GetAppPath(), headers));

    QVERIFY(CHostBundle::WriteResource("testEx.ini", "[Other]\nX-Client=member\n"));
    QVERIFY(!CPublicFunction::GetRequestHeader(CPathConfig::GetAppPath(), headers));
    QVERIFY(headers.isEmpty());

    // A missing file returns true although nothing is added, while a missing group returns false.
    // The result therefore does not tell whether headers were added.
    QVERIFY(QFile::remove(CHostBundle::MemberResources() + "testEx.ini"));
    headers.insert("X-Kept", "kept");
    QVERIFY(CPublicFunction::GetRequestHeader(CPathConfig::GetAppPath(), headers));
    QCOMPARE(headers.size(), 1);
}

// Values are plain text: a comma does not split them into a list as it would in QSettings, and a
// semicolon inside a value starts no comment. Only quotes around the whole value are removed,
// which is the way to keep outer spaces; inner quotes stay.
void TestHostFiles::requestHeaderValueIsTakenAsWritten_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("expected");
    QTest::newRow("comma") << QByteArray("X-A=a,b\n") << "a,b";
    QTest::newRow("comma between spaces") << QByteArray("X-A=a , b\n") << "a , b";
    QTest::newRow("semicolon") << QByteArray("X-A=q=1;v=2\n") << "q=1;v=2";
    QTest::newRow("quoted comma") << QByteArray("X-A=\"a,b\"\n") << "a,b";
    QTest::newRow("quoted spaces") << QByteArray("X-A=\" a \"\n") << " a ";
    QTest::newRow("inner quotes") << QByteArray("X-A=a \"b\" c\n") << "a \"b\" c";
    QTest::newRow("surrounding spaces") << QByteArray(" X-A =  a b  \n") << "a b";
    QTest::newRow("CR LF") << QByteArray("X-A=a,b\r\n") << "a,b";
    QTest::newRow("empty") << QByteArray("X-A=\n") << "";
    QTest::newRow("empty quotes") << QByteArray("X-A=\"\"\n") << "";
    // For a repeated key the later line wins.
    QTest::newRow("written twice") << QByteArray("X-A=old\nX-A=new\n") << "new";
}

void TestHostFiles::requestHeaderValueIsTakenAsWritten()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, expected);
    // The commented X-B line stands in front of each row's text. Because the whole map is
    // compared, reading it as a header would fail every row.
    QVERIFY(CHostBundle::WriteResource("testEx.ini", "[RequestHeader]\n;X-B=comment\n" + line));
    Headers headers;
    QVERIFY(CPublicFunction::GetRequestHeader(CPathConfig::GetAppPath(), headers));
    // The extra parentheses are needed because the preprocessor does not treat braces as grouping
    // and would split the macro argument at the comma.
    QCOMPARE(headers, (Headers {{"X-A", expected}}));
}

// QCoreApplication declares neither name, so both become dynamic properties, which stay on the
// application object for the later tests. The int must arrive as an int and not as text.
void TestHostFiles::appPropertyIsSetOnTheApplication()
{
    CPublicFunction::SetParamForAppProperty("member_id", -1);
    CPublicFunction::SetParamForAppProperty("install_time", QString("2024-03-01 10:20:30"));
    QCOMPARE(QCoreApplication::instance()->property("member_id"), QVariant(-1));
    QCOMPARE(QCoreApplication::instance()->property("install_time").toString(),
             QString("2024-03-01 10:20:30"));
}

void TestHostFiles::linkTextTakesTheColourOfTheUpperCaseLinkOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Both occurrences are replaced, not just the first. QColor(255, 128, 0) turns into #ff8000,
    // since 255 is ff, 128 is 80 and 0 is 00.
    QTest::newRow("two links")
        << R"(<a style="color:#3EBAFA" href="Terms">T</a> <a style="color:#3EBAFA">P</a>)"
        << R"(<a style="color:#ff8000" href="Terms">T</a> <a style="color:#ff8000">P</a>)";
    QTest::newRow("lower case untouched") << "color:#3ebafa"
                                          << "color:#3ebafa";
    QTest::newRow("no link") << "plain"
                             << "plain";
}

void TestHostFiles::linkTextTakesTheColourOfTheUpperCaseLinkOnly()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(CPublicFunction::GetLinkText(text, QColor(255, 128, 0)), expected);
}

void TestHostFiles::urlParameterJoinsWithQuestionMarkOrAmpersand_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("joined");
    QTest::newRow("no query") << "https://account.test/center"
                              << "https://account.test/center?";
    QTest::newRow("with query") << "https://account.test/center?pid=7"
                                << "https://account.test/center?pid=7&";
}

void TestHostFiles::urlParameterJoinsWithQuestionMarkOrAmpersand()
{
    QFETCH(QString, address);
    QFETCH(QString, joined);
    // The + / = in the token have meanings of their own in a query, so they show that the value
    // survives the trip unchanged.
    const Values values {{"email", "a@b.test"}, {"token", "t0k+/="}};
    const QString url = CPublicFunction::OpenUrlByParam(address, "signal", values, false);
    QVERIFY2(url.startsWith(joined + "signal="), qPrintable(url));

    // Everything after "signal=" is the cipher text, passed to Decrypt as it stands in the
    // address. What comes out is compact JSON with the map's keys in sorted order.
    const QString value = url.mid(joined.size() + QString("signal=").size());
    QCOMPARE(CPublicFunction::Decrypt(value, CipherKey()),
             QString(R"({"email":"a@b.test","token":"t0k+/="})"));
}

void TestHostFiles::signedUrlIsOpenedOnlyWhenAskedAndOnlyOverHttps_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://shop.test/buy?sku=1" << true << true;
    QTest::newRow("upper-case https") << "HTTPS://shop.test/buy" << true << true;
    QTest::newRow("http") << "http://shop.test/buy" << true << false;
    QTest::newRow("no scheme") << "shop.test/buy?sku=1" << true << false;
    QTest::newRow("https without a host") << "https:///buy" << true << false;
    QTest::newRow("not asked") << "https://shop.test/buy" << false << false;
    QTest::newRow("file") << "file:///etc/passwd" << true << false;
    QTest::newRow("custom scheme") << "ms-settings:network" << true << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << true << false;
    QTest::newRow("relative") << "/local/path" << true << false;
}

void TestHostFiles::signedUrlIsOpenedOnlyWhenAskedAndOnlyOverHttps()
{
    QFETCH(QString, address);
    QFETCH(bool, open);
    QFETCH(bool, opened);
    QList<QUrl> browser;
    CUrlOpener::SetBrowser([&browser](const QUrl &url) {
        browser << url;
        return true;
    });
    const QString url = CPublicFunction::OpenUrlByParam(address, "uc_signal", {{"k", "v"}}, open);
    QCOMPARE(browser.size(), opened ? 1 : 0);
    // A refused address is not even built: the signed value goes nowhere.
    QCOMPARE(url.isEmpty(), open && !opened);
    if (opened) {
        QCOMPARE(browser.first(), QUrl(url, QUrl::TolerantMode));
        QVERIFY(QUrlQuery(browser.first()).hasQueryItem("uc_signal"));
    }
}

void TestHostFiles::ownFilesAreNeverReachedThroughALink_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("victim");
    QTest::addColumn<FileAction>("action");
    QTest::addColumn<int>("left");

    const QByteArray victimMember = Scrambled(
        R"(<?xml version="1.0"?><Resourse><member email="victim@example.org"/></Resourse>)");
    const QByteArray victimText = "victim's own text\n";
    STMemberInfo member;
    member.email = "member@example.org";
    const QString dataFile = CPathConfig::GetInfoPath();
    const QString guestFolder = CPublicFunction::GetGuestFolder("kxbrand");

    QTest::newRow("member data file written") << dataFile << victimText << FileAction([member] {
        CParseMemberInfo::WirteAccountInfo(member);
        return QString();
    }) << int(RegularFileLeft);
    QTest::newRow("member data file read") << dataFile << victimMember << FileAction([] {
        STMemberInfo read;
        CParseMemberInfo::ReadHasTokenInfo(read);
        return read.email;
    }) << int(LinkLeft);
    QTest::newRow("member data file removed") << dataFile << victimText << FileAction([] {
        CParseMemberInfo::RemoveMemberData();
        return QString();
    }) << int(NothingLeft);
    QTest::newRow("offers file written")
        << CPathConfig::GetNonTokenInfoPath() << victimText << FileAction([] {
               CParseMemberInfo::WirteNonTokenInfo(NonTokenCache());
               return QString();
           })
        << int(RegularFileLeft);
    const QString lastSignIn = CPathConfig::GetLastLoginEmailInfo();
    QTest::newRow("last sign-in written") << lastSignIn << victimText << FileAction([lastSignIn] {
        CPublicFunction::RecordLastLoginUserInfo(lastSignIn, R"({"email":"a@example.org"})");
        return QString();
    }) << int(RegularFileLeft);
    QTest::newRow("last sign-in read")
        << lastSignIn << Scrambled(R"({"email":"victim@example.org"})") << FileAction([lastSignIn] {
               QByteArray payload;
               CPublicFunction::GetLastLoginUserInfo(lastSignIn, payload);
               return QString::fromUtf8(payload);
           })
        << int(LinkLeft);
    QTest::newRow("guest identifier read")
        << guestFolder + "/guestinfo.json" << QByteArray(R"({"guest_uuid":"victim"})")
        << FileAction([] { return CPublicFunction::GetGuestUuidByBrand("kxbrand"); })
        << int(LinkLeft);
    QTest::newRow("guest details written")
        << guestFolder + "/GuestDetail.json" << victimText << FileAction([] {
               CCacheMemberData::GetInstance()->m_strBrand = "kxbrand";
               CCacheMemberData::GetInstance()->UpdateGuestInfo({"G-1", "kxbrand_pc"});
               return QString();
           })
        << int(RegularFileLeft);
    QTest::newRow("first run read")
        << ExecutableFolderFile("first_run_datetime") << QByteArray("victim 2001-01-01")
        << FileAction([] { return CPublicFunction::GetFirstRunDatetime(); }) << int(LinkLeft);
    const QString uninstall = ExecutableFolderFile("uninstall_data.json");
    QTest::newRow("uninstall record written") << uninstall << victimText << FileAction([] {
        CPublicFunction::RecordUninstallData(UninstallRecord());
        return QString();
    }) << int(RegularFileLeft);
    QTest::newRow("uninstall record removed") << uninstall << victimText << FileAction([] {
        STUninstallData record = UninstallRecord();
        record.pid.clear();
        CPublicFunction::RecordUninstallData(record);
        return QString();
    }) << int(NothingLeft);
}

// A link planted at one of the library's own files, pointing at a file of the user's: the
// library writes a file of its own in the link's place, reads nothing through it and removes only
// the link.
void TestHostFiles::ownFilesAreNeverReachedThroughALink()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, victim);
    QFETCH(FileAction, action);
    QFETCH(int, left);
    QTemporaryDir home;
    const QString victimPath = home.filePath("victim");
    QVERIFY(CTestFiles::WriteAll(victimPath, victim));
    QFile::remove(path);
    QVERIFY(QFile::link(victimPath, path));

    const QString read = action();

    QCOMPARE(CTestFiles::ReadAll(victimPath), victim);
    QVERIFY2(!read.contains("victim"), qPrintable(read));
    const QFileInfo info(path);
    QCOMPARE(info.isSymLink(), left == LinkLeft);
    QCOMPARE(info.isFile(), left != NothingLeft);
    QFile::remove(path);
}

void TestHostFiles::ownFileReadRefusesPipesAndFolders()
{
    QTemporaryDir folder;
    const QString pipe = folder.filePath("pipe");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QByteArray contents = "untouched";
    // Refused at once: nobody ever writes into the pipe.
    QVERIFY(!CAtomicFile::Read(pipe, contents));
    QVERIFY(!CAtomicFile::Read(folder.path(), contents));
    QCOMPARE(contents, QByteArray("untouched"));

    const QString inner = folder.filePath("inner");
    QVERIFY(QDir().mkpath(inner + "/kept"));
    QVERIFY(!CAtomicFile::Write(inner, "x"));
    QVERIFY(!CAtomicFile::Remove(inner));
    QVERIFY(QFileInfo(inner + "/kept").isDir());
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             QStringList({"inner", "pipe"}));
}

void TestHostFiles::ownFileWriteKeepsPermissionsItsOwnerCanUse()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("own");
    // The bits of the file's mode; the "user" ones only repeat some of them.
    const QFile::Permissions kModeBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
        | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    const QFile::Permissions shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    for (const QFile::Permissions &before : {shared, QFile::Permissions()}) {
        QVERIFY(CTestFiles::WriteAll(path, "old"));
        QVERIFY(QFile::setPermissions(path, before));
        QVERIFY(CAtomicFile::Write(path, "new"));
        QCOMPARE(QFileInfo(path).permissions() & kModeBits,
                 before | QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(CTestFiles::ReadAll(path), QByteArray("new"));
    }
}

// Starts a QCoreApplication without a GUI, which is enough for the paths and properties used here.
// The moc file has to be included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestHostFiles)
#include "tst_hostfiles.moc"
