/*
 * Checks how a machine id, a guest id per brand and a GUID per product are derived, stored and
 * read back. The machine id comes from CHardwareIdentity, whose source the tests replace with
 * fixed values or with a made-up device tree in a temporary folder. Guest ids join the lower-case
 * brand to that machine id and are kept in guestinfo.json under ProductData, where a stored id
 * wins over a newly derived one. GUIDs live in preferences files under the home path, found by
 * getRegisterPath. Both places are emptied once at the start, not between tests.
 */
#include "CHardwareIdentity.h"
#include "CHostBundle.h"
#include "CPublicFunction.h"
#include "CSystemFunction.h"
#include "CTestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Returns the serial reader first and the MAC reader second, the order STSource expects. Both
// values are captured by copy, so the source may outlive the arguments; the object behind macReads
// must exist for as long as the source can be called.
CHardwareIdentity::STSource FixedSource(const QByteArray &serial, const QByteArray &mac,
                                        int *macReads = nullptr)
{
    return {[serial] { return serial; },
            [mac, macReads] {
                if (macReads)
                    ++*macReads;
                return mac;
            }};
}

QString ProductDataFolder()
{
    // cleanPath resolves the ".." in the text alone, so it works before the folder exists:
    // /d/Org/App/../ProductData becomes /d/Org/ProductData, a sibling of the application's own
    // folder.
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                           + "/../ProductData");
}

} // namespace

// Files written by one test remain for the others, so the tests keep apart by using brand and
// product names of their own, such as Broken, Blocked, Editor and Kept.
class TestIdentifiers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void machineIdFallsBackFromSerialToMacToFixedText_data();
    void machineIdFallsBackFromSerialToMacToFixedText();
    void serialNumberSparesTheMacLookup();
    void systemSourceReadsSerialAndFirstPhysicalInterface();
    void systemSourceWithoutDevicesGivesNothing();
    void guestUuidIsMadeOnceAndKeptPerBrand();
    void guestInfoThatDoesNotParseIsLeftAlone();
    void guestInfoThatCannotBeWrittenGivesEmptyAndRetries();
    void brandThatLeavesItsFolderIsRefused_data();
    void brandThatLeavesItsFolderIsRefused();
    void randomStringHasLengthAndAlphabet();
    void localGuidPrefersDataFlagOverGuid();
    void dataFlagIsTheWholeText_data();
    void dataFlagIsTheWholeText();
    void savedGuidReadsBackFromTheProductsFile();
    void savedGuidKeepsTheOtherLinesAsWritten();
    void fallbackProductNameServesWhenTheOwnFileIsMissing();
    void preferencesNamesThatLeaveTheFolderAreRefused();
};

void TestIdentifiers::initTestCase()
{
    CHostBundle::Init();
    QDir(ProductDataFolder()).removeRecursively();
    // Deletes everything below Library in the home path. Preferences of an earlier run would
    // otherwise answer GetLocalGuid, which the saved-GUID test expects to be empty at first.
    QDir(QDir::homePath() + "/Library").removeRecursively();
}

void TestIdentifiers::cleanup()
{
    // Drops the test's source, which may hold a pointer to a local counter or read from a
    // temporary folder that is already gone.
    CHardwareIdentity::SetSource({});
}

void TestIdentifiers::machineIdFallsBackFromSerialToMacToFixedText_data()
{
    QTest::addColumn<QByteArray>("serial");
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<QByteArray>("machineId");
    // Six raw bytes, not text. The id is their lower-case hex form, so 00 1C 42 AB CD EF becomes
    // the twelve characters 001c42abcdef.
    const QByteArray mac = QByteArray::fromHex("001C42ABCDEF");
    QTest::newRow("serial") << QByteArray("C02AB12CD34") << mac << QByteArray("C02AB12CD34");
    QTest::newRow("mac only") << QByteArray() << mac << QByteArray("001c42abcdef");
    QTest::newRow("neither") << QByteArray() << QByteArray() << QByteArray("TESTMACADDRESS");
}

void TestIdentifiers::machineIdFallsBackFromSerialToMacToFixedText()
{
    QFETCH(QByteArray, serial);
    QFETCH(QByteArray, mac);
    QFETCH(QByteArray, machineId);
    CHardwareIdentity::SetSource(FixedSource(serial, mac));
    QCOMPARE(CSystemFunction::GetSystemUDID(), machineId);
    // Both functions must give the same id for the same source.
    QCOMPARE(CPublicFunction::GetComputerUUID(), QString::fromUtf8(machineId));
}

