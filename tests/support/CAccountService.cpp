#include "CAccountService.h"

#include "CAccountSamples.h"
#include "CHostBundle.h"
#include "CPublicFunction.h"
#include "CTestCertificates.h"
#include "CUrlConfig.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>

namespace {

// The site's pages the service serves itself, in the order of STSitePages, and the sign-in
// pages of providers it hands out.
struct STOwnPage
{
    const char *path;
    const char *title;
};
const STOwnPage kOwnPages[] = {
    {"/pages/account-center/", "Account centre"},
    {"/pages/reset-password/", "Reset password"},
    {"/pages/terms-conditions/", "Terms and conditions"},
    {"/pages/privacy-policy/", "Privacy policy"},
    {"/pages/shop/", "Purchase"},
    {"/auth-page/", "Sign-in with a provider"},
};

// The members of a request: the JSON body of a POST, the query items (all text) of a GET.
QJsonObject Members(const STRecordedRequest &request, bool post)
{
    if (post)
        return request.JsonBody();
    QJsonObject members;
    // Values are decoded before they are checked, so the signature is computed over plain text,
    // not percent escapes. When a name occurs twice, the last value wins, since insert() replaces.
    for (const auto &item : request.query.queryItems(QUrl::FullyDecoded))
        members.insert(item.first, item.second);
    return members;
}

} // namespace

CAccountService::CAccountService()
    : CAccountService(CTestCertificates::TrustedServerIdentity(), STServiceKeys::FromMemberKeys())
{ }

CAccountService::CAccountService(const STServerIdentity &identity, const STServiceKeys &keys,
                                 quint16 port)
    : m_keys(keys)
    , m_interfaces(m_store, keys.cipherKey)
    , m_service(identity, port)
{
    m_interfaces.SetBaseUrl(m_service.BaseUrl());
    m_store.SetServiceAddress(m_service.BaseUrl());
    m_service.SetHandler([this](const STRecordedRequest &request) { return Answer(request); });
}

CAccountService::STSitePages CAccountService::SitePages()
{
    return {"https://account.kxmember.test/account-center/",
            "https://account.kxmember.test/reset-password/",
            "https://www.kxmember.test/company/terms-conditions/",
            "https://www.kxmember.test/company/privacy-policy/",
            "https://shop.kxmember.test/"};
}

CAccountService::STSitePages CAccountService::OwnPages() const
{
    const auto address = [this](int page) { return BaseUrl() + kOwnPages[page].path; };
    return {address(0), address(1), address(2), address(3), address(4)};
}

QString CAccountService::PageTitle(const QUrl &url, int timeoutMs)
{
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    if (!reply->isFinished() || reply->error() != QNetworkReply::NoError
        || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200
        || !reply->header(QNetworkRequest::ContentTypeHeader).toString().startsWith("text/html"))
        return QString();
    static const QRegularExpression title("<title>([^<]*)</title>");
    return title.match(QString::fromUtf8(reply->readAll())).captured(1);
}

QJsonArray CAccountService::WithOwnShop(const QJsonArray &entries) const
{
    QByteArray text = QJsonDocument(entries).toJson(QJsonDocument::Compact);
    text.replace(SitePages().shop.toUtf8(), OwnPages().shop.toUtf8());
    return QJsonDocument::fromJson(text).array();
}

std::optional<STScriptedReply> CAccountService::OwnPage(const STRecordedRequest &request)
{
    if (request.method != "GET")
        return std::nullopt;
    for (const STOwnPage &page : kOwnPages) {
        if (!request.path.startsWith(page.path))
            continue;
        const QByteArray title(page.title);
        STScriptedReply reply = STScriptedReply::Raw(
            200,
            "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title
                + "</title></head>\n<body><h1>" + title
                + "</h1><p>A page of the local account service, standing in for the account "
                  "site's.</p></body></html>\n");
        reply.contentType = "text/html; charset=utf-8";
        return reply;
    }
    return std::nullopt;
}

QStringList CAccountService::UrlGroup(const STSitePages &pages) const
{
    return {"AccountCenter=" + pages.accountCentre, "Forgotpsw=" + pages.forgotPassword,
            "Term=" + pages.terms, "Policy=" + pages.privacy, "AccountInterface=" + BaseUrl()};
}

