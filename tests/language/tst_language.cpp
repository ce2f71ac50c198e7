#include "CHostBundle.h"
#include "LanguageManager.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

LanguageManager *Manager()
{
    return LanguageManager::GetInstance();
}

QString LanguageFolder()
{
    return CHostBundle::MemberResources() + "language/";
}

// A translation source file whose one message translates "Sign in" to "Sign in (<tag>)", so the
// translation names the file it came from.
QByteArray TaggedTable(const QString &tag)
{
    return QString("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TS version=\"2.1\"><context>"
                   "<name>KXMember</name><message><source>Sign in</source>"
                   "<translation>Sign in (%1)</translation></message></context></TS>\n")
        .arg(tag)
        .toUtf8();
}

void WriteLanguage(const QString &relativePath, const QByteArray &content)
{
    QVERIFY(CHostBundle::WriteResource("language/" + relativePath, content));
}

// Loads a table that only this file has, then removes the file.
// The tagged table with unused elements inside its message, so its deepest element sits at that
// depth (the message itself is at depth 3).
QByteArray NestedTable(const QString &tag, int depth)
{
    const int extra = depth - 3;
    return QString("<TS><context><message><source>Sign in</source>"
                   "<translation>Sign in (%1)</translation>%2%3</message></context></TS>")
        .arg(tag, QString("<x>").repeated(extra), QString("</x>").repeated(extra))
        .toUtf8();
}

void LoadBaseline()
{
    WriteLanguage("Baseline.xml", TaggedTable("Baseline"));
    Manager()->UpdateLanguage("Baseline");
    QFile::remove(LanguageFolder() + "Baseline.xml");
    QCOMPARE(Manager()->GetValue("Sign in"), QString("Sign in (Baseline)"));
}

} // namespace

class TestLanguage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void startsInEnglishWithoutTable();
    void languageChoosesFileAndDirection_data();
    void languageChoosesFileAndDirection();
    void unreadableFileKeepsPreviousTable_data();
    void unreadableFileKeepsPreviousTable();
    void tableNestedBeyondTheLimitIsRefused_data();
    void tableNestedBeyondTheLimitIsRefused();
    void tableWithoutContextShowsKeys();
    void valueIsTranslationOrKey();
    void pathLikeNamesAreRefused_data();
    void pathLikeNamesAreRefused();
    void shippedEnglishTableParses();
};

void TestLanguage::initTestCase()
{
    CHostBundle::Init();
}

void TestLanguage::init()
{
    QDir(LanguageFolder()).removeRecursively();
    QFile::remove(CHostBundle::MemberResources() + "conf/Outside.xml");
    QDir().mkpath(LanguageFolder());
}

void TestLanguage::startsInEnglishWithoutTable()
{
    QCOMPARE(Manager()->GetLanguageName(), QString("English"));
    QCOMPARE(Manager()->GetValue("Sign in"), QString("Sign in"));
    QVERIFY(!Manager()->IsRTL());
    QCOMPARE(Manager()->GetLayoutDirection(), Qt::LeftToRight);
}

void TestLanguage::languageChoosesFileAndDirection_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("table"); // the file whose table is used after the call
    QTest::addColumn<bool>("rtl");

    QTest::newRow("own file") << QStringList {"French", "English"} << "French"
                              << "French" << false;
    QTest::newRow("English in place of a missing file") << QStringList {"English"} << "French"
                                                        << "English" << false;
    QTest::newRow("Arabic with file") << QStringList {"Arabic", "English"} << "Arabic"
                                      << "Arabic" << true;
    QTest::newRow("Arabic without file") << QStringList {"English"} << "Arabic"
                                         << "English" << true;
    QTest::newRow("arabic in lower case") << QStringList {"English"} << "arabic"
                                          << "English" << false;
    QTest::newRow("neither file") << QStringList() << "French"
                                  << "Baseline" << false;
    QTest::newRow("Arabic and neither file") << QStringList() << "Arabic"
                                             << "Baseline" << true;
}