// The source holds functions and not values so that a lookup can be skipped: with a serial
// present, the MAC reader must not be called even once.
void TestIdentifiers::serialNumberSparesTheMacLookup()
{
    int macReads = 0;
    CHardwareIdentity::SetSource(
        FixedSource("C02AB12CD34", QByteArray::fromHex("001c42abcdef"), &macReads));
    QCOMPARE(CSystemFunction::GetSystemUDID(), QByteArray("C02AB12CD34"));
    QCOMPARE(macReads, 0);
}

void TestIdentifiers::systemSourceReadsSerialAndFirstPhysicalInterface()
{
    QTemporaryDir sys;
    // The spaces and the line end around the serial must not become part of it.
    QVERIFY(CTestFiles::WriteAll(sys.filePath("class/dmi/id/product_serial"), "  C02AB12CD34\n"));
    // Name order: a virtual interface, a physical one without a usable address, then the one.
    QVERIFY(CTestFiles::WriteAll(sys.filePath("class/net/a0virt/address"), "02:00:00:00:00:01\n"));
    QVERIFY(CTestFiles::WriteAll(sys.filePath("class/net/eth0/address"), "\n"));
    QVERIFY(QDir().mkpath(sys.filePath("class/net/eth0/device")));
    QVERIFY(CTestFiles::WriteAll(sys.filePath("class/net/eth1/address"), "00:1C:42:AB:CD:EF\n"));
    QVERIFY(QDir().mkpath(sys.filePath("class/net/eth1/device")));
    // Physical and usable too, but later in name order than eth1. It shows that the first match
    // wins.
    QVERIFY(CTestFiles::WriteAll(sys.filePath("class/net/eth2/address"), "52:54:00:12:34:56\n"));
    QVERIFY(QDir().mkpath(sys.filePath("class/net/eth2/device")));
    QVERIFY(CTestFiles::WriteAll(sys.filePath("class/net/lo/address"), "00:00:00:00:00:00\n"));

    CHardwareIdentity::SetSource(CHardwareIdentity::SystemSource(sys.path()));
    QCOMPARE(GetHardwareSerialNumber(), QByteArray("C02AB12CD34"));
    QCOMPARE(GetMacAddress(), QByteArray("001c42abcdef"));

    // The source was set before this removal and still notices it, so the files are read at each
    // call. With the serial gone, the id falls back to the MAC address.
    QVERIFY(QFile::remove(sys.filePath("class/dmi/id/product_serial")));
    QCOMPARE(CSystemFunction::GetSystemUDID(), QByteArray("001c42abcdef"));
}

void TestIdentifiers::systemSourceWithoutDevicesGivesNothing()
{
    QTemporaryDir sys;
    // The loopback interface alone has no "device" entry and a zero address, so it gives no MAC
    // address and the fixed text is used.
    QVERIFY(CTestFiles::WriteAll(sys.filePath("class/net/lo/address"), "00:00:00:00:00:00\n"));
    CHardwareIdentity::SetSource(CHardwareIdentity::SystemSource(sys.path()));
    QVERIFY(GetHardwareSerialNumber().isEmpty());
    QVERIFY(GetMacAddress().isEmpty());
    QCOMPARE(CSystemFunction::GetSystemUDID(), QByteArray("TESTMACADDRESS"));
}

void TestIdentifiers::guestUuidIsMadeOnceAndKeptPerBrand()
{
    CHardwareIdentity::SetSource(FixedSource("C02AB12CD34", QByteArray()));
    QCOMPARE(CPublicFunction::GetGuestUuidByBrand("Orvanta"), QString("orvanta_C02AB12CD34"));
    // The folder keeps the brand's spelling, while the id inside uses it in lower case.
    const QString file = ProductDataFolder() + "/Orvanta/guestinfo.json";
    QCOMPARE(CTestFiles::ReadAll(file), QByteArray(R"({"guest_uuid":"orvanta_C02AB12CD34"})"));

    // Another serial stands for changed hardware. Orvanta keeps its stored id, and only the new
    // brand NexaSoft gets one from the new serial.
    CHardwareIdentity::SetSource(FixedSource("NEWSERIAL", QByteArray()));
    QCOMPARE(CPublicFunction::GetGuestUuidByBrand("Orvanta"), QString("orvanta_C02AB12CD34"));
    QCOMPARE(CPublicFunction::GetGuestUuidByBrand("NexaSoft"), QString("nexasoft_NEWSERIAL"));
    QVERIFY(QFile::exists(ProductDataFolder() + "/NexaSoft/guestinfo.json"));
    // Making the second brand's file must leave the first one's bytes as they were.
    QCOMPARE(CTestFiles::ReadAll(file), QByteArray(R"({"guest_uuid":"orvanta_C02AB12CD34"})"));
}

