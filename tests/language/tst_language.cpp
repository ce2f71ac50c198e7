/*
 * Writes small translation tables into the member resource folder, switches the language manager
 * to them and checks which text, name and direction come back. The manager is a single instance
 * shared by the cases, so a table loaded in one case is still in use when the next begins; init()
 * clears the folder but not the manager. Cases that depend on the table in use therefore load a
 * known one first. The last cases compare the shipped tables with each other and with a JSON list
 * of collected keys. startsInEnglishWithoutTable has to run first, since it checks the manager
 * before a language was chosen.
 */
#include "CHostBundle.h"
#include "LanguageManager.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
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
    // A failed write marks the running case as failed but returns only from this helper, so the
    // caller's next lines still run.
    QVERIFY(CHostBundle::WriteResource("language/" + relativePath, content));
}

// Loads a table that only this file has, then removes the file.
// The tagged table with unused elements inside its message, so its deepest element sits at that
// depth (the message itself is at depth 3).
QByteArray NestedTable(const QString &tag, int depth)
{
    // TS, context and message take depths 1 to 3, so depth 64 needs 61 nested elements. The sum
    // holds from depth 4 on, as source and translation already sit at 4.
    const int extra = depth - 3;
    // The three values go in through one arg() call, which replaces the markers in a single pass,
    // so nothing inside an inserted value is taken for a marker.
    return QString("<TS><context><message><source>Sign in</source>"
                   "<translation>Sign in (%1)</translation>%2%3</message></context></TS>")
        .arg(tag, QString("<x>").repeated(extra), QString("</x>").repeated(extra))
        .toUtf8();
}

void AddLanguageRows(const QStringList &languages)
{
    QTest::addColumn<QString>("language");
    for (const QString &language : languages)
        QTest::newRow(qPrintable(language)) << language;
}