bool CAccountService::UseInBundle(const STSitePages &pages) const
{
    const QString urls = "[UrlFormal]\n" + UrlGroup(pages).join('\n') + '\n';
    if (!CHostBundle::WriteResource("conf/url_config.ini", urls.toUtf8()))
        return false;
    CUrlConfig::InitServerType(UrlFormal, QString());
    return CUrlConfig::GetUrl(AccountInterface) == BaseUrl();
}

std::unique_ptr<CAccountService> CAccountService::StartInBundle()
{
    // Comes before the service is made, because its default constructor reads the keys from the
    // bundle.
    CHostBundle::StartLibrary();
    if (!CTestCertificates::Trusted().IsValid()) {
        qWarning("test CA: %s", qPrintable(CTestCertificates::Trusted().ErrorText()));
        return nullptr;
    }
    auto service = std::make_unique<CAccountService>();
    // A service that is not listening is never written into the bundle, as the second test is then
    // skipped.
    if (!service->IsListening() || !service->UseInBundle()) {
        qWarning("the account service is not listening or not named in the bundle");
        return nullptr;
    }
    return service;
}

std::optional<STScriptedReply> CAccountService::Answer(const STRecordedRequest &request)
{
    if (request.path == CAccountSamples::PhotoPath())
        return STScriptedReply::Raw(200, CAccountSamples::HeadPhoto());
    const CAccountInterfaces::STInterface *row = CAccountInterfaces::Find(request.path);
    if (!row)
        return OwnPage(request);
    if (request.method != row->method)
        return STScriptedReply::Json(MethodError, "method error");
    const bool post = request.method == "POST";
    const QJsonObject members = Members(request, post);
    if (!HasEnvelope(members))
        return STScriptedReply::Json(EnvelopeError, "envelope error");

    using Sign = CAccountInterfaces::ENSignRule;
    const bool isSigned = row->sign == Sign::Signed
        || (row->sign == Sign::SignedWithToken && members.contains("token"));
    if (isSigned && !IsSignedRight(members, post))
        return STScriptedReply::Json(SignError, "sign error");

    using Token = CAccountInterfaces::ENTokenRule;
    const QString token = members.value("token").toString();
    const std::optional<STSampleAccount> account = m_store.AccountForToken(token);
    const bool tokenNeeded
        = row->token == Token::Required || (row->token == Token::Optional && !token.isEmpty());
    if (tokenNeeded && !account)
        return CAccountInterfaces::Refusal(TokenExpired);
    return m_interfaces.Reply(*row, members, row->token == Token::NotRead ? std::nullopt : account);
}

// The caller may list "information_sources" itself, but not the other envelope or signature keys,
// which are appended unchecked and would appear twice. For example, {"email"} unsigned gives
// email, information_sources, operating_system, operating_type, source_site.
QStringList CAccountService::BodyKeys(QStringList keys, bool isSigned)
{
    if (!keys.contains("information_sources"))
        keys << "information_sources";
    keys << "source_site"
         << "operating_system"
         << "operating_type";
    if (isSigned)
        keys << "timestamp"
             << "sign";
    keys.sort();
    return keys;
}

// The first two members need only be text, so an empty string passes; the operating ones must
// match exactly.
bool CAccountService::HasEnvelope(const QJsonObject &members) const
{
    return members.value("source_site").isString()
        && members.value("information_sources").isString()
        && members.value("operating_system") == "mac" && members.value("operating_type") == "app";
}

bool CAccountService::IsSignedRight(const QJsonObject &members, bool post) const
{
    const QJsonValue timestamp = members.value("timestamp");
    const QJsonValue sign = members.value("sign");
    if ((post ? !timestamp.isDouble() : !timestamp.isString()) || !sign.isString())
        return false;
    // Going through qint64 restores the digits that were signed: 1700000000 stays "1700000000",
    // where formatting the double directly would give "1.7e+09".
    const QString seconds
        = post ? QString::number(qint64(timestamp.toDouble())) : timestamp.toString();
    const QString token = members.value("token").toString();
    // A missing token adds nothing, so the hashed text then starts with the seconds.
    return sign.toString()
        == CPublicFunction::encryptSha1(token + seconds + QString::fromUtf8(m_keys.signSuffix));
}
