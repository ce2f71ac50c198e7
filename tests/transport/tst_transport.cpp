/*
 * Runs CHttpPostRequest against a local HTTPS service whose replies are scripted by path, and
 * checks both what the server recorded and how the request ended. A typical test scripts a path,
 * attaches a COutcomes to a transport, starts the request and then lets the event loop run until
 * the queued outcome arrives. The service, the log file and the host's header file are shared by
 * the whole run, so tests mostly keep to paths of their own and initTestCase must come first. Two
 * semaphores and a step hook force one exact order between a stop and the worker. The last test
 * starts a separate host process, because what it checks is the process's own exit.
 */
#include "CHostBundle.h"
#include "CHttpPostRequest.h"
#include "CLocalAccountService.h"
#include "CTestCertificates.h"
#include "KXLog.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Also the unit for the stop test of synchronous requests, which derives its reply delay and stop
// time from it.
constexpr int kShortTimeoutMs = 300;
// For requests that should end by something other than their time-out. It is longer than the five
// seconds a QTRY_COMPARE waits by default, so a request that ends only by timing out fails the
// check.
constexpr int kLongTimeoutMs = 10000;
// Long enough that a lost stop shows as a time-out, short enough not to hold the suite.
constexpr int kRaceTimeoutMs = 2000;
// The size cap of every reply, 8 MB.
constexpr int kReplyCapBytes = 8 * 1024 * 1024;
// How long a test waits to see that no second outcome follows the first.
constexpr int kSettleMs = 300;

// The values test the reading as well as the sending: one is not ASCII and one holds a comma,
// which QSettings would split into a list when unquoted. Both must reach the server unchanged.
const QByteArray kExtraHeaders = "[RequestHeader]\nX-Channel=beta\nX-Greeting=Grüße\nX-A=a,b\n";