QByteArray ShippedFile(const QString &language)
{
    QFile file(KX_SHIPPED_MEMBER_RESOURCES "language/" + language + ".xml");
    // A file that can't be opened gives an empty array, which ShippedTable turns into an empty
    // table rather than an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A shipped table as the manager reads it: the messages of the first context, key to translation.
QMap<QString, QString> ShippedTable(const QString &language)
{
    QDomDocument document;
    // Content that doesn't parse leaves no root element. The loop below then finds no message and
    // the table comes back empty, so callers have to notice that themselves.
    document.setContent(ShippedFile(language));
    QMap<QString, QString> table;
    const QDomElement context = document.documentElement().firstChildElement("context");
    for (QDomElement message = context.firstChildElement("message"); !message.isNull();
         message = message.nextSiblingElement("message")) {
        // A source that occurs twice keeps its later translation, the same rule
        // valueIsTranslationOrKey checks for the manager.
        table[message.firstChildElement("source").text()]
            = message.firstChildElement("translation").text();
    }
    return table;
}

// The keys the library's sources pass to Tr or mark, with where each is first used.
QJsonArray TextKeys()
{
    QFile file(KX_TEXT_KEYS_FILE);
    // A missing list and a malformed one both end as an empty array; shippedTablesHoldEveryKey
    // checks for that before it loops.
    if (!file.open(QIODevice::ReadOnly))
        return QJsonArray();
    return QJsonDocument::fromJson(file.readAll()).array();
}

QString Use(const QJsonObject &entry)
{
    return QString("\"%1\" (%2:%3)")
        .arg(entry.value("key").toString(), entry.value("file").toString())
        .arg(entry.value("line").toInt());
}

// What a translation must keep of the English row: the "%1" arguments and the link anchors,
// whose targets the windows act on.
QStringList Placeholders(const QString &text)
{
    // A whole anchor tag is one match, so a "%20" inside its address isn't counted as an argument.
    // The \b keeps out other tags that merely start with "a". For "<a href="x">Terms</a> of %1"
    // the sorted result is "%1", "</a>", "<a href="x">".
    static const QRegularExpression pattern(R"(%\d+|<a\b[^>]*>|</a>)");
    QStringList found;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    // Word order differs between languages, so the position must not count. Repeats stay in the
    // list, so using "%1" twice differs from using it once.
    found.sort();
    return found;
}

QStringList ArgumentsOf(const QString &text)
{
    // After the match an anchor starts with "<", so keeping what starts with "%" leaves the
    // arguments alone.
    return Placeholders(text).filter(QRegularExpression("^%"));
}

void LoadBaseline()
{
    // Puts a table in use whose file is then deleted. If "Sign in (Baseline)" still shows after a
    // later UpdateLanguage, that call replaced nothing, and the text can't have come from a file
    // on disk.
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
    void collectedKeysFollowTheSources_data();
    void collectedKeysFollowTheSources();
    void shippedTablesHoldEveryKey_data();
    void shippedTablesHoldEveryKey();
    void shippedRowsKeepTheEnglishPlaceholders_data();
    void shippedRowsKeepTheEnglishPlaceholders();
    void englishRowsKeepTheArgumentsOfTheirKeys();
};

void TestLanguage::initTestCase()
{
    // Runs ahead of init(), which already asks CHostBundle for the resource folder.
    CHostBundle::Init();
}

void TestLanguage::init()
{
    // Removing the whole folder also clears the German.xml directory and the sub folder that some
    // cases create. It takes the language folder itself away too, hence the mkpath at the end.
    QDir(LanguageFolder()).removeRecursively();
    // This file lies outside the language folder, so the recursive removal doesn't reach it.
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
    // The requested name is kept although the English table is the one in use: GetLanguageName
    // gives "French" while the text is "Sign in (English)".
    QTest::newRow("English in place of a missing file") << QStringList {"English"} << "French"
                                                        << "English" << false;
    QTest::newRow("Arabic with file") << QStringList {"Arabic", "English"} << "Arabic"
                                      << "Arabic" << true;
    // Direction follows the requested name and not the table found, so English text is laid out
    // right to left here.
    QTest::newRow("Arabic without file") << QStringList {"English"} << "Arabic"
                                         << "English" << true;
    // The name is compared with case: "arabic" isn't "Arabic", so the layout stays left to right.
    QTest::newRow("arabic in lower case") << QStringList {"English"} << "arabic"
                                          << "English" << false;
    // With neither file there is nothing to load, and the table from before the call stays in use
    // while name and direction still change.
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

    // Without a fresh baseline the table left by the previous row would stay in use, and the two
    // "neither file" rows would depend on the row order.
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
    // QByteArray("") is empty but not null, so this row writes a file of no bytes, while the
    // default-constructed array in the next row is null and selects the folder.
    QTest::newRow("empty file") << QByteArray("");
    QTest::newRow("folder") << QByteArray();
}

void TestLanguage::unreadableFileKeepsPreviousTable()
{
    QFETCH(QByteArray, content);

    // No English.xml exists in this case, so French is the table that must survive. The name still
    // moves on to German, unlike in pathLikeNamesAreRefused, where it stays too.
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
    // The 199997 extra elements take 7 bytes for each pair of tags, about 1.4 MB in all. A walk
    // that recursed once per level without a limit would need as many stack frames, so the depth
    // has to be bounded before such a walk.
    QTest::newRow("deep enough to exhaust the stack") << 200000 << "Sign in (Baseline)";
}

void TestLanguage::tableNestedBeyondTheLimitIsRefused()
{
    QFETCH(int, depth);
    QFETCH(QString, translation);

    // Makes a refusal visible: a refused table leaves "Sign in (Baseline)", an accepted one shows
    // "Sign in (Nested)".
    LoadBaseline();
    WriteLanguage("Nested.xml", NestedTable("Nested", depth));
    Manager()->UpdateLanguage("Nested");
    QCOMPARE(Manager()->GetValue("Sign in"), translation);
}

// The German file is well-formed XML, so it does replace the French table, but with no entries,
// because its message isn't inside a context. A lookup then falls back to the key instead of
// showing "Sign in (French)".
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
    // The XML declaration must be the very first thing in the file, so the raw string opens
    // directly with it. The rows cover an empty translation, a missing one, a repeated source and
    // a second context.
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
    // Keys are matched with case, so "sign in" finds no row and comes back as it is.
    QCOMPARE(Manager()->GetValue("sign in"), QString("sign in"));
    QCOMPARE(Manager()->GetValue("Sign out"), QString("Sign out"));
    QCOMPARE(Manager()->GetValue("Sign up"), QString("Sign up"));
    // The later of the two Close rows wins, and text inside nested elements is joined: "Schlie",
    // "ß" and "en".
    QCOMPARE(Manager()->GetValue("Close"), QString("Schließen"));
    QCOMPARE(Manager()->GetValue("Later context"), QString("Later context"));
    QCOMPARE(Manager()->GetValue("Missing"), QString("Missing"));
    QCOMPARE(Manager()->GetValue(QString()), QString());
}

