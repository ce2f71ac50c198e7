// Request overhead: a signed GET "/info" through CConnectServer (worker thread with its own network
// access manager, TLS handshake, answer read, member file written) against a bare
// QNetworkAccessManager GET of the same address that opens a fresh TLS connection too, both to the
// local account service over HTTPS on 127.0.0.1 with the certificate verified. The answer is
// written as one synced write of account and profile; its fdatasync share, which the bare GET
// does not have, is measured apart.

#include "BenchConditions.h"
#include "BenchSampling.h"
#include "BenchSync.h"
#include "CAccountSamples.h"
#include "CAccountService.h"
#include "CBenchReport.h"
#include "CCacheMemberData.h"
#include "CConnectServer.h"
#include "CCredentialStore.h"
#include "CHostBundle.h"
#include "CParseMemberInfo.h"
#include "CPathConfig.h"
#include "CTestCertificates.h"
#include "KXLog.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int kRounds = 41;
constexpr int kWarmUp = 5;
constexpr int kWaitMs = 30000;
constexpr double kTargetRatio = 1.25;

// The body as the handler builds it; the client adds the envelope and the signature.
QJsonObject InfoBody(const QString &token)
{
    return {{"token", token},
            {"information_sources", "7"},
            {"equipment_code", "BENCH-PC"},
            {"lang", "English"}};
}

using ClientRequest = void (CConnectServer::*)(QJsonObject &);

// The result code of one request through the client, "/info" unless another signed GET is
// named; -1 when none came in time.
int ClientGet(CConnectServer &client, const QString &token,
              ClientRequest request = &CConnectServer::RequestBaseInfo,
              int interface = CConnectServer::MemberInfo)
{
    int code = -1;
    QEventLoop loop;
    QObject::connect(&client, &CConnectServer::signalRequestResult, &loop,
                     [&](int index, int errorCode) {
                         if (index == interface) {
                             code = errorCode;
                             loop.quit();
                         }
                     });
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    QJsonObject body = InfoBody(token);
    (client.*request)(body);
    loop.exec();
    return code;
}

// The HTTP status of one bare GET; a manager of its own each time, so no connection is reused.
int BareGet(const QUrl &url, QByteArray *answer = nullptr)
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kWaitMs, reply, &QNetworkReply::abort);
    loop.exec();
    const QByteArray body = reply->readAll();
    if (answer)
        *answer = body;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    delete reply;
    return status;
}

// The address the client asked for, query and signature included.
QUrl LastRequestUrl(CAccountService &service)
{
    const STRecordedRequest request = service.Service().Requests().last();
    QUrl url(service.BaseUrl() + request.path);
    url.setQuery(request.query);
    return url;
}

void Fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString storeCondition = CredentialStoreCondition();
    CHostBundle::Init();
    InitLogA("KXMember.log", nullptr);
    CParseMemberInfo::SetDataFilePath(CPathConfig::GetInfoPath(),
                                      CPathConfig::GetNonTokenInfoPath());
    if (!CTestCertificates::Trusted().IsValid())
        Fail(qPrintable(CTestCertificates::Trusted().ErrorText()));

    CAccountService service;
    if (!service.IsListening())
        Fail("the account service does not listen");
    const STSampleAccount account
        = service.Store().AddAccount(CAccountSamples::Member("bench@kxmember.test", "x"));
    const QString token = service.Store().IssueToken(account.memberId);
    CCacheMemberData::GetInstance()->m_stMemberInfo.token = token;
    CConnectServer client;
    client.SetUrlInfo(service.BaseUrl(), "us");

    if (ClientGet(client, token) != 200)
        Fail("the client's request was not answered with 200");
    const QUrl url = LastRequestUrl(service);
    QByteArray answer;
    if (BareGet(url, &answer) != 200)
        Fail("the bare request was not answered with HTTP 200");

    int failures = 0;
    const STSideBySide samples = SampleSideBySide(
        kRounds, kWarmUp,
        [&] { return TimeMs([&] { failures += ClientGet(client, token) != 200; }); },
        [&] { return TimeMs([&] { failures += BareGet(url) != 200; }); });
    if (failures > 0)
        Fail("requests failed while timed");
    // The same road without a file write: the transport's own share.
    const STSideBySide unwritten = SampleSideBySide(
        kRounds, kWarmUp,
        [&] {
            return TimeMs([&] {
                failures += ClientGet(client, token, &CConnectServer::GetCouponCount,
                                      CConnectServer::CouponCount)
                    != 200;
            });
        },
        [&] { return TimeMs([&] { failures += BareGet(url) != 200; }); });
    if (failures > 0)
        Fail("requests failed while timed");
    // The client's own work on the GUI thread once the answer is there.
    const QVector<double> readMs = Sample(
        kRounds, kWarmUp, [&] { return TimeMs([&] { client.ParseBaseInfoResult(answer); }); });
    STMemberInfo written;
    CParseMemberInfo::ReadHasTokenInfo(written);
    const QVector<double> writeMs = Sample(kRounds, kWarmUp, [&] {
        return TimeMs([&] { CParseMemberInfo::WirteAccountAndBaseInfo(written); });
    });
    const QVector<double> storeMs = Sample(kRounds, kWarmUp, [&] {
        return TimeMs([&] { CCredentialStore::Set("KXMember bench probe", "store", token); });
    });
    CCredentialStore::Remove("KXMember bench probe", "store");
    QFile file(CPathConfig::GetInfoPath());
    const QByteArray scrambled = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const STSideBySide writes
        = SampleSyncedAndPlainWrites(CPathConfig::GetInfoPath(), scrambled, kRounds, kWarmUp);
    const double syncMs = Median(writes.subject) - Median(writes.reference);
    CParseMemberInfo::RemoveMemberData();

    CBenchReport report(
        "Request overhead: signed GET \"/info\", a new TLS connection each time",
        {"local account service over HTTPS on 127.0.0.1, certificate verified", storeCondition});
    report.Series("CConnectServer::RequestBaseInfo", samples.subject);
    report.Series("  of which answer read + member file write", readMs);
    report.Series("  of which the write, account and profile", writeMs);
    report.Series("  of which its credential store Set", storeMs);
    report.Series("bare QNetworkAccessManager GET", samples.reference);
    report.Series("synced atomic write of the member file", writes.subject);
    report.Series("plain write of the same bytes", writes.reference);
    report.Note("fdatasync share of the one write", syncMs, "ms");
    const double subject = Median(samples.subject);
    const double reference = Median(samples.reference);
    report.RatioAtMost("CConnectServer / bare GET", subject / reference, kTargetRatio);
    report.Untargeted("  the same without its fdatasync", (subject - syncMs) / reference, "x");
    report.Series("signed GET without a file write (coupon count)", unwritten.subject);
    report.Series("  bare GET, beside it", unwritten.reference);
    report.Untargeted("signed GET without a file write / bare GET",
                      Median(unwritten.subject) / Median(unwritten.reference), "x");
    return 0;
}