void TestIdentifiers::guestInfoThatDoesNotParseIsLeftAlone()
{
    const QString file = ProductDataFolder() + "/Broken/guestinfo.json";
    QVERIFY(CTestFiles::WriteAll(file, "{not json"));
    QVERIFY(CPublicFunction::GetGuestUuidByBrand("Broken").isEmpty());
    QCOMPARE(CTestFiles::ReadAll(file), QByteArray("{not json"));

    // Valid JSON without a guest_uuid is treated like a broken file: the result is empty and no id
    // is made up.
    QVERIFY(CTestFiles::WriteAll(file, R"({"other":"x"})"));
    QVERIFY(CPublicFunction::GetGuestUuidByBrand("Broken").isEmpty());
}

void TestIdentifiers::guestInfoThatCannotBeWrittenGivesEmptyAndRetries()
{
    CHardwareIdentity::SetSource(FixedSource("C02AB12CD34", QByteArray()));
    // A plain file where the brand's folder belongs: the folder cannot be made.
    const QString blocker = ProductDataFolder() + "/Blocked";
    QVERIFY(CTestFiles::WriteAll(blocker, "x"));
    QVERIFY(CPublicFunction::GetGuestUuidByBrand("Blocked").isEmpty());
    QVERIFY(!QFile::exists(blocker + "/guestinfo.json"));

    // Once the obstacle is gone, the same call succeeds, so the earlier failure is not remembered.
    QVERIFY(QFile::remove(blocker));
    QCOMPARE(CPublicFunction::GetGuestUuidByBrand("Blocked"), QString("blocked_C02AB12CD34"));
}

// A brand becomes a folder name below ProductData, so separators and ".." are refused before
// anything is created. The last row holds a single backslash.
void TestIdentifiers::brandThatLeavesItsFolderIsRefused_data()
{
    QTest::addColumn<QString>("brand");
    QTest::newRow("parent") << "../Escaped";
    QTest::newRow("dots") << "..";
    QTest::newRow("slash") << "a/b";
    QTest::newRow("backslash") << "a\\b";
}

void TestIdentifiers::brandThatLeavesItsFolderIsRefused()
{
    QFETCH(QString, brand);
    QVERIFY(CPublicFunction::GetGuestUuidByBrand(brand).isEmpty());
    QVERIFY(!QFile::exists(ProductDataFolder() + "/../Escaped"));
    QVERIFY(!QFile::exists(ProductDataFolder() + "/guestinfo.json"));
    // Accepting "a/b" would have left this folder behind.
    QVERIFY(!QFile::exists(ProductDataFolder() + "/a"));
}

void TestIdentifiers::randomStringHasLengthAndAlphabet()
{
    // Zero and negative lengths give an empty string instead of failing.
    QVERIFY(CPublicFunction::GetRandomString(0).isEmpty());
    QVERIFY(CPublicFunction::GetRandomString(-4).isEmpty());

    const QRegularExpression alphabet("^[a-zA-Z0-9]{64}$");
    const QString first = CPublicFunction::GetRandomString(64);
    QVERIFY2(alphabet.match(first).hasMatch(), qPrintable(first));
    // With 64 characters from 62 symbols a repeat by chance is practically ruled out, so equal
    // strings would mean that the generator starts over at each call.
    QVERIFY(first != CPublicFunction::GetRandomString(64));
    QCOMPARE(CPublicFunction::GetRandomString(6).size(), 6);
}

void TestIdentifiers::localGuidPrefersDataFlagOverGuid()
{
    const QString path = getRegisterPath("Orvanta", "Studio", false, QString());
    QCOMPARE(path, QDir::homePath() + "/Library/Preferences/com.Orvanta.Studio.config.plist");
    {
        // The inner block ends the life of the QSettings object, whose destructor writes pending
        // values to disk. Without it the file might not exist yet when it is checked below.
        QSettings settings(path, QSettings::NativeFormat);
        settings.setValue("guid", "g-1");
        settings.setValue("DataFlag", "flag, with comma");
    }
    QVERIFY(checkRegisterPathExists(path));
    QCOMPARE(CPublicFunction::GetLocalGuid("Orvanta", "Studio", false, QString()),
             QString("flag, with comma"));
    QFile::remove(path);
}

void TestIdentifiers::dataFlagIsTheWholeText_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");
    QTest::newRow("comma") << QByteArray("DataFlag=a,b\nguid=g-1\n") << "a,b";
    QTest::newRow("semicolon") << QByteArray("DataFlag=a;b\n") << "a;b";
    // Quotes around the value go, the spaces inside them stay.
    QTest::newRow("quoted") << QByteArray("[General]\nDataFlag=\" a,b \"\n") << " a,b ";
    // A DataFlag in another group does not count, so the guid from [General] is used, comma
    // included. The first row shows that lines ahead of any group header are read like those in
    // [General].
    QTest::newRow("other group") << QByteArray("[Other]\nDataFlag=x\n[General]\nguid=g,2\n")
                                 << "g,2";
}