// Reads the log afresh at each call and gives an empty text when it can't be opened. A check that
// something is absent therefore means little unless another check has found an expected line in
// the same text.
QString LogText()
{
    QFile file(QString::fromStdString(KXLogging::LogFolder()) + "/KXMember.log");
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Holds a worker at the moment it links its reply to stops until a stop has begun, the order in
// which a stop used to be lost.
QSemaphore s_workerLinking;
// Released when a stop begins, which lets the held worker go on.
QSemaphore s_stopArrived;
// Bounds the wait on both sides, so a step that never comes ends in a failed check instead of a
// hang.
constexpr int kStepWaitMs = 10000;

// Runs on whichever thread reaches the step. The stopping side only leaves a permit and returns at
// once; a step other than StopArriving is taken as the worker's link and blocks.
void PauseLinkingUntilAStop(ENTransportStep step)
{
    if (step == ENTransportStep::StopArriving) {
        s_stopArrived.release();
        return;
    }
    // The release must come before the wait: the test calls StopRequest only after it has taken
    // this permit, so the other order would leave both sides waiting until kStepWaitMs runs out.
    s_workerLinking.release();
    s_stopArrived.tryAcquire(1, kStepWaitMs);
}

// Runs of the exiting host per case, each letting its requests run a little longer before it
// returns from main, so the exit meets them at different steps of the handshake.
constexpr int kExitRuns = 20;
// With 20 runs the hosts wait 0, 2, 4 and so on up to 38 ms before they return.
constexpr int kExitStepMs = 2;
// Well above the host's own limits, 10 s for the links and 20 s for its POST and GET, so running
// into it means a hang.
constexpr int kHostExitWaitMs = 60000;
// Certificates an untrusted server sends after its own, which the client decodes one by one.
constexpr int kUntrustedChainLength = 40;

// A port on 127.0.0.1 that nothing listens on.
quint16 ClosedPort()
{
    // The system picks a free port, and the probe closes it again when it goes out of scope, so a
    // later connection is refused at once.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace

// Takes a transport's outcomes on the test's thread, as its owners do: the transport emits
// them on its worker thread and they arrive here queued.
class COutcomes : public QObject
{
    Q_OBJECT

public:
    // The spies watch this object's own signals and not the transport's, because QSignalSpy
    // connects directly and would otherwise record on the worker's thread. Create the object
    // before starting the request, or an early outcome is missed.
    explicit COutcomes(CHttpPostRequest &transport)
        : m_timeouts(this, &COutcomes::SignalTimeout)
        , m_cancels(this, &COutcomes::SignalCancel)
        , m_results(this, &COutcomes::SignalResult)
    {
        // Signal to signal: the outcome is emitted again from this object, in its thread, once the
        // event loop runs.
        connect(&transport, &CHttpPostRequest::SignalRequestTimeout, this,
                &COutcomes::SignalTimeout);
        connect(&transport, &CHttpPostRequest::SignalRequestCancel, this, &COutcomes::SignalCancel);
        connect(&transport, &CHttpPostRequest::SignalRequestResult, this, &COutcomes::SignalResult);
    }

    int Timeouts() const { return m_timeouts.count(); }
    int Cancels() const { return m_cancels.count(); }
    int Results() const { return m_results.count(); }
    // The sum shows a wrong or second outcome of any kind, which a single counter would hide.
    int Count() const { return Timeouts() + Cancels() + Results(); }
    // Gives an empty array both for an empty result and for none at all, so wait for Results() to
    // reach 1 before reading it.
    QByteArray Result() const { return m_results.value(0).value(0).toByteArray(); }

    // True when, a while after the first outcome, it is still the only one.
    bool StaysAtOne() const
    {
        // Waits with the event loop running, so a second outcome that is already queued gets
        // delivered and counted. The answer is also false when no outcome has come.
        QTest::qWait(kSettleMs);
        return Count() == 1;
    }

signals:
    void SignalTimeout();
    void SignalCancel();
    void SignalResult(QByteArray data);

private:
    // The spies are built before the constructor's body makes the connections, so there is no
    // moment when an outcome passes unrecorded.
    QSignalSpy m_timeouts;
    QSignalSpy m_cancels;
    QSignalSpy m_results;
};

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows of the slot named like it. The order matters here: the last test sends to
// /post, /get and /photo.png again, after the earlier tests have counted or read their requests
// there.
class TestTransport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void postCarriesCompactJsonAndTheHostHeaders();
    void getCarriesTheBodyAsSortedQuery();
    void timeoutEndsWithTimeoutOnlyAndFreesTheAddress();
    void stopEndsWithCancelOnly_data();
    void stopEndsWithCancelOnly();
    void stopWhileTheWorkerLinksItsReplyCancels_data();
    void stopWhileTheWorkerLinksItsReplyCancels();
    void equalBodyIsHeldBackDifferentBodyIsSent();
    void destroyedTransportIsNeverTouchedByItsWorker();
    void unverifiedOrUnreachableServerGivesEmptyResult_data();
    void unverifiedOrUnreachableServerGivesEmptyResult();
    void answerAboveTheCapEndsAsAnEmptyResult_data();
    void answerAboveTheCapEndsAsAnEmptyResult();
    void syncRequestReturnsTheAnswer_data();
    void syncRequestReturnsTheAnswer();
    void syncRequestFailsOnTimeoutAndWhenHeldBack();
    void syncRequestIgnoresStop();
    void failedRequestsLogNeitherQueryNorErrorText();
    void imageFetchDeliversTheBytesWithoutServiceHeaders();
    void imageFetchRefusesPlainHttp();
    void imageFetchDropsOnlyRepliesAboveTheCap_data();
    void imageFetchDropsOnlyRepliesAboveTheCap();
    void imageFetchTimesOutAfterTenSecondsWhateverTheNumber();
    void hostReturningFromMainWithRequestsInFlightExits_data();
    void hostReturningFromMainWithRequestsInFlightExits();

private:
    QUrl Url(const QString &path) const { return QUrl(m_service->BaseUrl() + path); }
    QList<STRecordedRequest> RequestsTo(const QString &path) const;

    // Made in initTestCase, after the certificates have been checked, and kept until the test
    // object goes.
    std::unique_ptr<CLocalAccountService> m_service;
};

void TestTransport::initTestCase()
{
    // The headers are read once, when the first transport object is made.
    QVERIFY(CHostBundle::WriteResource("testEx.ini", kExtraHeaders));
    CHostBundle::Init();
    InitLogA("KXMember.log", nullptr);
    // Checked first so that a failure to make certificates is reported with its own text and not
    // as a row of failed handshakes.
    QVERIFY2(CTestCertificates::Trusted().IsValid(),
             qPrintable(CTestCertificates::Trusted().ErrorText()));
    m_service = std::make_unique<CLocalAccountService>();
    QVERIFY(m_service->IsListening());

    // Making this object is what causes the headers to be read, so it must stand between the two
    // writes of testEx.ini.
    CHttpPostRequest first;
    QVERIFY(CheckHasRequestHeader());
    // Read once: the requests below must not carry this header.
    QVERIFY(CHostBundle::WriteResource("testEx.ini", "[RequestHeader]\nX-Late=1\n"));
}

QList<STRecordedRequest> TestTransport::RequestsTo(const QString &path) const
{
    QList<STRecordedRequest> requests = m_service->Requests();
    // Removing the other paths keeps the remaining requests in their recorded order, so callers
    // can use first(), value(0) and last() as earliest and latest.
    requests.erase(std::remove_if(requests.begin(), requests.end(),
                                  [&path](const STRecordedRequest &r) { return r.path != path; }),
                   requests.end());
    return requests;
}

void TestTransport::postCarriesCompactJsonAndTheHostHeaders()
{
    m_service->SetReply("/post", STScriptedReply::Json(200, "ok"));
    CHttpPostRequest transport;
    COutcomes outcomes(transport);
    const QJsonObject body {
        {"b", 2}, {"a", QString::fromUtf8("x é")}, {"c", QJsonObject {{"z", 1}, {"y", true}}}};

    transport.StartRequestAsync(Url("/post"), body, kLongTimeoutMs);
    // Outcomes arrive queued, so none can be counted before the event loop has run, however fast
    // the server is.
    QCOMPARE(outcomes.Count(), 0);
    QTRY_COMPARE(outcomes.Results(), 1);
    QVERIFY(outcomes.StaysAtOne());
    QCOMPARE(QJsonDocument::fromJson(outcomes.Result()).object().value("msg").toString(), "ok");

    const QList<STRecordedRequest> requests = RequestsTo("/post");
    QCOMPARE(requests.size(), 1);
    const STRecordedRequest &request = requests.first();
    QCOMPARE(request.method, QByteArray("POST"));
    // QJsonObject keeps its keys sorted: b, a, c goes out as a, b, c, and the inner z, y as y, z.
    // The comparison is by bytes, so added spaces or an escaped é would fail it.
    QCOMPARE(request.body, QByteArray(R"({"a":"x é","b":2,"c":{"y":true,"z":1}})"));
    QCOMPARE(request.Header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(request.Header("X-Channel"), QByteArray("beta"));
    QCOMPARE(request.Header("X-Greeting"), QByteArray("Grüße"));
    QCOMPARE(request.Header("X-A"), QByteArray("a,b"));
    QVERIFY(request.Header("X-Late").isEmpty());
}

void TestTransport::getCarriesTheBodyAsSortedQuery()
{
    m_service->SetReply("/get", STScriptedReply::Json(200, "ok"));
    CHttpPostRequest transport;
    COutcomes outcomes(transport);
    // Holds the characters that have a meaning in a query. If the percent sign were not escaped,
    // %41 would come back as the letter A.
    const QString text = QString::fromUtf8("a+b&c=d%41 é");
    // The two large numbers lie outside the range of a 32-bit int, which ends at 2147483647, so a
    // conversion through int would show.
    const QJsonObject body {{"b", 3},
                            {"a", "x"},
                            {"big", 3000000000.0},
                            {"low", -3000000000.0},
                            {"frac", 1.5},
                            {"flag", true},
                            {"none", QJsonValue::Null},
                            {"list", QJsonArray {1}},
                            {"object", QJsonObject {{"k", 1}}},
                            {"text", text}};

    // The address already has a query. The expected list has no "old", so the body replaces that
    // query and is not added to it.
    transport.StartGetRequestAsync(Url("/get?old=1"), body, kLongTimeoutMs);
    QTRY_COMPARE(outcomes.Results(), 1);

    const STRecordedRequest request = RequestsTo("/get").value(0);
    QCOMPARE(request.method, QByteArray("GET"));
    QVERIFY(request.body.isEmpty());
    QCOMPARE(request.Header("Content-Type"), QByteArray("application/json"));
    // Strings and whole numbers keep their value; a bool, a fraction, null, a list and an object
    // all become 0. So true is sent as flag=0 and 1.5 as frac=0.
    const QList<QPair<QString, QString>> expected {
        {"a", "x"},      {"b", "3"},    {"big", "3000000000"},  {"flag", "0"},
        {"frac", "0"},   {"list", "0"}, {"low", "-3000000000"}, {"none", "0"},
        {"object", "0"}, {"text", text}};
    QCOMPARE(request.query.queryItems(QUrl::FullyDecoded), expected);
    // A literal "+" would reach a form-decoding server as a space.
    QVERIFY(!request.query.query(QUrl::FullyEncoded).contains('+'));
}

void TestTransport::timeoutEndsWithTimeoutOnlyAndFreesTheAddress()
{
    m_service->SetReply("/slow", STScriptedReply::Withheld());
    const QJsonObject body {{"n", 1}};
    CHttpPostRequest transport;
    COutcomes outcomes(transport);

    transport.StartRequestAsync(Url("/slow"), body, kShortTimeoutMs);
    QTRY_COMPARE(outcomes.Timeouts(), 1);
    QVERIFY(outcomes.StaysAtOne());

    // An equal request is held back while the address is taken. That this one times out too, and
    // that the server has seen two requests, shows that the first time-out freed it.
    CHttpPostRequest again;
    COutcomes againOutcomes(again);
    again.StartRequestAsync(Url("/slow"), body, kShortTimeoutMs);
    QTRY_COMPARE(againOutcomes.Timeouts(), 1);
    QCOMPARE(RequestsTo("/slow").size(), 2);
}

void TestTransport::stopEndsWithCancelOnly_data()
{
    QTest::addColumn<bool>("isImage");
    QTest::addColumn<bool>("waitsForArrival");
    QTest::newRow("post-running") << false << true;
    // This row stops without waiting for the server to see the request, so the stop may come
    // before anything has been sent.
    QTest::newRow("post-just-started") << false << false;
    QTest::newRow("image-running") << true << true;
}

void TestTransport::stopEndsWithCancelOnly()
{
    QFETCH(bool, isImage);
    QFETCH(bool, waitsForArrival);
    // A path for each row keeps the requests of earlier rows out of the arrival count.
    const QString path = QStringLiteral("/stop/") + QTest::currentDataTag();
    m_service->SetReply(path, STScriptedReply::Withheld());
    CHttpPostRequest transport;
    COutcomes outcomes(transport);

    if (isImage)
        transport.NetImgGetAsync(Url(path).toString(), 0);
    else
        transport.StartRequestAsync(Url(path), QJsonObject {{"n", 1}}, kLongTimeoutMs);
    if (waitsForArrival)
        QTRY_COMPARE(RequestsTo(path).size(), 1);
    transport.StopRequest();

    QTRY_COMPARE(outcomes.Cancels(), 1);
    QVERIFY(outcomes.StaysAtOne());
}

void TestTransport::stopWhileTheWorkerLinksItsReplyCancels_data()
{
    QTest::addColumn<bool>("isImage");
    QTest::newRow("post") << false;
    QTest::newRow("image") << true;
}

// The stop begins while the worker holds its link; the worker goes on only once the stop has
// begun, so the stop can be neither seen by the worker's check nor delivered by a connection the
// worker makes.
void TestTransport::stopWhileTheWorkerLinksItsReplyCancels()
{
    QFETCH(bool, isImage);
    const QString path = QStringLiteral("/race/") + QTest::currentDataTag();
    m_service->SetReply(path, STScriptedReply::Withheld());
    // Takes away permits left by an earlier row. A leftover stop permit would let the worker pass
    // without waiting, and the race would no longer be tested.
    s_workerLinking.tryAcquire(s_workerLinking.available());
    s_stopArrived.tryAcquire(s_stopArrived.available());
    SetTransportStepHook(PauseLinkingUntilAStop);
    // Removes the hook on early returns too, as when a QVERIFY fails. It is declared before the
    // transport and so runs after the transport is destroyed; the hook is still set during that
    // destruction.
    const auto unhook = qScopeGuard([] { SetTransportStepHook(nullptr); });
    CHttpPostRequest transport;
    COutcomes outcomes(transport);

    if (isImage)
        transport.NetImgGetAsync(Url(path).toString(), 0);
    else
        transport.StartRequestAsync(Url(path), QJsonObject {{"n", 1}}, kRaceTimeoutMs);
    // Blocks this thread without an event loop; the permit comes from the worker, which is then
    // held at its link.
    QVERIFY(s_workerLinking.tryAcquire(1, kStepWaitMs));
    transport.StopRequest();

    // Waits for an outcome of any kind, and longer than the ten seconds an image fetch takes to
    // time out. A lost stop then fails in the next check as a time-out in place of a cancel.
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.Count(), 1, kLongTimeoutMs + kSettleMs);
    QCOMPARE(outcomes.Cancels(), 1);
    QVERIFY(outcomes.StaysAtOne());
}

void TestTransport::equalBodyIsHeldBackDifferentBodyIsSent()
{
    m_service->SetReply("/dup", STScriptedReply::Withheld());
    const QJsonObject body {{"a", "1"}, {"b", 2}};
    const QJsonObject otherBody {{"a", "1"}, {"b", 3}};
    CHttpPostRequest first, equal, different, afterFirst;
    COutcomes firstOutcomes(first), equalOutcomes(equal), differentOutcomes(different),
        afterFirstOutcomes(afterFirst);

    // Held-back notices are watched apart from the outcomes, since COutcomes does not connect to
    // that signal.
    QSignalSpy firstHeldBack(&first, &CHttpPostRequest::SignalRequestHeldBack);
    QSignalSpy equalHeldBack(&equal, &CHttpPostRequest::SignalRequestHeldBack);
    QSignalSpy differentHeldBack(&different, &CHttpPostRequest::SignalRequestHeldBack);

    first.StartRequestAsync(Url("/dup"), body, kLongTimeoutMs);
    QTRY_COMPARE(RequestsTo("/dup").size(), 1);
    // The same members in another order count as an equal body, because QJsonObject sorts them:
    // both are a = "1", b = 2.
    equal.StartRequestAsync(Url("/dup"), QJsonObject {{"b", 2}, {"a", "1"}}, kLongTimeoutMs);
    QVERIFY(LogText().contains("chkurl is same:" + Url("/dup").toString()));
    QVERIFY(LogText().contains("Filter same url."));
    // Said after the start call has returned, never inside it.
    QCOMPARE(equalHeldBack.count(), 0);
    QTRY_COMPARE(equalHeldBack.count(), 1);
    different.StartRequestAsync(Url("/dup"), otherBody, kLongTimeoutMs);
    QTRY_COMPARE(RequestsTo("/dup").size(), 2);
    QCOMPARE(RequestsTo("/dup").last().JsonBody(), otherBody);

    // The first request's end frees the address, though the different one still runs.
    first.StopRequest();
    QTRY_COMPARE(firstOutcomes.Cancels(), 1);
    afterFirst.StartRequestAsync(Url("/dup"), body, kLongTimeoutMs);
    QTRY_COMPARE(RequestsTo("/dup").size(), 3);

    different.StopRequest();
    afterFirst.StopRequest();
    QTRY_COMPARE(differentOutcomes.Cancels(), 1);
    QTRY_COMPARE(afterFirstOutcomes.Cancels(), 1);
    QTest::qWait(kSettleMs);
    // A held-back request ends with its notice alone; it gives no time-out, cancel or result.
    QCOMPARE(equalOutcomes.Count(), 0);
    QCOMPARE(equalHeldBack.count(), 1);
    QCOMPARE(firstHeldBack.count() + differentHeldBack.count(), 0);
    // The three are first, different and afterFirst. The equal request never reached the server.
    QCOMPARE(RequestsTo("/dup").size(), 3);
}

void TestTransport::destroyedTransportIsNeverTouchedByItsWorker()
{
    m_service->SetReply("/gone", STScriptedReply::Withheld());
    const QJsonObject body {{"n", 1}};
    auto *transport = new CHttpPostRequest;
    transport->StartRequestAsync(Url("/gone"), body, kLongTimeoutMs);
    QTRY_COMPARE(RequestsTo("/gone").size(), 1);
    // Deleted while its worker still waits for the withheld reply, which is the case under test.
    delete transport;

    // The worker ends without its object and frees the address: an equal request goes out.
    CHttpPostRequest again;
    COutcomes outcomes(again);
    // The start is repeated at every poll, because nothing tells when the old worker frees the
    // address. Starts before that are held back and send nothing. Once one goes out, the later
    // ones are equal to it and held back in turn, so the count stays at exactly 2.
    QTRY_VERIFY((again.StartRequestAsync(Url("/gone"), body, kLongTimeoutMs),
                 RequestsTo("/gone").size() == 2));
    again.StopRequest();
    QTRY_COMPARE(outcomes.Cancels(), 1);
}

void TestTransport::unverifiedOrUnreachableServerGivesEmptyResult_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("error");
    QTest::newRow("untrusted CA") << "untrusted"
                                  << "SslHandshakeFailedError";
    QTest::newRow("wrong host name") << "wrong host"
                                     << "SslHandshakeFailedError";
    QTest::newRow("nothing listens") << "closed"
                                     << "ConnectionRefusedError";
}