void TestLanguage::languageChoosesFileAndDirection()
{
    QFETCH(QStringList, files);
    QFETCH(QString, name);
    QFETCH(QString, table);
    QFETCH(bool, rtl);

    LoadBaseline();
    for (const QString &file : files)
        WriteLanguage(file + ".xml", TaggedTable(file));
    Manager()->UpdateLanguage(name);

    QCOMPARE(Manager()->GetLanguageName(), name);
    QCOMPARE(Manager()->GetValue("Sign in"), QString("Sign in (%1)").arg(table));
    QCOMPARE(Manager()->IsRTL(), rtl);
    QCOMPARE(Manager()->GetLayoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
    QCOMPARE(Manager()->GetLabelAlignment(), rtl ? Qt::AlignRight : Qt::AlignLeft);
}

void TestLanguage::unreadableFileKeepsPreviousTable_data()
{
    QTest::addColumn<QByteArray>("content"); // null: a folder in place of the file

    QTest::newRow("not XML") << QByteArray("Sign in = Anmelden\n");
    QTest::newRow("unclosed element") << QByteArray("<TS><context><message>");
    QTest::newRow("empty file") << QByteArray("");
    QTest::newRow("folder") << QByteArray();
}

void TestLanguage::unreadableFileKeepsPreviousTable()
{
    QFETCH(QByteArray, content);

    WriteLanguage("French.xml", TaggedTable("French"));
    Manager()->UpdateLanguage("French");
    if (content.isNull())
        QVERIFY(QDir().mkpath(LanguageFolder() + "German.xml"));
    else
        WriteLanguage("German.xml", content);
    Manager()->UpdateLanguage("German");

    QCOMPARE(Manager()->GetLanguageName(), QString("German"));
    QCOMPARE(Manager()->GetValue("Sign in"), QString("Sign in (French)"));
}

void TestLanguage::tableNestedBeyondTheLimitIsRefused_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("translation");

    QTest::newRow("at the limit") << 64 << "Sign in (Nested)";
    QTest::newRow("one deeper") << 65 << "Sign in (Baseline)";
    QTest::newRow("deep enough to exhaust the stack") << 200000 << "Sign in (Baseline)";
}

void TestLanguage::tableNestedBeyondTheLimitIsRefused()
{
    QFETCH(int, depth);
    QFETCH(QString, translation);

    LoadBaseline();
    WriteLanguage("Nested.xml", NestedTable("Nested", depth));
    Manager()->UpdateLanguage("Nested");
    QCOMPARE(Manager()->GetValue("Sign in"), translation);
}

void TestLanguage::tableWithoutContextShowsKeys()
{
    WriteLanguage("French.xml", TaggedTable("French"));
    Manager()->UpdateLanguage("French");
    WriteLanguage("German.xml",
                  "<TS><message><source>Sign in</source>"
                  "<translation>Anmelden</translation></message></TS>");
    Manager()->UpdateLanguage("German");
    QCOMPARE(Manager()->GetValue("Sign in"), QString("Sign in"));
}

void TestLanguage::valueIsTranslationOrKey()
{
    WriteLanguage("German.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>KXMember</name>
    <!-- a comment is no entry -->
    <message><source>Sign in</source><translation>Anmelden</translation></message>
    <message><source>Sign out</source><translation></translation></message>
    <message><source>Sign up</source></message>
    <message><source>Close</source><translation>first</translation></message>
    <message><source>Close</source><translation>Schlie<b>ß</b>en</translation></message>
</context>
<context>
    <message><source>Later context</source><translation>ignored</translation></message>
</context>
</TS>
)");
    Manager()->UpdateLanguage("German");

    QCOMPARE(Manager()->GetValue("Sign in"), QString("Anmelden"));
    QCOMPARE(Manager()->GetValue("sign in"), QString("sign in"));
    QCOMPARE(Manager()->GetValue("Sign out"), QString("Sign out"));
    QCOMPARE(Manager()->GetValue("Sign up"), QString("Sign up"));
    QCOMPARE(Manager()->GetValue("Close"), QString("Schließen"));
    QCOMPARE(Manager()->GetValue("Later context"), QString("Later context"));
    QCOMPARE(Manager()->GetValue("Missing"), QString("Missing"));
    QCOMPARE(Manager()->GetValue(QString()), QString());
}

void TestLanguage::pathLikeNamesAreRefused_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("parent folder") << "../conf/Outside";
    QTest::newRow("sub folder") << "sub/Outside";
    QTest::newRow("backslash") << "..\\conf\\Outside";
    QTest::newRow("dots") << "..";
}

void TestLanguage::pathLikeNamesAreRefused()
{
    QFETCH(QString, name);

    WriteLanguage("French.xml", TaggedTable("French"));
    Manager()->UpdateLanguage("French");
    QVERIFY(CHostBundle::WriteResource("conf/Outside.xml", TaggedTable("Outside")));
    WriteLanguage("sub/Outside.xml", TaggedTable("Outside"));
    WriteLanguage("English.xml", TaggedTable("English"));
    Manager()->UpdateLanguage(name);

    QCOMPARE(Manager()->GetLanguageName(), QString("French"));
    QCOMPARE(Manager()->GetValue("Sign in"), QString("Sign in (French)"));
}

void TestLanguage::shippedEnglishTableParses()
{
    QFile shipped(KX_SHIPPED_MEMBER_RESOURCES "language/English.xml");
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    WriteLanguage("English.xml", shipped.readAll());
    LoadBaseline();
    Manager()->UpdateLanguage("English");
    QCOMPARE(Manager()->GetValue("Sign in"), QString("Sign in"));
    QCOMPARE(Manager()->GetValue("Request timeout, please try again."),
             QString("Request timeout, please try again."));
}

QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
