#include "CLocalAccountService.h"
#include "CTestCertificates.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslSocket>
#include <QtTest>

#include <memory>

// The certificate test carries this type in a data column, and QtTest keeps columns as meta types.
// The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(STServerIdentity)

namespace {

// What a client saw of one exchange with the service.
struct STFetched
{
    // NoError is only the starting value: Fetch overwrites it with the reply's error, or with
    // TimeoutError when the reply does not finish in time.
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // Stays 0 when no HTTP answer came, as after a failed handshake, because the missing attribute
    // converts to 0.
    int httpStatus = 0;
    QByteArray body;
    // Holds the list of the latest sslErrors signal, since the handler in Fetch assigns and does
    // not append.
    QList<QSslError> sslErrors;

    // A body that is not a JSON object gives an empty object. For "not json", a lookup of "code"
    // then yields 0 and the comparison fails in the ordinary way.
    QJsonObject Json() const { return QJsonDocument::fromJson(body).object(); }
};

QUrl ServiceUrl(const CLocalAccountService &service, const QString &path,
                const QUrlQuery &query = QUrlQuery())
{
    // The path is appended as it is, so it must begin with a slash: without one, "info" would run
    // into the port number.
    QUrl url(service.BaseUrl() + path);
    // An empty query leaves the URL without a question mark, so callers that pass none request the
    // bare path.
    url.setQuery(query);
    return url;
}

// One request with a network access manager of its own, as the library's transport sends them,
// with the process's default TLS configuration.
STFetched Fetch(const QNetworkRequest &request, const QByteArray &verb = "GET",
                const QByteArray &body = QByteArray())
{
    // A manager per call means that no kept-alive connection is reused, so a later fetch goes
    // through a handshake of its own.
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.sendCustomRequest(request, verb, body);
    STFetched fetched;
    // The errors are only noted, not ignored, so a certificate that fails verification still ends
    // the request with an error. The connection is made before the event loop runs, so no signal
    // is missed.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                     [&fetched](const QList<QSslError> &errors) { fetched.sslErrors = errors; });
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // The wait runs this thread's event loop, which the network access needs to make progress.
    // After 20 seconds without an end, status and body keep their defaults.
    if (finished.wait(20000)) {
        fetched.error = reply->error();
        fetched.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        fetched.body = reply->readAll();
    } else {
        fetched.error = QNetworkReply::TimeoutError;
    }
    // Body and attributes have been copied by now. The reply is also a child of the local manager
    // and does not outlive this function.
    reply->deleteLater();
    return fetched;
}

STFetched Get(const CLocalAccountService &service, const QString &path)
{
    return Fetch(QNetworkRequest(ServiceUrl(service, path)));
}

// Writes raw bytes on one TLS connection and reads until the service closes it, blocking this
// thread throughout: the service answers from a thread of its own.
QByteArray Exchange(const CLocalAccountService &service, const QByteArray &bytes)
{
    // This socket too verifies the certificate against the process's default TLS configuration, so
    // Exchange works only with a service whose certificate is trusted for 127.0.0.1.
    QSslSocket socket;
    socket.connectToHostEncrypted("127.0.0.1", service.Port());
    // The failure text is returned in place of an answer: it cannot match an expected status line,
    // and QVERIFY2 in the callers prints it.
    if (!socket.waitForEncrypted(10000))
        return "not encrypted: " + socket.errorString().toUtf8();
    socket.write(bytes);
    QByteArray received;
    // The loop ends when the connection closes or when 10 seconds pass without data. A service
    // that kept the connection open would therefore cost the full 10 seconds.
    while (socket.waitForReadyRead(10000))
        received += socket.readAll();
    // Takes bytes that arrived together with the close, after the last successful wait.
    received += socket.readAll();
    // The marker goes to the end of the text, so the callers' endsWith checks on the last body
    // also prove that the service closed the connection.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        received += "\n[still connected]";
    return received;
}

} // namespace

// QtTest runs the private slots in the order of their declaration. A failure in initTestCase keeps
// the tests after it from running.
class TestService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void getAndPostAreRecordedWithQueryHeadersAndBody();
    void queuedRepliesAreServedInOrderBeforeThePathsReply();
    void delayedReplyArrivesNotBeforeItsDelay();
    void withheldReplyIsNeverAnsweredWhileOthersAre();
    void stoppingTheServiceClosesHeldConnections();
    void oneConnectionServesSeveralRequestsUntilClose();
    void malformedRequestGetsBadRequestAndClose();
    void handshakeVerifiesTheServiceCertificate_data();
    void handshakeVerifiesTheServiceCertificate();
    void handlerAnswersWhatNoScriptedReplyCovers();
};