void TestTransport::unverifiedOrUnreachableServerGivesEmptyResult()
{
    QFETCH(QString, server);
    QFETCH(QString, error);
    std::unique_ptr<CLocalAccountService> service;
    if (server == "untrusted")
        service
            = std::make_unique<CLocalAccountService>(CTestCertificates::UntrustedServerIdentity());
    else if (server == "wrong host")
        service
            = std::make_unique<CLocalAccountService>(CTestCertificates::WrongHostServerIdentity());
    // Only the "closed" row has no service; its address points at a port where the connection is
    // refused.
    const QString base
        = service ? service->BaseUrl() : QString("https://127.0.0.1:%1").arg(ClosedPort());
    if (service)
        service->SetReply("/login", STScriptedReply::Json(200, "ok"));
    CHttpPostRequest transport;
    COutcomes outcomes(transport);

    transport.StartRequestAsync(QUrl(base + "/login"), QJsonObject {{"n", 1}}, kLongTimeoutMs);
    QTRY_COMPARE(outcomes.Results(), 1);
    // A failed handshake or connection is reported as a result without bytes, not as a time-out or
    // cancel.
    QVERIFY(outcomes.Result().isEmpty());
    QVERIFY(outcomes.StaysAtOne());
    if (service)
        QCOMPARE(service->RequestCount(), 0);
    // The error by name, for the host's developer.
    QVERIFY(LogText().contains(QString("async reply error:%1 %2/login").arg(error, base)));
}

