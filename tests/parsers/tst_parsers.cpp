/*
 * Feeds hand-built service answers to parsePermissionInfo and parseLicenseInfo and compares the
 * resulting records field by field with expected ones. Benefits take a detour: the parser writes
 * them to the member data file, and the tests read them back from there, while offers arrive
 * directly in the vector passed in. That file is shared by the tests, so each one parses before it
 * reads, and its path must be set before the first test runs. Most tests are tables, where a
 * function ending in _data supplies rows to the slot of the same name.
 */
#include "CHostBundle.h"
#include "CParseMemberInfo.h"
#include "CPathConfig.h"
#include "ParseServiceAnswer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

// QTest stores table columns as QVariant, so both record types must be declared as metatypes. The
// macro specialises a Qt template and therefore has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(STPermissionInfo)
Q_DECLARE_METATYPE(STLicenseInfo)

namespace {

using Json = QJsonObject;
using JsonList = QJsonArray;

// The benefits as the member data file holds them after the parser wrote it.
QVector<STPermissionInfo> StoredBenefits()
{
    STMemberInfo info;
    // The list starts with one default record, so a read that leaves it untouched cannot pass for
    // an empty file.
    info.permission.append(STPermissionInfo {});
    // A failed read only logs a warning, and the list is returned as it then stands.
    if (!CParseMemberInfo::ReadHasTokenInfo(info))
        qWarning("member data file unreadable");
    return info.permission;
}

QVector<STPermissionInfo> ParsedBenefits(const QJsonArray &data)
{
    // The parser's result is picked up from the file, not from the call. Table rows run one after
    // another and each expects a single benefit, so a parse has to replace the stored list, not
    // add to it.
    parsePermissionInfo(Json {{"code", 200}, {"data", data}});
    return StoredBenefits();
}

QVector<STLicenseInfo> ParsedOffers(const QJsonArray &data)
{
    // Starts empty because parseLicenseInfo appends to the list it is given.
    QVector<STLicenseInfo> offers;
    parseLicenseInfo(offers, Json {{"code", 200}, {"data", data}});
    return offers;
}

// Prices left out are null strings, which compare equal to empty ones. PriceOption({}, {}) is thus
// what an entry without readable keys should give.
STLicenseItem PriceOption(const QString &name, const QString &url, const QString &real = {},
                          const QString &virtualPrice = {}, const QString &average = {},
                          const QString &averageDay = {})
{
    STLicenseItem option;
    option.item_name = name;
    option.buy_url = url;
    option.real_price = real;
    option.virtual_price = virtualPrice;
    option.average_price_text = average;
    option.average_day_price_text = averageDay;
    return option;
}

// JSON side of FullPriceOption: func_name becomes item_name and actual_price_text becomes
// real_price. Change the two together.
const Json kPriceOptionJson = {{"func_name", "Lifetime"},
                               {"buy_url", "https://shop.example/life"},
                               {"actual_price_text", "$99"},
                               {"virtual_price_text", "$199"},
                               {"average_price_text", "$8"},
                               {"average_day_price_text", "$0.3"}};

STLicenseItem FullPriceOption()
{
    return PriceOption("Lifetime", "https://shop.example/life", "$99", "$199", "$8", "$0.3");
}

// Every scalar field of a benefit is read from its key: none keeps the record's default.
STPermissionInfo ZeroBenefit()
{
    STPermissionInfo benefit;
    // These three are set by hand because the record's own defaults for them are not relied on to
    // be 0.
    benefit.pay_channel = 0;
    benefit.is_unsubscribe = 0;
    benefit.is_consumable = 0;
    return benefit;
}

// The numbers all differ, so a parser that swaps two fields is caught. The values match
// kFullBenefitJson, where status feeds avalible_state and automatically_subscribe feeds
// subscribe_state.
STPermissionInfo FullBenefit()
{
    STPermissionInfo benefit;
    benefit.id = 11;
    benefit.name = "Pro";
    benefit.expires = "2030-01-01";
    benefit.avalible_state = 1;
    benefit.subscribe_state = 2;
    benefit.button_type = 3;
    benefit.button_text = "Renew";
    benefit.buy_url = "https://shop.example/buy";
    benefit.pay_channel = 4;
    benefit.is_unsubscribe = 5;
    benefit.is_consumable = 6;
    return benefit;
}

// Kept apart from the numbers so that rows can combine the same texts with numbers sent as texts
// or as JSON numbers.
const Json kBenefitTexts = {{"permissions_name", "Pro"},
                            {"failure_time_text", "2030-01-01"},
                            {"button_text", "Renew"},
                            {"buy_url", "https://shop.example/buy"}};

// Takes the first object by value, so the shared constants stay unchanged. On a key present in
// both, the value from the second object wins.
Json Merged(Json object, const Json &more)
{
    for (auto it = more.begin(); it != more.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// Must stay below kBenefitTexts: constants in one source file are initialised from top to bottom,
// and this one copies the other.
const Json kFullBenefitJson = Merged(kBenefitTexts,
                                     {{"id", "11"},
                                      {"status", "1"},
                                      {"automatically_subscribe", "2"},
                                      {"button_type", "3"},
                                      {"pay_channel", "4"},
                                      {"is_unsubscribe", "5"},
                                      {"is_consumable", "6"}});

} // namespace

// QTest finds the tests through their being private slots, runs them in the order declared, and
// calls a slot once per row of its _data partner.
class TestParsers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void benefitFieldsAreReadByKind_data();
    void benefitFieldsAreReadByKind();
    void dataEntriesThatAreNotObjectsAreSkipped();
    void emptyOrMissingDataEmptiesTheStoredBenefits_data();
    void emptyOrMissingDataEmptiesTheStoredBenefits();
    void offerFieldsAreReadByKind_data();
    void offerFieldsAreReadByKind();
    void contentSplitsIntoFeaturesAndDescription_data();
    void contentSplitsIntoFeaturesAndDescription();
    void offersAreAppendedAfterTheListHeld();
};

void TestParsers::initTestCase()
{
    // Init comes first because the paths asked for next depend on the base folder it sets up.
    // StoredBenefits later reads from the file registered here.
    CHostBundle::Init();
    CParseMemberInfo::SetDataFilePath(CPathConfig::GetInfoPath(),
                                      CPathConfig::GetNonTokenInfoPath());
}

void TestParsers::benefitFieldsAreReadByKind_data()
{
    // Column names and types must match the QFETCH lines in the test slot.
    QTest::addColumn<QJsonObject>("benefitJson");
    QTest::addColumn<STPermissionInfo>("expected");

    QTest::newRow("numbers sent as texts") << kFullBenefitJson << FullBenefit();

    // Only the texts survive here: an id sent as the number 11 reads 0, since benefit numbers are
    // taken from JSON strings alone.
    STPermissionInfo numbersReadZero = ZeroBenefit();
    numbersReadZero.name = "Pro";
    numbersReadZero.expires = "2030-01-01";
    numbersReadZero.button_text = "Renew";
    numbersReadZero.buy_url = "https://shop.example/buy";
    QTest::newRow("numbers sent as JSON numbers read 0")
            << Merged(kBenefitTexts,
                      {{"id", 11},
                       {"status", 1},
                       {"automatically_subscribe", 2},
                       {"button_type", 3},
                       {"pay_channel", 4},
                       {"is_unsubscribe", 5},
                       {"is_consumable", 6}})
            << numbersReadZero;

    QTest::newRow("missing keys read 0 and empty") << Json() << ZeroBenefit();

    // A number, a null, an array and an object each stand where a text belongs, and each should
    // give an empty string without spoiling the rest of the record.
    QTest::newRow("texts of other types read empty")
            << Json {{"permissions_name", 5},
                     {"buy_url", QJsonValue::Null},
                     {"button_text", JsonList {"x"}},
                     {"failure_time_text", Json {{"a", 1}}}}
            << ZeroBenefit();

    // "-3" gives -3 and "007" gives 7, so leading zeros do not mean octal. The whole text must be
    // a decimal integer: "12abc" gives 0, not 12, and "0x1F", "1.5", "true" and the empty text
    // give 0 as well.
    STPermissionInfo decimal = ZeroBenefit();
    decimal.id = -3;
    decimal.avalible_state = 7;
    QTest::newRow("decimal texts with a sign or leading zeros; other texts read 0")
            << Json {{"id", "-3"},
                     {"status", "007"},
                     {"automatically_subscribe", "12abc"},
                     {"button_type", ""},
                     {"pay_channel", "0x1F"},
                     {"is_unsubscribe", "1.5"},
                     {"is_consumable", "true"}}
            << decimal;

    STPermissionInfo withItem = ZeroBenefit();
    STPermissionItem item;
    item.item_name = "Exports";
    item.id = 21;
    item.avalible_num = 3;
    item.total_num = 10;
    item.avalible_text = "3 left";
    item.total_text = "10 in all";
    item.unit = "files";
    item.button_type = 2;
    item.button_text = "Top up";
    item.avalibleAndTotal_text = "3/10";
    // Price options inside a benefit item keep only name and link, although kPriceOptionJson
    // carries four price texts too. The entry that is not an object still takes a place in the
    // list, as an empty option.
    item.item = {PriceOption("Lifetime", "https://shop.example/life"), PriceOption({}, {})};
    withItem.permission_item = {item};
    QTest::newRow("item with its price links")
            << Json {{"self_data",
                      JsonList {Json {{"permissions_name", "Exports"},
                                      {"id", "21"},
                                      {"surplus_num", "3"},
                                      {"total_num", "10"},
                                      {"surplus_num_text", "3 left"},
                                      {"total_num_text", "10 in all"},
                                      {"unit", "files"},
                                      {"button_type", "2"},
                                      {"button_text", "Top up"},
                                      {"available_text", "3/10"},
                                      {"buy_list", JsonList {kPriceOptionJson, "not an object"}}}}}}
            << withItem;

    // A child benefit reads its own fields like a top-level one, except that is_consumable stays
    // -1 although the JSON sends "6".
    STPermissionInfo withChild = ZeroBenefit();
    STPermissionInfo child = FullBenefit();
    child.is_consumable = -1;
    // The child's single item is built from the child's own keys, so its name is "Pro" and
    // surplus_num "1" gives avalible_num 1. The item's id and button fields stay at their defaults
    // although the child has such keys.
    STPermissionItem childItem;
    childItem.item_name = "Pro";
    childItem.avalible_num = 1;
    childItem.total_num = 2;
    childItem.avalible_text = "1 left";
    childItem.total_text = "2 in all";
    childItem.unit = "seats";
    childItem.avalibleAndTotal_text = "1/2";
    child.permission_item = {childItem};
    withChild.permission_add = {child};
    // self_data and buy_list are added to show that a child ignores them: the expected record has
    // neither an item named "x" nor a price option.
    const Json childJson = Merged(kFullBenefitJson,
                                  {{"surplus_num", "1"},
                                   {"total_num", "2"},
                                   {"surplus_num_text", "1 left"},
                                   {"total_num_text", "2 in all"},
                                   {"unit", "seats"},
                                   {"available_text", "1/2"},
                                   {"self_data", JsonList {Json {{"permissions_name", "x"}}}},
                                   {"buy_list", JsonList {kPriceOptionJson}}});
    QTest::newRow("child benefit with its one item")
            << Json {{"alone_data", JsonList {childJson}}} << withChild;

    // Attached offers differ from those of parseLicenseInfo: feature_id counts only as a JSON
    // number, so 7 is read while the text "8" leaves a default record. The hot flag, days,
    // consumable flag and content are sent but expected to stay at their defaults.
    STPermissionInfo withOffers = ZeroBenefit();
    STLicenseInfo offer;
    offer.license_name = "Lifetime";
    offer.license_id = 7;
    offer.button_text = "Buy";
    offer.item = {FullPriceOption()};
    withOffers.license_add = {offer, STLicenseInfo {}};
    const Json offerJson = {{"name", "Lifetime"},  {"feature_id", 7},   {"button_text", "Buy"},
                            {"is_hot", "1"},       {"license_day", "30"}, {"is_consumable", "1"},
                            {"content", "A\n&B"}, {"buy_list", JsonList {kPriceOptionJson}}};
    QTest::newRow("attached offers take their id as a JSON number")
            << Json {{"exclude_data", JsonList {offerJson, Json {{"feature_id", "8"}}}}}
            << withOffers;

    // Nested lists keep one record per entry, whatever its type, so "x" and 3 give two default
    // items. A null child still gets its one empty item, and its pay_channel and is_unsubscribe
    // read 0. Entries of the top-level data array are skipped instead.
    STPermissionInfo nonObjects = ZeroBenefit();
    STPermissionInfo emptyChild;
    emptyChild.pay_channel = 0;
    emptyChild.is_unsubscribe = 0;
    emptyChild.permission_item = {STPermissionItem {}};
    nonObjects.permission_item = {STPermissionItem {}, STPermissionItem {}};
    nonObjects.permission_add = {emptyChild};
    nonObjects.license_add = {STLicenseInfo {}};
    QTest::newRow("nested entries that are not objects read as empty objects")
            << Json {{"self_data", JsonList {"x", 3}},
                     {"alone_data", JsonList {QJsonValue::Null}},
                     {"exclude_data", JsonList {true}}}
            << nonObjects;
}

void TestParsers::benefitFieldsAreReadByKind()
{
    QFETCH(QJsonObject, benefitJson);
    QFETCH(STPermissionInfo, expected);

    // The braces wrap the object in an array of one entry.
    const QVector<STPermissionInfo> benefits = ParsedBenefits({benefitJson});

    // A failed QCOMPARE leaves the test, so first() below is not reached on an empty list.
    QCOMPARE(benefits.size(), 1);
    const STPermissionInfo &benefit = benefits.first();
    // Single fields and list sizes go first because QCOMPARE prints both values, while the
    // comparison of whole records at the end can only report that they differ.
    QCOMPARE(benefit.id, expected.id);
    QCOMPARE(benefit.name, expected.name);
    QCOMPARE(benefit.avalible_state, expected.avalible_state);
    QCOMPARE(benefit.pay_channel, expected.pay_channel);
    QCOMPARE(benefit.permission_item.size(), expected.permission_item.size());
    QCOMPARE(benefit.permission_add.size(), expected.permission_add.size());
    QCOMPARE(benefit.license_add.size(), expected.license_add.size());
    QVERIFY(benefit.permission_item == expected.permission_item);
    QVERIFY(benefit.permission_add == expected.permission_add);
    QVERIFY(benefit.license_add == expected.license_add);
    QVERIFY(benefit == expected);
}

void TestParsers::dataEntriesThatAreNotObjectsAreSkipped()
{
    // Four entries of other types come before the one object. It carries a key for each parser, id
    // for benefits and name for offers, so the same array serves both.
    const JsonList data = {"text", 5, QJsonValue::Null, JsonList {1},
                           Json {{"id", "4"}, {"name", "Pro"}}};

    const QVector<STPermissionInfo> benefits = ParsedBenefits(data);
    QCOMPARE(benefits.size(), 1);
    QCOMPARE(benefits.first().id, 4);

    const QVector<STLicenseInfo> offers = ParsedOffers(data);
    QCOMPARE(offers.size(), 1);
    QCOMPARE(offers.first().license_name, QString("Pro"));
}

void TestParsers::emptyOrMissingDataEmptiesTheStoredBenefits_data()
{
    QTest::addColumn<QJsonObject>("answer");
    QTest::newRow("empty array") << Json {{"code", 200}, {"data", JsonList {}}};
    QTest::newRow("missing") << Json {{"code", 200}};
    // An object under data counts as no data, even when it looks like a valid benefit.
    QTest::newRow("not an array") << Json {{"code", 200}, {"data", Json {{"id", "1"}}}};
}

void TestParsers::emptyOrMissingDataEmptiesTheStoredBenefits()
{
    QFETCH(QJsonObject, answer);
    // Stores one benefit first, so that the empty list seen later must come from the second parse
    // and not from a file that never held anything.
    QCOMPARE(ParsedBenefits({kFullBenefitJson}).size(), 1);

    parsePermissionInfo(answer);

    QVERIFY(StoredBenefits().isEmpty());
    // For offers, nothing is appended, so a list that starts empty stays empty.
    QVector<STLicenseInfo> offers;
    parseLicenseInfo(offers, answer);
    QVERIFY(offers.isEmpty());
}

void TestParsers::offerFieldsAreReadByKind_data()
{
    QTest::addColumn<QJsonObject>("offerJson");
    QTest::addColumn<STLicenseInfo>("expected");

    STLicenseInfo full;
    full.license_name = "Yearly";
    full.license_id = 31;
    full.is_hot = 1;
    full.license_day = 365;
    full.is_consumable = 0;
    // Here all six price texts are kept, unlike in a benefit's items, and the 7 in buy_list
    // becomes an empty option. The button text is sent but left out of the expected record.
    full.item = {FullPriceOption(), PriceOption({}, {})};
    QTest::newRow("numbers sent as texts, six price texts, no button")
            << Json {{"name", "Yearly"},
                     {"feature_id", "31"},
                     {"is_hot", "1"},
                     {"license_day", "365"},
                     {"is_consumable", "0"},
                     {"button_text", "ignored"},
                     {"buy_list", JsonList {kPriceOptionJson, 7}}}
            << full;

    // The zeros are written out so that the row does not lean on the record's defaults. feature_id
    // 31 as a JSON number reads 0 here, the reverse of attached offers.
    STLicenseInfo zero;
    zero.license_name = "Yearly";
    zero.license_id = 0;
    zero.is_hot = 0;
    zero.license_day = 0;
    zero.is_consumable = 0;
    QTest::newRow("numbers sent as JSON numbers read 0")
            << Json {{"name", "Yearly"},
                     {"feature_id", 31},
                     {"is_hot", 1},
                     {"license_day", 365},
                     {"is_consumable", 1}}
            << zero;

    STLicenseInfo missing = zero;
    missing.license_name.clear();
    QTest::newRow("missing keys read 0 and empty") << Json() << missing;
}

void TestParsers::offerFieldsAreReadByKind()
{
    QFETCH(QJsonObject, offerJson);
    QFETCH(STLicenseInfo, expected);

    const QVector<STLicenseInfo> offers = ParsedOffers({offerJson});

    QCOMPARE(offers.size(), 1);
    QCOMPARE(offers.first().license_id, expected.license_id);
    QCOMPARE(offers.first().is_hot, expected.is_hot);
    QVERIFY(offers.first().item == expected.item);
    QVERIFY(offers.first() == expected);
}

void TestParsers::contentSplitsIntoFeaturesAndDescription_data()
{
    // The column holds a QJsonValue, not a string, so that the last row can send a number.
    QTest::addColumn<QJsonValue>("content");
    QTest::addColumn<QStringList>("features");
    QTest::addColumn<QString>("description");

    // The text is split at line feeds into "A", "B" and "&Note". As the last line begins with an
    // ampersand, it becomes the description without that sign, and the other lines are the
    // features.
    QTest::newRow("lines and a description") << QJsonValue("A\nB\n&Note")
                                             << QStringList {"A", "B"} << "Note";
    QTest::newRow("description only") << QJsonValue("&Note") << QStringList() << "Note";
    QTest::newRow("empty line kept") << QJsonValue("A\n\nB") << QStringList {"A", "", "B"}
                                     << "";
    // The last line is empty and does not start with an ampersand, so it stays as a third feature.
    QTest::newRow("trailing line feed gives an empty last line")
            << QJsonValue("A\nB\n") << QStringList {"A", "B", ""} << "";
    // Only the last line is checked for the ampersand, so "&A" remains a feature with its sign.
    QTest::newRow("ampersand line that is not the last stays")
            << QJsonValue("&A\nB") << QStringList {"&A", "B"} << "";
    // Only the line feed separates lines, so carriage returns are neither split on nor trimmed.
    QTest::newRow("carriage return stays on its line")
            << QJsonValue("A\r\n&Note\r") << QStringList {"A\r"} << "Note\r";
    QTest::newRow("lone ampersand gives an empty description")
            << QJsonValue("A\n&") << QStringList {"A"} << "";
    // An empty text gives no features at all, not one empty feature.
    QTest::newRow("empty") << QJsonValue("") << QStringList() << "";
    QTest::newRow("not a text") << QJsonValue(12) << QStringList() << "";
}

void TestParsers::contentSplitsIntoFeaturesAndDescription()
{
    QFETCH(QJsonValue, content);
    QFETCH(QStringList, features);
    QFETCH(QString, description);

    const QVector<STLicenseInfo> offers = ParsedOffers({Json {{"content", content}}});

    QCOMPARE(offers.size(), 1);
    QCOMPARE(offers.first().license_features, features);
    QCOMPARE(offers.first().add_des, description);
}

void TestParsers::offersAreAppendedAfterTheListHeld()
{
    // One record is already in the list, which shows that the parser neither clears nor overwrites
    // what the caller holds.
    QVector<STLicenseInfo> offers(1);
    offers.first().license_name = "Held";

    // This answer has no code entry, yet its data is expected to be read.
    parseLicenseInfo(offers,
                     Json {{"data", JsonList {Json {{"name", "First"}}, Json {{"name", "Second"}}}}});

    QCOMPARE(offers.size(), 3);
    QCOMPARE(offers.at(0).license_name, QString("Held"));
    QCOMPARE(offers.at(1).license_name, QString("First"));
    QCOMPARE(offers.at(2).license_name, QString("Second"));
}

// Runs the tests under a QCoreApplication, without a GUI. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestParsers)
#include "tst_parsers.moc"
