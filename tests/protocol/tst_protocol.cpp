/*
 * Checks how request bodies are completed and signed, and how answers are read back. Signing is
 * compared with known signatures at a fixed second, then tied to the clock by signing again at the
 * second it wrote. Reading has two paths: TJSONResponseMapParse fills a code, a message and a map
 * of texts, while KXProtocol::ReadAnswerDocument returns the code itself. The paths differ on an
 * object whose code is unusable, 199 in the first and 0 in the second, so their tables cannot be
 * merged.
 */
#include "CConnectProtocol.h"
#include "CConnectServer.h"
#include "CHostBundle.h"

#include <QDateTime>
#include <QtTest>

using Members = QMap<QString, QString>;
// The alias is needed because the comma in QMap<QString, QString> would split the macro argument
// in two. The declaration lets the type serve as a test data column.
Q_DECLARE_METATYPE(Members)

class TestProtocol : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void envelopeReplacesMembers();
    void signatureIsGolden_data();
    void signatureIsGolden();
    void signatureUsesTheCurrentSecond();
    void genericParse_data();
    void genericParse();
    void genericParseKeepsStateOnInvalidJson();
    void genericParseSurvivesDeepNesting();
    void documentCode_data();
    void documentCode();
    void interfaceTableHoldsTheClientRoad();
};

void TestProtocol::initTestCase()
{
    CHostBundle::Init();
}

void TestProtocol::envelopeReplacesMembers()
{
    // The body starts with another operating_system, so the check for "mac" shows that an old
    // value is overwritten while the unrelated email stays.
    QJsonObject body{{"operating_system", "win"}, {"email", "a@b.test"}};
    AddSourceSite(body, "de_x");
    QCOMPARE(body.value("source_site").toString(), QString("de_x"));
    QCOMPARE(body.value("operating_system").toString(), QString("mac"));
    QCOMPARE(body.value("operating_type").toString(), QString("app"));
    QCOMPARE(body.value("email").toString(), QString("a@b.test"));
}

void TestProtocol::signatureIsGolden_data()
{
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("sign");
    QTest::newRow("token") << QJsonObject{{"token", "tok123"}}
                           << "156CCFA08E4E618420A281CD74AC1B91914FF92D";
    // A missing, an empty and a non-text token must give the same signature: the token counts only
    // when it is a non-empty string.
    QTest::newRow("no token") << QJsonObject{} << "E0E8C433145CA6C6911925EF290121CFA0AE89AC";
    QTest::newRow("empty token") << QJsonObject{{"token", ""}}
                                 << "E0E8C433145CA6C6911925EF290121CFA0AE89AC";
    QTest::newRow("token not a string") << QJsonObject{{"token", 5}}
                                        << "E0E8C433145CA6C6911925EF290121CFA0AE89AC";
}

void TestProtocol::signatureIsGolden()
{
    QFETCH(QJsonObject, body);
    QFETCH(QString, sign);
    // An old signature is already in the body, so the comparison also proves that signing replaces
    // it.
    body.insert("sign", "stale");
    QVERIFY(KXProtocol::AddApiSignAt(body, 1700000000));
    QCOMPARE(body.value("sign").toString(), sign);
    // The timestamp must be a JSON number; toInt() alone would turn a text into 0 and hide the
    // reason for a failure.
    QVERIFY(body.value("timestamp").isDouble());
    QCOMPARE(body.value("timestamp").toInt(), 1700000000);
}

void TestProtocol::signatureUsesTheCurrentSecond()
{
    // The clock is read before and after signing, so the test holds even when the second changes
    // in between.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    QJsonObject body;
    QVERIFY(AddApiSign(body));
    const qint64 stamp = body.value("timestamp").toInt();
    QVERIFY(stamp >= before && stamp <= QDateTime::currentSecsSinceEpoch());

    QJsonObject again;
    QVERIFY(KXProtocol::AddApiSignAt(again, qint32(stamp)));
    QCOMPARE(again.value("sign"), body.value("sign"));
}