void TestService::initTestCase()
{
    // Without a valid trusted certificate the fetches below would fail in the handshake, with a
    // far less telling message than this one.
    QVERIFY2(CTestCertificates::Trusted().IsValid(),
             qPrintable(CTestCertificates::Trusted().ErrorText()));
}

void TestService::getAndPostAreRecordedWithQueryHeadersAndBody()
{
    CLocalAccountService service;
    QVERIFY(service.IsListening());
    QCOMPARE(service.BaseUrl(), QString("https://127.0.0.1:%1").arg(service.Port()));
    service.SetReply("/info",
                     STScriptedReply::Json(200, "ok", QJsonObject {{"first_name", "Ann"}}));

    QUrlQuery query;
    // The value holds a space and both query delimiters, "&" and "=". It comes back as one item
    // only if they travel percent-encoded, which is why the check below asks for the fully decoded
    // form.
    query.addQueryItem("token", "t 1&x=y");
    query.addQueryItem("lang", "English");
    QNetworkRequest get(ServiceUrl(service, "/info", query));
    get.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    get.setRawHeader("X-Product", "7");
    const STFetched info = Fetch(get);
    QCOMPARE(info.error, QNetworkReply::NoError);
    QCOMPARE(info.httpStatus, 200);
    // The three arguments of the scripted reply arrive in one envelope: the number as "code", the
    // text as "msg" and the object as "data".
    QCOMPARE(info.Json(),
             (QJsonObject {
                 {"code", 200}, {"msg", "ok"}, {"data", QJsonObject {{"first_name", "Ann"}}}}));

    const QByteArray body = R"({"email":"a@b.test","password":"x"})";
    QNetworkRequest post(ServiceUrl(service, "/login"));
    post.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    const STFetched login = Fetch(post, "POST", body);
    // A path without a scripted reply is answered with 404 in the HTTP status and in the envelope,
    // with null data. The request is recorded all the same.
    QCOMPARE(login.httpStatus, 404);
    QCOMPARE(login.Json(),
             (QJsonObject {{"code", 404}, {"msg", "Not Found"}, {"data", QJsonValue()}}));

    const QList<STRecordedRequest> requests = service.Requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].method, QByteArray("GET"));
    QCOMPARE(requests[0].path, QString("/info"));
    QCOMPARE(requests[0].query.queryItemValue("token", QUrl::FullyDecoded), QString("t 1&x=y"));
    QCOMPARE(requests[0].query.queryItemValue("lang"), QString("English"));
    QCOMPARE(requests[0].Header("content-type"), QByteArray("application/json"));
    // Sent as "X-Product" and found in the map under the lower-case name. Code that reads the map
    // directly must use lower case, while Header also accepts "Content-Length" as written below.
    QCOMPARE(requests[0].headers.value("x-product"), QByteArray("7"));
    QVERIFY(requests[0].body.isEmpty());
    QCOMPARE(requests[1].method, QByteArray("POST"));
    QCOMPARE(requests[1].path, QString("/login"));
    QVERIFY(requests[1].query.isEmpty());
    QCOMPARE(requests[1].body, body);
    QCOMPARE(requests[1].JsonBody().value("email").toString(), QString("a@b.test"));
    // The test sets no length itself: the network access manager derives it from the body, here 35
    // bytes.
    QCOMPARE(requests[1].Header("Content-Length"), QByteArray::number(body.size()));

    service.ClearRequests();
    QCOMPARE(service.RequestCount(), 0);
}

void TestService::queuedRepliesAreServedInOrderBeforeThePathsReply()
{
    CLocalAccountService service;
    // This reply belongs to the path and is not used up. The two queued ones go first, once each,
    // although they were added later.
    service.SetReply("/sku-list", STScriptedReply::Json(200, "standing"));
    service.QueueReply("/sku-list", STScriptedReply::Json(401, "first"));
    service.QueueReply("/sku-list", STScriptedReply::Raw(502, "not json"));

    const STFetched first = Get(service, "/sku-list");
    // The 401 given to Json appears only inside the envelope and the HTTP status stays 200. Raw,
    // in contrast, sets the HTTP status itself, as the 502 shows.
    QCOMPARE(first.httpStatus, 200);
    QCOMPARE(first.Json().value("code").toInt(), 401);
    QCOMPARE(first.Json().value("msg").toString(), QString("first"));
    const STFetched second = Get(service, "/sku-list");
    QCOMPARE(second.httpStatus, 502);
    QCOMPARE(second.body, QByteArray("not json"));
    // Asked twice, to show that the path's own reply remains after it has been served once.
    for (int i = 0; i < 2; ++i)
        QCOMPARE(Get(service, "/sku-list").Json().value("msg").toString(), QString("standing"));

    service.ClearReplies();
    QCOMPARE(Get(service, "/sku-list").httpStatus, 404);
    // Two queued answers, two standing ones and the 404 make 5. Clearing the replies does not
    // clear the record.
    QCOMPARE(service.RequestCount(), 5);
}