void TestIdentifiers::dataFlagIsTheWholeText()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    const QString path = getRegisterPath("Orvanta", "Flagged", false, QString());
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QVERIFY(CTestFiles::WriteAll(path, file));
    QCOMPARE(CPublicFunction::GetLocalGuid("Orvanta", "Flagged", false, QString()), expected);
}

void TestIdentifiers::savedGuidReadsBackFromTheProductsFile()
{
    // Relies on the preferences having been cleared at the start. The third argument is true here
    // and for the save but false for the last read, and they all reach the same file.
    QVERIFY(CPublicFunction::GetLocalGuid("Orvanta", "Editor", true, QString()).isEmpty());
    CPublicFunction::SaveLocalGuid("g-42", "Orvanta", "Editor", true, QString());
    const QString path = QDir::homePath() + "/Library/Preferences/com.Orvanta.Editor.config.plist";
    QVERIFY(checkRegisterPathExists(path));
    QCOMPARE(CPublicFunction::GetLocalGuid("Orvanta", "Editor", false, QString()), QString("g-42"));
}

void TestIdentifiers::savedGuidKeepsTheOtherLinesAsWritten()
{
    const QString path = getRegisterPath("Orvanta", "Kept", false, QString());
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    // A comment, a value with separators and a foreign group with spaces around its "=": all of it
    // must come through the saves byte for byte.
    QVERIFY(CTestFiles::WriteAll(path, "; the host's\nDataFlag=a,b;c\n[Other]\nx = 1, 2\n"));

    CPublicFunction::SaveLocalGuid("old", "Orvanta", "Kept", false, QString());
    // Replaces the line of the first save, so there is just one guid line, placed ahead of
    // [Other]. The outer spaces make quotes necessary.
    CPublicFunction::SaveLocalGuid(" g 1 ", "Orvanta", "Kept", false, QString());
    // A value with a line break would not fit on one line. It is not stored, and the previous guid
    // stays.
    CPublicFunction::SaveLocalGuid("line\nbreak", "Orvanta", "Kept", false, QString());

    QCOMPARE(CTestFiles::ReadAll(path),
             QByteArray("; the host's\nDataFlag=a,b;c\nguid=\" g 1 \"\n[Other]\nx = 1, 2\n"));
    // The saved guid does not show here because DataFlag has precedence.
    QCOMPARE(CPublicFunction::GetLocalGuid("Orvanta", "Kept", false, QString()), QString("a,b;c"));
}

void TestIdentifiers::fallbackProductNameServesWhenTheOwnFileIsMissing()
{
    const QString folder = QDir::homePath() + "/Library/Preferences/";
    CPublicFunction::SaveLocalGuid("old-guid", "Orvanta", "Legacy", false, QString());
    // Player has no file of its own while Legacy has one, so the path of the fallback name is
    // returned.
    QCOMPARE(getRegisterPath("Orvanta", "Player", false, "Legacy"),
             folder + "com.Orvanta.Legacy.config.plist");
    QCOMPARE(CPublicFunction::GetLocalGuid("Orvanta", "Player", false, "Legacy"),
             QString("old-guid"));
    // Without a fallback name the product's own path comes back, even though no such file exists.
    QCOMPARE(getRegisterPath("Orvanta", "Player", false, QString()),
             folder + "com.Orvanta.Player.config.plist");
}

void TestIdentifiers::preferencesNamesThatLeaveTheFolderAreRefused()
{
    // The brand, the product and the fallback name are each tried, since each can become part of
    // the file name.
    QVERIFY(getRegisterPath("../x", "Studio", false, QString()).isEmpty());
    QVERIFY(getRegisterPath("Orvanta", "a/../../b", false, QString()).isEmpty());
    QVERIFY(getRegisterPath("Orvanta", "Studio", false, "../../evil").isEmpty());
    CPublicFunction::SaveLocalGuid("g", "Orvanta", "../../../evil", false, QString());
    // SaveLocalGuid returns nothing, so the disk is searched instead. Taken literally, the name
    // would lead from Library/Preferences up to Library/evil.config.plist, which lies inside the
    // tree searched here.
    QDirIterator files(QDir::homePath(), {"*evil*"}, QDir::AllEntries | QDir::Hidden,
                       QDirIterator::Subdirectories);
    QVERIFY(!files.hasNext());
    QVERIFY(CPublicFunction::GetLocalGuid("Orvanta", "..", false, QString()).isEmpty());
}

QTEST_GUILESS_MAIN(TestIdentifiers)
#include "tst_identifiers.moc"