void TestLanguage::pathLikeNamesAreRefused_data()
{
    QTest::addColumn<QString>("name");

    // From the language folder this leads to conf/Outside.xml, a file the test really writes, so
    // accepting the name would load it.
    QTest::newRow("parent folder") << "../conf/Outside";
    QTest::newRow("sub folder") << "sub/Outside";
    // A backslash separates folders on Windows and is an ordinary character elsewhere; the name is
    // refused in either case.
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
    // With an English table at hand, a fallback would show as "Sign in (English)". The expected
    // French text and name prove that a refused name changes nothing at all.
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
    // Loaded after English.xml is written and before the switch, so "Log in" below can come only
    // from the shipped table.
    LoadBaseline();
    Manager()->UpdateLanguage("English");
    QCOMPARE(Manager()->GetValue("Sign in"), QString("Log in"));
    QCOMPARE(Manager()->GetValue("Request timeout, please try again."),
             QString("The request timed out. Please try again."));
}

void TestLanguage::collectedKeysFollowTheSources_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("collected");

    QTest::newRow("literal given to Tr") << "%1 quick login" << true;
    QTest::newRow("both sides of a choice") << "Show less" << true;
    QTest::newRow("marked in a table") << "SMS is not configured." << true;
    // The compiler joins adjacent literals into one string, so the collected key has to be the
    // joined text or a lookup at run time would not match it.
    QTest::newRow("adjacent literals joined")
        << "Your account has been logged in on another PC. If you do not request the login, "
           "please change your password."
        << true;
    QTest::newRow("literal of a nested call") << "current_tpl" << false;
    QTest::newRow("object name") << "button_Login" << false;
}

void TestLanguage::collectedKeysFollowTheSources()
{
    QFETCH(QString, key);
    QFETCH(bool, collected);

    QStringList keys;
    for (const QJsonValue &entry : TextKeys())
        keys << entry.toObject().value("key").toString();
    QCOMPARE(keys.contains(key), collected);
}

void TestLanguage::shippedTablesHoldEveryKey_data()
{
    AddLanguageRows({"English", "Chinese", "Arabic"});
}

// Also through the manager, chosen by the name a host gives, so the file's text is what shows.
void TestLanguage::shippedTablesHoldEveryKey()
{
    QFETCH(QString, language);

    const QJsonArray keys = TextKeys();
    // With an empty key list the loop below would check nothing and the case would pass.
    QVERIFY(!keys.isEmpty());
    const QMap<QString, QString> table = ShippedTable(language);
    WriteLanguage(language + ".xml", ShippedFile(language));
    Manager()->UpdateLanguage(language);
    QCOMPARE(Manager()->IsRTL(), language == "Arabic");

    QStringList missing;
    for (const QJsonValue &value : keys) {
        const QString key = value.toObject().value("key").toString();
        // value() gives an empty string for an absent key, so a missing row and an empty
        // translation are both reported. They are gathered to show all of them at once, whereas a
        // wrong manager value stops at the first.
        if (table.value(key).isEmpty())
            missing << Use(value.toObject());
        else
            QCOMPARE(Manager()->GetValue(key), table.value(key));
    }
    QVERIFY2(missing.isEmpty(), qPrintable("keys without a row: " + missing.join(", ")));
}

void TestLanguage::shippedRowsKeepTheEnglishPlaceholders_data()
{
    AddLanguageRows({"Chinese", "Arabic"});
}

void TestLanguage::shippedRowsKeepTheEnglishPlaceholders()
{
    QFETCH(QString, language);

    const QMap<QString, QString> english = ShippedTable("English");
    const QMap<QString, QString> table = ShippedTable(language);
    QVERIFY(!english.isEmpty());
    QStringList faults;
    // Walks the English rows, so a row that exists only in the other table isn't looked at.
    for (auto it = english.cbegin(); it != english.cend(); ++it) {
        if (!table.contains(it.key()))
            faults << QString("\"%1\" has no row").arg(it.key());
        else if (Placeholders(table.value(it.key())) != Placeholders(it.value()))
            faults << QString("\"%1\": [%2] where English has [%3]")
                          .arg(it.key(), Placeholders(table.value(it.key())).join(' '),
                               Placeholders(it.value()).join(' '));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
}

// The code fills a key's arguments into the row; a row may add one (the coupon count's).
void TestLanguage::englishRowsKeepTheArgumentsOfTheirKeys()
{
    const QMap<QString, QString> english = ShippedTable("English");
    QStringList faults;
    for (auto it = english.cbegin(); it != english.cend(); ++it) {
        // The check runs one way: a key with "%1" needs "%1" in its row, but a row with an
        // additional "%2" passes.
        const QStringList row = ArgumentsOf(it.value());
        for (const QString &argument : ArgumentsOf(it.key())) {
            if (!row.contains(argument))
                faults << QString("\"%1\" lacks %2").arg(it.key(), argument);
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
}

// The case needs no windows, so it runs under a QCoreApplication. The .moc include below is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