void TestService::delayedReplyArrivesNotBeforeItsDelay()
{
    constexpr int kDelayMs = 400;
    CLocalAccountService service;
    service.SetReply("/info", STScriptedReply::Json(200, "late").Delayed(kDelayMs));
    QElapsedTimer clock;
    // Started before the request, so connecting and the handshake count as well. Only a lower
    // bound is checked, which a slow machine cannot break.
    clock.start();
    const STFetched fetched = Get(service, "/info");
    QCOMPARE(fetched.error, QNetworkReply::NoError);
    QCOMPARE(fetched.Json().value("msg").toString(), QString("late"));
    QVERIFY(clock.elapsed() >= kDelayMs);
}

void TestService::withheldReplyIsNeverAnsweredWhileOthersAre()
{
    CLocalAccountService service;
    service.SetReply("/check-state", STScriptedReply::Withheld());
    service.SetReply("/info", STScriptedReply::Json(200, "ok"));

    QNetworkAccessManager manager;
    // Sent without Fetch, which would block here until the reply finished or its 20 seconds ran
    // out.
    QNetworkReply *held = manager.get(QNetworkRequest(ServiceUrl(service, "/check-state")));
    QSignalSpy heldFinished(held, &QNetworkReply::finished);
    // Makes sure the first request has reached the service, so the next fetch really happens while
    // that one is pending.
    QVERIFY(service.WaitForRequests(1));
    QCOMPARE(Get(service, "/info").error, QNetworkReply::NoError);

    // The client gives up on its own timer; an answer would have finished the reply long before.
    QTimer::singleShot(1000, held, &QNetworkReply::abort);
    QTRY_COMPARE(heldFinished.count(), 1);
    // This is the error that abort() produces. An answer or a close by the service would have
    // ended the reply differently.
    QCOMPARE(held->error(), QNetworkReply::OperationCanceledError);
    held->deleteLater();
}

void TestService::stoppingTheServiceClosesHeldConnections()
{
    // Kept on the heap so that the service can be destroyed in the middle of the test, while the
    // client still waits.
    auto service = std::make_unique<CLocalAccountService>();
    service->SetReply("/check-state", STScriptedReply::Withheld());
    QNetworkAccessManager manager;
    QNetworkReply *held = manager.get(QNetworkRequest(ServiceUrl(*service, "/check-state")));
    QSignalSpy heldFinished(held, &QNetworkReply::finished);
    QVERIFY(service->WaitForRequests(1));

    // Destroying the service has to close the held connection. The client has no timer of its own
    // here, so nothing else would finish the reply in time.
    service.reset();
    QTRY_COMPARE(heldFinished.count(), 1);
    QVERIFY(held->error() != QNetworkReply::NoError);
    QVERIFY(held->readAll().isEmpty());
    held->deleteLater();
}

void TestService::oneConnectionServesSeveralRequestsUntilClose()
{
    CLocalAccountService service;
    service.SetReply("/a", STScriptedReply::Json(200, "a"));
    service.QueueReply("/b", STScriptedReply::Json(200, "b").Delayed(100));
    // Sent in one go: the delayed answer to the first request still comes first.
    const QByteArray received = Exchange(service,
                                         "GET /b?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
                                         "POST /a HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: "
                                         "5\r\nConnection: close\r\n\r\nhello");

    // Both answers are in one byte string, so their status lines mark where each begins. The
    // second search starts at first + 1 to pass the line already found, and the check below
    // demands that the first stands at offset 0.
    const int first = received.indexOf("HTTP/1.1 200 OK\r\n");
    const int second = received.indexOf("HTTP/1.1 200 OK\r\n", first + 1);
    QVERIFY2(first == 0 && second > 0, received.constData());
    // The first request did not ask for a close, so its answer keeps the connection open. Only the
    // second request carries "Connection: close".
    QVERIFY(received.mid(first, second - first).contains("Connection: keep-alive\r\n"));
    // The slice ends where the second status line starts, so the body must be followed directly by
    // the next answer, with no stray bytes between them.
    QVERIFY(received.mid(first, second - first).endsWith(R"({"code":200,"data":null,"msg":"b"})"));
    QVERIFY(received.mid(second).contains("Connection: close\r\n"));
    QVERIFY(received.endsWith(R"({"code":200,"data":null,"msg":"a"})"));

    const QList<STRecordedRequest> requests = service.Requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].query.queryItemValue("x"), QString("1"));
    // Content-Length is 5, so exactly "hello" is taken as the body.
    QCOMPARE(requests[1].body, QByteArray("hello"));
}

