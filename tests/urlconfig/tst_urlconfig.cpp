/*
 * Checks which addresses and language codes CUrlConfig hands out for a server type, a domain and
 * the content of conf/url_config.ini. Most tests write that file or leave it absent, call
 * InitServerType, then read the outcome through GetUrl, GetLangCode or g_mapLangCode. The helpers
 * build both the file text and the expected lists from one key array, so the two cannot drift
 * apart. The tables are global and outlive a test, which is why the check of their initial content
 * has to come first.
 */
#include "CHostBundle.h"
#include "CUrlConfig.h"

#include <QFile>
#include <QtTest>

namespace {

// Must keep the order of ENUrlIndex: lists built from these keys are compared by position with one
// filled by walking the enum.
const char *const kKeys[] = {"AccountCenter", "Forgotpsw", "Term", "Policy", "AccountInterface"};

QStringList BuiltInAddresses()
{
    return {"https://" KXMEMBER_ACCOUNT_SITE_HOST "/account-center/",
            "https://" KXMEMBER_ACCOUNT_SITE_HOST "/reset-password/",
            "https://" KXMEMBER_COMPANY_SITE_HOST "/company/terms-conditions/",
            "https://" KXMEMBER_COMPANY_SITE_HOST "/company/privacy-policy/",
            "https://" KXMEMBER_ACCOUNT_SERVICE_HOST "/v2"};
}

// Each group of a test file gives addresses of its own, so the addresses name the group used.
QStringList AddressesOf(const QString &group)
{
    QStringList addresses;
    for (const char *key : kKeys)
        addresses << QString("https://%1.test/%2").arg(group.toLower().replace('_', '-'), key);
    return addresses;
}

QByteArray GroupText(const QString &group)
{
    // The text ends with a newline after its last key, so the results for several groups can be
    // joined into one file.
    QByteArray text = '[' + group.toUtf8() + "]\n";
    const QStringList addresses = AddressesOf(group);
    for (int i = 0; i < addresses.size(); ++i)
        text += QByteArray(kKeys[i]) + '=' + addresses.at(i).toUtf8() + '\n';
    return text;
}

QStringList CurrentAddresses()
{
    QStringList addresses;
    for (int i = AccountCenter; i <= AccountInterface; ++i)
        addresses << CUrlConfig::GetUrl(static_cast<ENUrlIndex>(i));
    return addresses;
}

// QSettings keeps a parsed file until its size or modification time changes, so every file
// written here gets a modification time of its own.
void WriteConfig(const QByteArray &content)
{
    // Counts across all tests of the run. The first write is stamped one second ahead of the
    // clock, the second two seconds ahead, so even writes within the same second get different
    // times.
    static int s_writes = 0;
    // A failing QVERIFY leaves only this helper; the calling test is marked as failed but runs on.
    QVERIFY(CHostBundle::WriteResource("conf/url_config.ini", content));
    QFile file(CHostBundle::MemberResources() + "conf/url_config.ini");
    // Setting the time needs an open file, and ReadWrite opens it without cutting off the content
    // just written.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(++s_writes),
                             QFileDevice::FileModificationTime));
}

void RemoveConfig()
{
    // The result is ignored because having no file to remove is a normal case.
    QFile::remove(CHostBundle::MemberResources() + "conf/url_config.ini");
}

} // namespace

class TestUrlConfig : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    // Qt Test runs the slots in the order declared here, so this one has to stay ahead of every
    // test that calls InitServerType.
    void tablesHoldBuiltInsBeforeAnyChoice();
    void serverTypeAndRegionChooseGroup_data();
    void serverTypeAndRegionChooseGroup();
    void missingKeyInPresentGroupLeavesEmptyAddress();
    void serviceBaseMustBeHttps_data();
    void serviceBaseMustBeHttps();
    void indexOutsideTableGivesEmptyText();
    void langCodeComesFromTableAndFile_data();
    void langCodeComesFromTableAndFile();
    void shippedConfigKeepsBuiltIns();
};

void TestUrlConfig::initTestCase()
{
    CHostBundle::Init();
}

void TestUrlConfig::init()
{
    // Runs before each data row as well as each plain test, so a row that writes nothing really
    // has no file. The tables in memory keep their content until the next InitServerType.
    RemoveConfig();
}

void TestUrlConfig::tablesHoldBuiltInsBeforeAnyChoice()
{
    QCOMPARE(CurrentAddresses(), BuiltInAddresses());
    const QMap<QString, QString> codes = {
        {"English", "EN"},    {"Arabic", "AR"},  {"Chinese", "ZH"},    {"ChineseTW", "TW"},
        {"Dutch", "NL"},      {"French", "FR"},  {"German", "DE"},     {"Italian", "IT"},
        {"Japanese", "JP"},   {"Korean", "KO"},  {"Portuguese", "PT"}, {"Spanish", "ES"},
        {"Thai", "TH"},       {"Swedish", "SE"}, {"Malaysian", "MS"},  {"Russian", "RU"},
        {"Indonesian", "ID"}, {"Polish", "PL"},
    };
    QCOMPARE(g_mapLangCode, codes);
}

