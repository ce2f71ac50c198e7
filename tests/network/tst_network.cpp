/*
 * Checks the library's reachability test and its geolocation lookup without leaving the machine:
 * host names go to a replaceable resolver, and HTTP requests go to a small server on 127.0.0.1.
 * Tests that depend on settings write conf/network.ini first and then call the library. The lookup
 * runs on a worker thread while the main thread keeps its event loop turning, because the server
 * answers from that loop. After each test or data row, cleanup() resets the resolver, the status,
 * the hang flag and the request log, but leaves the body and the settings file as they are.
 */
#include "CHostBundle.h"
#include "CHostResolver.h"
#include "CNetworkSettings.h"
#include "CPublicFunction.h"

#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// A plain-HTTP geolocation service on 127.0.0.1: answers every request with the set status
// and body, or holds the connection open without a word.
class CGeolocationServer : public QTcpServer
{
public:
    QByteArray m_status = "200 OK";
    QByteArray m_body;
    bool m_hang = false;
    QList<QByteArray> m_requestLines;

    CGeolocationServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // The socket is the context object of the inner connection, so the handler goes away
            // with it.
            while (QTcpSocket *socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Serve(socket); });
        });
    }

private:
    void Serve(QTcpSocket *socket)
    {
        // readyRead can fire several times for one request as its headers arrive in pieces.
        // Nothing happens until a whole line is there, and the "seen" property then limits each
        // connection to one logged request and one answer.
        if (!socket->canReadLine() || socket->property("seen").toBool())
            return;
        socket->setProperty("seen", true);
        m_requestLines << socket->readLine().trimmed();
        // The request line is already logged at this point, so a test can tell a silent server
        // from one that was never reached.
        if (m_hang)
            return;
        socket->write("HTTP/1.1 " + m_status + "\r\nContent-Type: application/json\r\n"
                      + "Content-Length: " + QByteArray::number(m_body.size())
                      + "\r\nConnection: close\r\n\r\n" + m_body);
        // Closes only after the buffered answer has gone out, so the body is not cut short.
        socket->disconnectFromHost();
    }
};

void WriteNetworkSettings(const QByteArray &contents)
{
    QVERIFY(CHostBundle::WriteResource("conf/network.ini", contents));
}

// Runs the call on a worker thread of its own, as the start-up worker does.
QString OnWorker(QString (*call)())
{
    QString result;
    std::unique_ptr<QThread> worker(QThread::create([&result, call] { result = call(); }));
    worker->start();
    // Waiting this way keeps the main event loop running, which m_server needs to accept and
    // answer. A plain wait() here would block the server, and the lookup would run into its own
    // time-out. The 15000 ms lie well above the 5000 ms default lookup time-out.
    if (!QTest::qWaitFor([&worker] { return worker->isFinished(); }, 15000))
        qFatal("the geolocation lookup did not end");
    worker->wait();
    return result;
}

} // namespace

class TestNetwork : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void reachabilityTriesTheFirstHostTwiceThenTheSecond_data();
    void reachabilityTriesTheFirstHostTwiceThenTheSecond();
    void emptyHostNameIsNotLookedUp();
    void systemResolverAnswersForLoopback();
    void publicAddressFromTheGeolocationAnswer_data();
    void publicAddressFromTheGeolocationAnswer();
    void hangingGeolocationServiceEndsInTheTimeOut();
    void countryFromTheGeolocationAnswer();
    void unusableGeolocationHostSendsNothing();

private:
    void PointGeolocationAtServer(int timeoutMs = 5000);

    CGeolocationServer m_server;
};

void TestNetwork::initTestCase()
{
    CHostBundle::Init();
    // No port is given, so the system picks a free one, and the settings have to be built from
    // serverPort() afterwards.
    QVERIFY(m_server.listen(QHostAddress::LocalHost));
}

void TestNetwork::cleanupTestCase()
{
    QFile::remove(CHostBundle::MemberResources() + "conf/network.ini");
}

void TestNetwork::cleanup()
{
    // The test's resolver holds references to local variables of a function that has just ended,
    // so it must not stay installed. systemResolverAnswersForLoopback() also counts on none being
    // set.
    CHostResolver::SetResolver({});
    m_server.m_status = "200 OK";
    m_server.m_hang = false;
    m_server.m_requestLines.clear();
}

void TestNetwork::PointGeolocationAtServer(int timeoutMs)
{
    WriteNetworkSettings("[Geolocation]\nHost=127.0.0.1:"
                         + QByteArray::number(m_server.serverPort())
                         + "\nTimeoutMs=" + QByteArray::number(timeoutMs) + "\n");
}

void TestNetwork::reachabilityTriesTheFirstHostTwiceThenTheSecond_data()
{
    QTest::addColumn<QStringList>("resolvable");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QStringList>("lookups");
    QTest::newRow("first resolves")
        << QStringList {"first.test", "second.test"} << true << QStringList {"first.test"};
    // first.test fails twice, then second.test succeeds on its first try and ends the check: three
    // lookups.
    QTest::newRow("only second") << QStringList {"second.test"} << true
                                 << QStringList {"first.test", "first.test", "second.test"};
    QTest::newRow("none") << QStringList() << false
                          << QStringList {"first.test", "first.test", "second.test", "second.test"};
}

