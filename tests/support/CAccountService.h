#pragma once
// The local account service speaking the account service's protocol: it checks the envelope of
// every request and the signature of the signed interfaces, then answers from its in-memory
// store. Scripted replies of the wrapped CLocalAccountService still come first. Owned by the test.
//
// Refusals of its own, answered with HTTP 200 and {"code":<code>,"msg":<text>,"data":null}:
//   4001 "sign error": a signed interface without "timestamp" (a JSON integer in a POST body) or
//        "sign", or a "sign" other than the SHA-1 upper hex of token + timestamp + sign suffix;
//   4002 "envelope error": "source_site" or "information_sources" missing, "operating_system" not
//        "mac" or "operating_type" not "app";
//   4003 "method error": a GET interface posted to, or a POST interface read with GET.
// Then 401 for an unknown or expired token where the interface needs one. A path outside the
// protocol gets HTTP 404, except the site's pages the service serves itself (OwnPages()).

#include "AccountServiceRecords.h"
#include "CAccountInterfaces.h"
#include "CAccountStore.h"
#include "CLocalAccountService.h"

#include <QStringList>

#include <memory>

enum ENServiceRefusal
{
    SignError = 4001,
    EnvelopeError = 4002,
    MethodError = 4003
};

class CAccountService
{
public:
    // On a port the system picks, with a certificate from the CA the process trusts and the keys
    // the library reads (CMemberKeys: the test bundle's conf/keys.ini, after CHostBundle::Init()).
    CAccountService();
    CAccountService(const STServerIdentity &identity, const STServiceKeys &keys, quint16 port = 0);

    CAccountService(const CAccountService &) = delete;
    CAccountService &operator=(const CAccountService &) = delete;

    // The keys of a body the service accepts, sorted: the keys given, "information_sources",
    // the envelope's and, for a signed interface, the signature's.
    static QStringList BodyKeys(QStringList keys, bool isSigned);

    // The web pages of the test site that UseInBundle names beside the service.
    struct STSitePages
    {
        QString accountCentre;
        QString forgotPassword;
        QString terms;
        QString privacy;
        // Where the sample offers' and benefits' purchase addresses start.
        QString shop;
    };
    static STSitePages SitePages();
    // The same pages served by the service itself over https: every GET at or below one of
    // these addresses, and at a provider's sign-in page, is answered with a small HTML page of
    // its own, so that every link of a window pointed at the service opens a page.
    STSitePages OwnPages() const;
    // The title of the HTML page at the address, fetched as a browser would, over HTTPS verified
    // against the CA the process trusts; empty unless it came with HTTP 200. Waits on a nested
    // event loop for at most the given time.
    static QString PageTitle(const QUrl &url, int timeoutMs = 20000);
    // Sample entries (offers, benefits) whose purchase addresses lead to OwnPages().shop.
    QJsonArray WithOwnShop(const QJsonArray &entries) const;
    // The keys of a url_config.ini group naming the pages and the service, one "key=address"
    // each.
    QStringList UrlGroup(const STSitePages &pages) const;
    // Names the service and the pages in the bundle's conf/url_config.ini for the formal server
    // and loads the URL table; call it before the handler is made, which reads the service's
    // address once. The pages are read each time one is opened.
    bool UseInBundle(const STSitePages &pages = SitePages()) const;

    // The start of a test whose windows talk to the service: the library started in the bundle,
    // the test CA trusted, a service listening and named in the bundle. Null, with a warning,
    // when a step fails. Call it before the handler is made.
    static std::unique_ptr<CAccountService> StartInBundle();

    bool IsListening() const { return m_service.IsListening(); }
    QString BaseUrl() const { return m_service.BaseUrl(); }
    // Scripted replies and recorded requests.
    CLocalAccountService &Service() { return m_service; }
    CAccountStore &Store() { return m_store; }

private:
    // Runs on the service's thread for every request that no scripted reply covers.
    std::optional<STScriptedReply> Answer(const STRecordedRequest &request);
    static std::optional<STScriptedReply> OwnPage(const STRecordedRequest &request);
    bool HasEnvelope(const QJsonObject &members) const;
    bool IsSignedRight(const QJsonObject &members, bool post) const;

    const STServiceKeys m_keys;
    CAccountStore m_store;
    CAccountInterfaces m_interfaces;
    // Last, so its thread has stopped before the store and the interfaces go.
    CLocalAccountService m_service;
};