// Types 0, 1 and 2 select UrlTest, UrlPre and UrlFormal, and other values count as formal. A
// domain of exactly two parts around an underscore adds its first part, unless that is "com": type
// 1 with "de_shop" looks for UrlPre_de, then UrlPre, then uses the built-in addresses.
void TestUrlConfig::serverTypeAndRegionChooseGroup_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QString>("expected"); // the group whose addresses are used; empty: built-in

    // Holds both candidates, so the addresses returned show whether the domain counted as a
    // region.
    const QStringList formalDe = {"UrlFormal", "UrlFormal_de"};
    QTest::newRow("no file, unknown type") << 7 << "" << QStringList() << "";
    QTest::newRow("no file, region") << 1 << "de_x" << QStringList() << "";
    QTest::newRow("formal") << 2 << "" << QStringList {"UrlTest", "UrlFormal"} << "UrlFormal";
    QTest::newRow("test") << 0 << "" << QStringList {"UrlTest", "UrlFormal"} << "UrlTest";
    QTest::newRow("pre") << 1 << "" << QStringList {"UrlPre", "UrlFormal"} << "UrlPre";
    QTest::newRow("unknown type is formal")
        << -1 << "" << QStringList {"UrlTest", "UrlFormal"} << "UrlFormal";
    QTest::newRow("regional") << 1 << "de_shop" << QStringList {"UrlPre", "UrlPre_de"}
                              << "UrlPre_de";
    QTest::newRow("regional without base")
        << 2 << "de_x" << QStringList {"UrlFormal_de"} << "UrlFormal_de";
    // "de_" still splits into two parts, "de" and an empty one, so it names a region.
    QTest::newRow("second part empty") << 2 << "de_" << formalDe << "UrlFormal_de";
    QTest::newRow("regional group absent") << 1 << "de_shop" << QStringList {"UrlPre"} << "UrlPre";
    QTest::newRow("other region's group") << 2 << "fr_x" << formalDe << "UrlFormal";
    // UrlFormal_com is put in the file on purpose: without the exception for "com" it would be
    // chosen.
    QTest::newRow("com is no region")
        << 2 << "com_x" << QStringList {"UrlFormal", "UrlFormal_com"} << "UrlFormal";
    QTest::newRow("one part") << 2 << "de" << formalDe << "UrlFormal";
    QTest::newRow("three parts") << 2 << "a_b_c" << QStringList {"UrlFormal", "UrlFormal_a"}
                                 << "UrlFormal";
    QTest::newRow("empty region") << 2 << "" << formalDe << "UrlFormal";
    // Neither UrlFormal_DE nor UrlFormal is in the file, so the lookup ends at the built-in
    // addresses.
    QTest::newRow("region is case-sensitive") << 2 << "DE_x" << QStringList {"UrlFormal_de"} << "";
    QTest::newRow("group of another type only") << 1 << "" << QStringList {"UrlFormal"} << "";
    QTest::newRow("regional group of another type")
        << 0 << "de_x" << QStringList {"UrlFormal_de"} << "";
    QTest::newRow("no url groups") << 2 << "de_x" << QStringList {"Lang_Code"} << "";
}

void TestUrlConfig::serverTypeAndRegionChooseGroup()
{
    QFETCH(int, type);
    QFETCH(QString, domain);
    QFETCH(QStringList, groups);
    QFETCH(QString, expected);

    if (!groups.isEmpty()) {
        QByteArray content;
        for (const QString &group : groups)
            content += group == "Lang_Code" ? "[Lang_Code]\nLatin=LA\n" : GroupText(group);
        WriteConfig(content);
    }
    // The cast lets the rows pass values such as 7 and -1 that name no server type.
    CUrlConfig::InitServerType(static_cast<ENServerType>(type), domain);
    QCOMPARE(CurrentAddresses(), expected.isEmpty() ? BuiltInAddresses() : AddressesOf(expected));
}

// A group that is present is used as a whole: a key it lacks gives an empty address and is not
// filled from the built-in ones.
void TestUrlConfig::missingKeyInPresentGroupLeavesEmptyAddress()
{
    // Only the key changes, since the address on that line ends in "Term" without an equals sign.
    WriteConfig(GroupText("UrlFormal").replace("Term=", "Unknown="));
    CUrlConfig::InitServerType(UrlFormal, QString());
    QStringList expected = AddressesOf("UrlFormal");
    expected[Term].clear();
    QCOMPARE(CurrentAddresses(), expected);
}