void TestNetwork::reachabilityTriesTheFirstHostTwiceThenTheSecond()
{
    QFETCH(QStringList, resolvable);
    QFETCH(bool, reachable);
    QFETCH(QStringList, lookups);
    WriteNetworkSettings("[Reachability]\nFirstHost=first.test\nSecondHost=second.test\n");
    QStringList asked;
    CHostResolver::SetResolver([&asked, resolvable](const QString &name) {
        asked << name;
        return resolvable.contains(name);
    });
    QCOMPARE(CPublicFunction::CheckNetworkIsValid(), reachable);
    QCOMPARE(asked, lookups);
}

void TestNetwork::emptyHostNameIsNotLookedUp()
{
    // The resolver returns true whenever it is asked, so a false result with the counter still at
    // 0 shows that the empty name was turned down before any lookup.
    int lookups = 0;
    CHostResolver::SetResolver([&lookups](const QString &) { return ++lookups > 0; });
    QVERIFY(!IsNetworkAlive(QString()));
    QCOMPARE(lookups, 0);
    QVERIFY(IsNetworkAlive("any.test"));
    QCOMPARE(lookups, 1);
}

void TestNetwork::systemResolverAnswersForLoopback()
{
    QVERIFY(IsNetworkAlive("127.0.0.1"));
    QVERIFY(IsNetworkAlive("localhost"));
}

void TestNetwork::publicAddressFromTheGeolocationAnswer_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("address");
    const QByteArray ok = "200 OK";
    QTest::newRow("success") << ok << QByteArray(R"({"status":"success","query":"203.0.113.7"})")
                             << "203.0.113.7";
    // The expected text is in lower case: the address comes back in its normal written form, not
    // as a copy of the answer.
    QTest::newRow("IPv6") << ok << QByteArray(R"({"status":"success","query":"2001:DB8::1"})")
                          << "2001:db8::1";
    // The query field holds a valid address, so the status field alone must reject this answer.
    QTest::newRow("fail") << ok
                          << QByteArray(R"({"status":"fail","message":"reserved range",)"
                                        R"("query":"203.0.113.7"})")
                          << QString();
    QTest::newRow("status only contains success")
        << ok << QByteArray(R"({"status":"unsuccessful","query":"203.0.113.7"})") << QString();
    QTest::newRow("not JSON") << ok << QByteArray("<html>203.0.113.7</html>") << QString();
    QTest::newRow("JSON array") << ok << QByteArray(R"(["success","203.0.113.7"])") << QString();
    QTest::newRow("no query") << ok << QByteArray(R"({"status":"success"})") << QString();
    QTest::newRow("query not an address")
        << ok << QByteArray(R"({"status":"success","query":"<script>"})") << QString();
    // The body would be accepted with status 200, so only the HTTP status can make the result
    // empty.
    QTest::newRow("HTTP error") << QByteArray("500 Internal Server Error")
                                << QByteArray(R"({"status":"success","query":"203.0.113.7"})")
                                << QString();
}

void TestNetwork::publicAddressFromTheGeolocationAnswer()
{
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, address);
    PointGeolocationAtServer();
    m_server.m_status = status;
    m_server.m_body = body;
    QCOMPARE(OnWorker(&CPublicFunction::GetLocalIP), address);
    // Exactly one request is expected in each row, so a refused answer is not asked for again.
    QCOMPARE(m_server.m_requestLines, QList<QByteArray> {"GET /json/ HTTP/1.1"});
}

void TestNetwork::hangingGeolocationServiceEndsInTheTimeOut()
{
    PointGeolocationAtServer(300);
    m_server.m_hang = true;
    QVERIFY(OnWorker(&CPublicFunction::GetLocalIP).isEmpty());
    // The one logged request proves that the empty result came from waiting on a silent server and
    // not from a failed connection.
    QCOMPARE(m_server.m_requestLines.size(), 1);
}

void TestNetwork::countryFromTheGeolocationAnswer()
{
    PointGeolocationAtServer();
    m_server.m_body = R"({"status":"success","country":"Germany","query":"203.0.113.7"})";
    QCOMPARE(OnWorker(&CPublicFunction::GetCountryByIP), QString("Germany"));
    // The country is still in the body, so the result must be empty because of the status. It also
    // shows that "Germany" from the first call is not reused.
    m_server.m_body = R"({"status":"fail","country":"Germany"})";
    QVERIFY(OnWorker(&CPublicFunction::GetCountryByIP).isEmpty());
}

void TestNetwork::unusableGeolocationHostSendsNothing()
{
    // The host names the live server's port but adds a path and a query. If the library used it in
    // spite of that, the request would show up in m_requestLines.
    WriteNetworkSettings("[Geolocation]\nHost=\"127.0.0.1:"
                         + QByteArray::number(m_server.serverPort()) + "/elsewhere?x=\"\n");
    QVERIFY(!CNetworkSettings::GeolocationUrl().isValid());
    QVERIFY(OnWorker(&CPublicFunction::GetLocalIP).isEmpty());
    QVERIFY(m_server.m_requestLines.isEmpty());
}

QTEST_GUILESS_MAIN(TestNetwork)
#include "tst_network.moc"