void TestTransport::answerAboveTheCapEndsAsAnEmptyResult_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("isSync");
    QTest::addColumn<bool>("isDelivered");
    // The cap itself is allowed: 8388608 bytes are delivered, 8388609 are not.
    QTest::newRow("at the cap") << kReplyCapBytes << false << true;
    QTest::newRow("one byte over") << kReplyCapBytes + 1 << false << false;
    QTest::newRow("sync, at the cap") << kReplyCapBytes << true << true;
    QTest::newRow("sync, one byte over") << kReplyCapBytes + 1 << true << false;
}

// A reply over the cap is a failed request, reported as the result its owner reads as unusable.
void TestTransport::answerAboveTheCapEndsAsAnEmptyResult()
{
    QFETCH(int, size);
    QFETCH(bool, isSync);
    QFETCH(bool, isDelivered);
    const QByteArray bytes(size, 'x');
    const QString path = QStringLiteral("/huge/") + QTest::currentDataTag();
    m_service->SetReply(path, STScriptedReply::Raw(200, bytes));
    CHttpPostRequest transport;
    COutcomes outcomes(transport);
    const QJsonObject body {{"n", 1}};

    QByteArray answer;
    if (isSync) {
        // True even for the reply over the cap: the return value says that the request ran to its
        // end, and the caller must check the answer for being empty.
        QVERIFY(transport.StartRequestSync(Url(path), body, answer, kLongTimeoutMs));
    } else {
        transport.StartRequestAsync(Url(path), body, kLongTimeoutMs);
        QTRY_COMPARE(outcomes.Results(), 1);
        QVERIFY(outcomes.StaysAtOne());
        answer = outcomes.Result();
    }
    QCOMPARE(answer.size(), isDelivered ? size : 0);
    const QString logged
        = QString("%1 reply error:%2 %3")
              .arg(isSync ? "sync" : "async", isDelivered ? "NoError" : "ReplyTooLarge",
                   Url(path).toString());
    QVERIFY2(LogText().contains(logged), qPrintable(logged));
}