// A service base that is not https, or has no host, is replaced by the built-in one, while an
// empty or missing value stays empty.
void TestUrlConfig::serviceBaseMustBeHttps_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("expected");

    const QString builtIn = BuiltInAddresses().at(AccountInterface);
    QTest::newRow("https") << QByteArray("AccountInterface=https://svc.test/v2")
                           << "https://svc.test/v2";
    // The scheme is matched regardless of case, but the address comes back as written.
    QTest::newRow("https in capitals")
        << QByteArray("AccountInterface=HTTPS://svc.test/v2") << "HTTPS://svc.test/v2";
    QTest::newRow("http") << QByteArray("AccountInterface=http://svc.test/v2") << builtIn;
    QTest::newRow("no scheme") << QByteArray("AccountInterface=svc.test/v2") << builtIn;
    QTest::newRow("file") << QByteArray("AccountInterface=file:///tmp/v2") << builtIn;
    QTest::newRow("https without host") << QByteArray("AccountInterface=https:///v2") << builtIn;
    QTest::newRow("empty value") << QByteArray("AccountInterface=") << "";
    QTest::newRow("missing key") << QByteArray() << "";
}

void TestUrlConfig::serviceBaseMustBeHttps()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, expected);

    // The AccountCenter line keeps the group present when the tested line is empty, and its plain
    // http address shows that the https rule does not extend to that key.
    WriteConfig("[UrlTest]\nAccountCenter=http://site.test/ac\n" + line + '\n');
    CUrlConfig::InitServerType(UrlTest, QString());
    QCOMPARE(CUrlConfig::GetUrl(AccountInterface), expected);
    QCOMPARE(CUrlConfig::GetUrl(AccountCenter), QString("http://site.test/ac"));
}

void TestUrlConfig::indexOutsideTableGivesEmptyText()
{
    CUrlConfig::InitServerType(UrlFormal, QString());
    // Valid indexes run from 0 to 4, so 5 and -1 lie just outside either end.
    QCOMPARE(CUrlConfig::GetUrl(static_cast<ENUrlIndex>(5)), QString());
    QCOMPARE(CUrlConfig::GetUrl(static_cast<ENUrlIndex>(-1)), QString());
}

void TestUrlConfig::langCodeComesFromTableAndFile_data()
{
    QTest::addColumn<QByteArray>("langCodes"); // the "Lang_Code" group; null: no file
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    const QByteArray latin = "Latin=LA\n";
    QTest::newRow("built-in") << QByteArray() << "German"
                              << "DE";
    QTest::newRow("name is case-sensitive") << QByteArray() << "german"
                                            << "EN";
    QTest::newRow("unknown") << QByteArray() << "Latin"
                             << "EN";
    QTest::newRow("added") << latin << "Latin"
                           << "LA";
    QTest::newRow("built-in beside added") << latin << "French"
                                           << "FR";
    // Row order matters here: the rows before it loaded Latin, so "EN" proves that InitServerType
    // drops codes from an earlier file.
    QTest::newRow("added row gone without file") << QByteArray() << "Latin"
                                                 << "EN";
    QTest::newRow("replaced") << QByteArray("German=XX\n") << "German"
                              << "XX";
    QTest::newRow("replaced row back without file") << QByteArray() << "German"
                                                    << "DE";
    // A name listed with an empty code counts as known and gives empty text, unlike an unlisted
    // name, which gives "EN".
    QTest::newRow("empty code stays empty") << QByteArray("Klingon=\n") << "Klingon"
                                            << "";
    // QByteArray("") is empty but not null, so this row does write a file, with a Lang_Code group
    // that has no entries.
    QTest::newRow("empty group") << QByteArray("") << "Latin"
                                 << "EN";
}

void TestUrlConfig::langCodeComesFromTableAndFile()
{
    QFETCH(QByteArray, langCodes);
    QFETCH(QString, name);
    QFETCH(QString, expected);

    if (!langCodes.isNull())
        WriteConfig(GroupText("UrlFormal") + "[Lang_Code]\n" + langCodes);
    CUrlConfig::InitServerType(UrlFormal, QString());
    QCOMPARE(CUrlConfig::GetLangCode(name), expected);
}

void TestUrlConfig::shippedConfigKeepsBuiltIns()
{
    QFile shipped(KX_SHIPPED_MEMBER_RESOURCES "conf/url_config.ini");
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    // Copies the shipped file to the place the other tests write to, so it is read in the same
    // way.
    WriteConfig(shipped.readAll());
    // The region in "de_shop" brings regional groups into the lookup too, so one that differs from
    // the built-in addresses would fail here.
    for (int type : {UrlTest, UrlPre, UrlFormal}) {
        CUrlConfig::InitServerType(static_cast<ENServerType>(type), "de_shop");
        QCOMPARE(CurrentAddresses(), BuiltInAddresses());
        // The built-in table has 18 codes, so a larger size would mean that the file adds a
        // language.
        QCOMPARE(g_mapLangCode.size(), 18);
    }
}

QTEST_GUILESS_MAIN(TestUrlConfig)
#include "tst_urlconfig.moc"