void TestService::malformedRequestGetsBadRequestAndClose()
{
    CLocalAccountService service;
    // The line has no target and no version. The service answers 400, closes without being asked
    // to, and does not record the request.
    const QByteArray received = Exchange(service, "NONSENSE\r\n\r\n");
    QVERIFY2(received.startsWith("HTTP/1.1 400 Bad Request\r\n"), received.constData());
    QVERIFY(received.endsWith(R"({"code":400,"data":null,"msg":"Bad Request"})"));
    QVERIFY(received.contains("Connection: close\r\n"));
    QCOMPARE(service.RequestCount(), 0);
}

void TestService::handshakeVerifiesTheServiceCertificate_data()
{
    QTest::addColumn<STServerIdentity>("identity");
    QTest::addColumn<QNetworkReply::NetworkError>("error");
    // Holds the TLS error expected in the client's list, with NoError standing for an empty list.
    QTest::addColumn<int>("sslError");

    QTest::newRow("trusted CA, right host") << CTestCertificates::TrustedServerIdentity()
                                            << QNetworkReply::NoError << int(QSslError::NoError);
    QTest::newRow("untrusted CA") << CTestCertificates::UntrustedServerIdentity()
                                  << QNetworkReply::SslHandshakeFailedError
                                  << int(QSslError::UnableToGetLocalIssuerCertificate);
    QTest::newRow("wrong host name")
        << CTestCertificates::WrongHostServerIdentity() << QNetworkReply::SslHandshakeFailedError
        << int(QSslError::HostNameMismatch);
}

void TestService::handshakeVerifiesTheServiceCertificate()
{
    QFETCH(STServerIdentity, identity);
    QFETCH(QNetworkReply::NetworkError, error);
    QFETCH(int, sslError);
    // A null identity would mean that the certificate could not be made, which must not be
    // mistaken for a refused handshake.
    QVERIFY(!identity.IsNull());

    CLocalAccountService service(identity);
    service.SetReply("/info", STScriptedReply::Json(200, "ok"));
    const STFetched fetched = Get(service, "/info");
    QCOMPARE(fetched.error, error);

    QList<int> sslErrors;
    for (const QSslError &e : fetched.sslErrors)
        sslErrors << int(e.error());
    // The expected error must be in the list, but others may stand beside it, since one broken
    // chain can raise several. The next line demands an empty list exactly when no error is
    // expected.
    QCOMPARE(sslErrors.contains(sslError), sslError != QSslError::NoError);
    QCOMPARE(sslErrors.isEmpty(), sslError == QSslError::NoError);
    // A failed handshake ends before any HTTP is sent, so the service has nothing to record.
    QCOMPARE(service.RequestCount(), error == QNetworkReply::NoError ? 1 : 0);
}

void TestService::handlerAnswersWhatNoScriptedReplyCovers()
{
    CLocalAccountService service;
    service.SetHandler([](const STRecordedRequest &request) -> std::optional<STScriptedReply> {
        // Returning nullopt passes the request on. With no other reply for "/other", it ends as
        // 404.
        if (request.path != "/info")
            return std::nullopt;
        const QString token = request.query.queryItemValue("token");
        return STScriptedReply::Json(200, "handled", QJsonObject {{"token", token}});
    });
    QUrlQuery query;
    query.addQueryItem("token", "abc");
    const QNetworkRequest info(ServiceUrl(service, "/info", query));

    const STFetched handled = Fetch(info);
    QCOMPARE(handled.Json().value("msg").toString(), QString("handled"));
    QCOMPARE(handled.Json().value("data").toObject().value("token").toString(), QString("abc"));

    // A queued reply goes before the handler, but only once: the next request for the same path
    // reaches the handler again.
    service.QueueReply("/info", STScriptedReply::Json(200, "scripted"));
    QCOMPARE(Fetch(info).Json().value("msg").toString(), QString("scripted"));
    QCOMPARE(Fetch(info).Json().value("msg").toString(), QString("handled"));
    QCOMPARE(Get(service, "/other").httpStatus, 404);

    // An empty handler removes the earlier one, and the path falls back to 404.
    service.SetHandler(RequestHandler());
    QCOMPARE(Fetch(info).httpStatus, 404);
}

QTEST_MAIN(TestService)
#include "tst_service.moc"