void TestTransport::syncRequestReturnsTheAnswer_data()
{
    QTest::addColumn<bool>("isGet");
    QTest::newRow("post") << false;
    QTest::newRow("get") << true;
}

void TestTransport::syncRequestReturnsTheAnswer()
{
    QFETCH(bool, isGet);
    const QString path = QStringLiteral("/sync/") + QTest::currentDataTag();
    const STScriptedReply reply = STScriptedReply::Json(200, "sync");
    m_service->SetReply(path, reply);
    const QJsonObject body {{"token", "t"}, {"lang", "English"}};
    CHttpPostRequest transport;
    QByteArray answer;

    const bool ok = isGet ? transport.StartGetRequestSync(Url(path), body, answer, kLongTimeoutMs)
                          : transport.StartRequestSync(Url(path), body, answer, kLongTimeoutMs);
    QVERIFY(ok);
    // Compared with the scripted body byte for byte, so the answer is passed on without being
    // parsed and written again.
    QCOMPARE(answer, reply.body);
    const STRecordedRequest request = RequestsTo(path).value(0);
    QCOMPARE(request.method, QByteArray(isGet ? "GET" : "POST"));
    QCOMPARE(isGet ? request.query.queryItemValue("lang")
                   : request.JsonBody().value("lang").toString(),
             QString("English"));
    QCOMPARE(request.Header("X-Channel"), QByteArray("beta"));
}