void TestProtocol::genericParse_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("msg");
    QTest::addColumn<Members>("members");

    // 199 is the code a fresh ResponseData holds. A code sent as text leaves it in place, and data
    // is then not read although the parse succeeds.
    QTest::newRow("text code") << QByteArray(R"({"code":"200","data":{"a":"1"}})") << 199
                               << QString() << Members{};
    // Only text members reach the map, so "n":5 is dropped without an error.
    QTest::newRow("texts only") << QByteArray(R"({"code":200,"msg":"ok","data":{"a":"x","n":5}})")
                                << 200 << "ok" << Members{{"a", "x"}};
    QTest::newRow("error code") << QByteArray(R"({"code":401,"msg":"expired","data":{"a":"x"}})")
                                << 401 << "expired" << Members{};
    QTest::newRow("data array") << QByteArray(R"({"code":200,"data":["a"]})") << 200 << QString()
                                << Members{};
    QTest::newRow("array answer") << QByteArray("[1,2]") << 199 << QString() << Members{};
    QTest::newRow("bare number") << QByteArray("5") << 199 << QString() << Members{};
    QTest::newRow("fraction code") << QByteArray(R"({"code":200.5})") << 199 << QString()
                                   << Members{};
    // 4294967496 is 2^32 + 200, so cutting it to 32 bits would turn it into a false 200.
    QTest::newRow("code out of range") << QByteArray(R"({"code":4294967496})") << 199 << QString()
                                       << Members{};
    // The first occurrence decides even when it is unusable: "b" is first a number, so the later
    // text "late" must not get in.
    QTest::newRow("first duplicate wins")
            << QByteArray(R"({"code":200,"data":{"a":"first","a":"second","b":1,"b":"late"}})")
            << 200 << QString() << Members{{"a", "first"}};
    QTest::newRow("first code wins") << QByteArray(R"({"code":200,"code":401})") << 200
                                     << QString() << Members{};
    QTest::newRow("nul ends a value")
            << QByteArray(R"({"code":200,"msg":"o\u0000k","data":{"a":"x\u0000y"}})") << 200
            << "o" << Members{{"a", "x"}};
}

void TestProtocol::genericParse()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, code);
    QFETCH(QString, msg);
    QFETCH(Members, members);

    ResponseData response;
    ResponseMap map;
    // Each row is well-formed JSON, so the result is true even where no code could be read;
    // callers must look at the code as well.
    QVERIFY(TJSONResponseMapParse(response, map, answer.toStdString()));
    QCOMPARE(response.code, code);
    QCOMPARE(QString::fromStdString(response.msg), msg);
    Members got;
    for (const auto &entry : map)
        got.insert(QString::fromStdString(entry.first), QString::fromStdString(entry.second));
    QCOMPARE(got, members);
}

void TestProtocol::genericParseKeepsStateOnInvalidJson()
{
    // Nothing at all, an unclosed object, a trailing comma and text after the object must each
    // fail without touching the message or the map.
    for (const char *answer : {"", "{", "{\"code\":200,}", "{\"code\":200} trailing"}) {
        ResponseData response;
        response.msg = "preset";
        ResponseMap map{{"kept", "1"}};
        QVERIFY(!TJSONResponseMapParse(response, map, answer));
        QCOMPARE(response.code, 199);
        QCOMPARE(response.msg, std::string("preset"));
        QCOMPARE(map.size(), std::size_t(1));
    }
}

void TestProtocol::genericParseSurvivesDeepNesting()
{
    // A parser that recursed once per bracket would run out of stack at this depth.
    constexpr int depth = 1000000;
    const std::string open(depth, '['), close(depth, ']');

    ResponseData response;
    ResponseMap map;
    QVERIFY(!TJSONResponseMapParse(response, map, open));
    QCOMPARE(response.code, 199);

    // The nested value is well-formed here but no text, so it is skipped and "token" stays the
    // only entry.
    const std::string answer = R"({"code":200,"data":{"token":"t","deep":)" + open + close + "}}";
    QVERIFY(TJSONResponseMapParse(response, map, answer));
    QCOMPARE(response.code, 200);
    QCOMPARE(map.size(), std::size_t(1));
    QCOMPARE(map.at("token"), std::string("t"));
}

void TestProtocol::documentCode_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("code");
    // An object without a usable whole-number code gives 0, while input that is no JSON object
    // gives 199.
    QTest::newRow("integral") << QByteArray(R"({"code":200})") << 200;
    QTest::newRow("missing") << QByteArray(R"({"msg":"x"})") << 0;
    QTest::newRow("text") << QByteArray(R"({"code":"200"})") << 0;
    QTest::newRow("fraction") << QByteArray(R"({"code":200.5})") << 0;
    QTest::newRow("huge") << QByteArray(R"({"code":1e300})") << 0;
    QTest::newRow("array") << QByteArray("[]") << 199;
    QTest::newRow("empty") << QByteArray() << 199;
    QTest::newRow("not json") << QByteArray("<html>") << 199;
}

void TestProtocol::documentCode()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, code);
    QJsonObject object;
    QCOMPARE(KXProtocol::ReadAnswerDocument(answer, object), code);
}

void TestProtocol::interfaceTableHoldsTheClientRoad()
{
    const auto &table = CConnectServer::s_mapInterface;
    // The size is pinned, so adding or removing an interface means changing this number too.
    QCOMPARE(table.size(), std::size_t(20));
    QCOMPARE(QByteArray(table.at(5).path.c_str()), QByteArray("/info"));
    QCOMPARE(QByteArray(table.at(5).description.c_str()),
             QByteArray("Query basic member information"));
    for (int requestObject : {8, 9, 16, 27, 28, 29})
        QVERIFY(table.count(requestObject) == 0);
}

QTEST_GUILESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