void TestTransport::syncRequestFailsOnTimeoutAndWhenHeldBack()
{
    m_service->SetReply("/sync-slow", STScriptedReply::Withheld());
    const QJsonObject body {{"n", 1}};
    CHttpPostRequest transport;
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!transport.StartRequestSync(Url("/sync-slow"), body, answer, kShortTimeoutMs));
    // Coarse timers may fire up to 5 % early.
    QVERIFY(clock.elapsed() >= kShortTimeoutMs * 9 / 10);

    // The time-out freed the address; while this equal request runs, a synchronous one waits
    // for nothing and is not sent.
    CHttpPostRequest running;
    COutcomes outcomes(running);
    running.StartRequestAsync(Url("/sync-slow"), body, kLongTimeoutMs);
    QTRY_COMPARE(RequestsTo("/sync-slow").size(), 2);
    QVERIFY(!transport.StartRequestSync(Url("/sync-slow"), body, answer, kLongTimeoutMs));
    running.StopRequest();
    QTRY_COMPARE(outcomes.Cancels(), 1);
    // The two are the timed-out request and the running one; the held-back call added none.
    QCOMPARE(RequestsTo("/sync-slow").size(), 2);
}

void TestTransport::syncRequestIgnoresStop()
{
    // The reply comes after 600 ms while the stop is due at 150 ms, well inside the request's run.
    const STScriptedReply reply = STScriptedReply::Json(200, "late").Delayed(kShortTimeoutMs * 2);
    m_service->SetReply("/sync-stop", reply);
    CHttpPostRequest transport;
    QTimer::singleShot(kShortTimeoutMs / 2, &transport, &CHttpPostRequest::StopRequest);
    QByteArray answer;
    QVERIFY(transport.StartRequestSync(Url("/sync-stop"), QJsonObject {{"n", 1}}, answer,
                                       kLongTimeoutMs));
    QCOMPARE(answer, reply.body);
}

void TestTransport::failedRequestsLogNeitherQueryNorErrorText()
{
    const STScriptedReply notFound = STScriptedReply::Raw(404, R"({"code":404,"msg":"Not Found"})");
    m_service->SetReply("/missing", notFound);
    // Both values contain the same marker word, so one search of the log covers the two. As a GET,
    // the request carries them in its query, where logging the full address would reveal them.
    const QJsonObject body {{"token", "tok-SECRET-4711"}, {"sign", "SIGN-SECRET"}};
    CHttpPostRequest transport;
    COutcomes outcomes(transport);
    transport.StartGetRequestAsync(Url("/missing"), body, kLongTimeoutMs);
    QTRY_COMPARE(outcomes.Results(), 1);
    // An HTTP failure still delivers the body the service sent.
    QCOMPARE(outcomes.Result(), notFound.body);

    QByteArray answer;
    const QUrl closed(QString("https://127.0.0.1:%1/closed").arg(ClosedPort()));
    // A refused connection returns true with an empty answer, unlike a time-out or a held-back
    // request, which return false.
    QVERIFY(transport.StartGetRequestSync(closed, body, answer, kLongTimeoutMs));
    QVERIFY(answer.isEmpty());

    const QString log = LogText();
    // These two checks also show that the log was read and that both failures are in it; without
    // them the search for the marker would pass on an empty text.
    QVERIFY(log.contains("async reply error:ContentNotFoundError " + Url("/missing").toString()));
    QVERIFY(log.contains("sync reply error:ConnectionRefusedError " + closed.toString()));
    QVERIFY(!log.contains("SECRET"));
}

void TestTransport::imageFetchDeliversTheBytesWithoutServiceHeaders()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    QVERIFY(image.save(&png, "PNG"));
    m_service->SetReply("/photo.png", STScriptedReply::Raw(200, png.data()));
    CHttpPostRequest transport;
    COutcomes outcomes(transport);

    // The number passed has no effect on the time-out, as the test with the stuck image shows.
    transport.NetImgGetAsync(Url("/photo.png").toString(), 20000);
    QTRY_COMPARE(outcomes.Results(), 1);
    QCOMPARE(outcomes.Result(), png.data());
    const STRecordedRequest request = RequestsTo("/photo.png").value(0);
    // Neither the JSON content type nor the headers from the host's file go to an image address,
    // though a POST from the same process carries both.
    QVERIFY(request.Header("Content-Type").isEmpty());
    QVERIFY(request.Header("X-Channel").isEmpty());
}

void TestTransport::imageFetchRefusesPlainHttp()
{
    QTcpServer plain;
    QVERIFY(plain.listen(QHostAddress::LocalHost));
    // Counts connections at the TCP level, so even an attempt that sends no request would be
    // noticed.
    QSignalSpy connections(&plain, &QTcpServer::newConnection);
    CHttpPostRequest transport;
    COutcomes outcomes(transport);

    transport.NetImgGetAsync(QString("http://127.0.0.1:%1/photo.png").arg(plain.serverPort()), 0);
    QTRY_COMPARE(outcomes.Results(), 1);
    QVERIFY(outcomes.Result().isEmpty());
    QVERIFY(outcomes.StaysAtOne());
    // Checked after StaysAtOne has run the event loop for a while, so a late connection would have
    // been counted by now.
    QCOMPARE(connections.count(), 0);
}

void TestTransport::imageFetchDropsOnlyRepliesAboveTheCap_data()
{
    QTest::addColumn<int>("megabytes");
    QTest::addColumn<bool>("isDelivered");
    // 7 MB is 7340032 bytes and 9 MB is 9437184, on either side of the cap of 8388608.
    QTest::newRow("7 MB") << 7 << true;
    QTest::newRow("9 MB") << 9 << false;
}

void TestTransport::imageFetchDropsOnlyRepliesAboveTheCap()
{
    QFETCH(int, megabytes);
    QFETCH(bool, isDelivered);
    // These bytes are no image, yet the smaller reply is delivered: the transport does not decode
    // what it fetches.
    const QByteArray bytes(megabytes * 1024 * 1024, 'x');
    const QString path = QStringLiteral("/big/") + QTest::currentDataTag();
    m_service->SetReply(path, STScriptedReply::Raw(200, bytes));
    CHttpPostRequest transport;
    COutcomes outcomes(transport);

    transport.NetImgGetAsync(Url(path).toString(), 0);
    QTRY_COMPARE(outcomes.Results(), 1);
    QCOMPARE(outcomes.Result().size(), isDelivered ? bytes.size() : 0);
    QVERIFY(outcomes.StaysAtOne());
}

void TestTransport::imageFetchTimesOutAfterTenSecondsWhateverTheNumber()
{
    m_service->SetReply("/stuck.png", STScriptedReply::Withheld());
    CHttpPostRequest transport;
    COutcomes outcomes(transport);
    QElapsedTimer clock;
    clock.start();

    // If the 100 were taken as milliseconds, the time-out would come almost at once and the lower
    // bound below would fail.
    transport.NetImgGetAsync(Url("/stuck.png").toString(), 100);
    // The default wait of five seconds would give up before the time-out comes.
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.Timeouts(), 1, 20000);
    // One second below the ten leaves room for a coarse timer, which may fire up to 5 % early,
    // here at 9500 ms.
    QVERIFY(clock.elapsed() >= 9000);
    QVERIFY(outcomes.StaysAtOne());
}

void TestTransport::hostReturningFromMainWithRequestsInFlightExits_data()
{
    QTest::addColumn<QString>("server");
    // The connection is accepted by the system, but nothing answers the TLS greeting, so the
    // workers stay inside the handshake.
    QTest::newRow("handshake never answered") << "silent";
    QTest::newRow("long untrusted chain") << "untrusted";
    QTest::newRow("reply withheld") << "withheld";
}

// Every worker must have left Qt's network code and OpenSSL before the process tears them down.
void TestTransport::hostReturningFromMainWithRequestsInFlightExits()
{
    QFETCH(QString, server);
    QTcpServer silent;
    std::unique_ptr<CLocalAccountService> untrusted;
    QString base = m_service->BaseUrl();
    if (server == "silent") {
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        base = QString("https://127.0.0.1:%1").arg(silent.serverPort());
    } else if (server == "untrusted") {
        STServerIdentity identity = CTestCertificates::UntrustedServerIdentity();
        for (int i = 0; i < kUntrustedChainLength; ++i)
            identity.chain << identity.certificate;
        // The server's own certificate is sent again 40 times, which gives the client a long chain
        // to decode while the host is exiting.
        untrusted = std::make_unique<CLocalAccountService>(identity);
        base = untrusted->BaseUrl();
    } else {
        // The paths are the ones the exiting host requests. With the replies withheld, its
        // requests are still waiting when it returns from main.
        for (const char *path : {"/post", "/get", "/photo.png"})
            m_service->SetReply(path, STScriptedReply::Withheld());
    }
    QTemporaryDir folder;
    // The host is a process of its own and shares no TLS settings with this one, so it gets the
    // trusted CA as a file. The untrusted server stays untrusted there.
    const QString caFile = folder.filePath("ca.pem");
    QFile ca(caFile);
    QVERIFY(ca.open(QIODevice::WriteOnly));
    ca.write(CTestCertificates::Trusted().CaCertificate().toPem());
    // Closing writes out the buffered bytes, so the host reads a complete certificate.
    ca.close();

    for (int run = 0; run < kExitRuns; ++run) {
        QProcess host;
        // Lets the host's own messages appear in the test's output, where they help to explain a
        // failing run.
        host.setProcessChannelMode(QProcess::ForwardedChannels);
        // The host program must lie in the same folder as this test. Its arguments are the base
        // address, the milliseconds to wait and the CA file.
        host.start(QCoreApplication::applicationDirPath() + "/exiting_host",
                   {base, QString::number(run * kExitStepMs), caFile});
        QVERIFY2(host.waitForFinished(kHostExitWaitMs),
                 qPrintable(QString("run %1 hangs").arg(run)));
        // A crash during the teardown after main shows here, not in the exit code.
        QVERIFY2(host.exitStatus() == QProcess::NormalExit,
                 qPrintable(QString("run %1 crashed").arg(run)));
        // The host returns 2 for missing arguments and 3 when its requests were not all linked
        // within 10 s; in either case the exit under test was not reached.
        QCOMPARE(host.exitCode(), 0);
    }
}

// The main function this makes also creates the application object, which the event loop and
// applicationDirPath need. The moc file is included below because the Q_OBJECT classes are
// declared in this source and not in a header.
QTEST_MAIN(TestTransport)
#include "tst_transport.moc"
