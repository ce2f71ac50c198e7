// The addresses of the account site's pages, with the product, region and language they are
// opened for and, for the member's own pages, the member's sign-in as the "signal" parameter.

#include "CMemberHandler.h"

#include "CCacheMemberData.h"
#include "CPublicFunction.h"
#include "CUrlConfig.h"
#include "LanguageManager.h"
#include "SecureAddress.h"

#include <QHash>
#include <QMap>

namespace {

enum ENPageBase
{
    // The member's account page address, or the configured account centre.
    BaseAccount,
    // The same, ending in "/".
    BaseAccountFolder,
    // An entry of the URL table, used as it stands.
    BaseUrlTable,
};

// What the "signal" parameter of a page holds.
enum ENSignalContent
{
    SignalNone = 0,
    SignalToken = 1,
    SignalEmailAndToken = 2,
    SignalSignUp = 3,
};

struct STPageRule
{
    ENPageBase base;
    ENUrlIndex entry; // for BaseUrlTable
    // %1 base, %2 product id, %3 region, %4 language code; null: the base as it is.
    const char *query;
    ENSignalContent signal;
};

const QHash<int, STPageRule> &PageRules()
{
    static const QHash<int, STPageRule> rules = {
        {PageAccountCenter,
         {BaseAccount, AccountCenter, "%1?origin=1&pid=%2&custom=%3&language=%4",
          SignalEmailAndToken}},
        {PagePasswordReset,
         {BaseUrlTable, Forgotpsw, "%1?origin=1&language=%4&pid=%2&custom=%3", SignalNone}},
        {PageTerms, {BaseUrlTable, Term, nullptr, SignalNone}},
        {PagePrivacyPolicy, {BaseUrlTable, Policy, nullptr, SignalNone}},
        {PageSignUp,
         {BaseAccount, AccountCenter, "%1?origin=1&pid=%2&custom=%3&language=%4", SignalSignUp}},
        {PageCoupons,
         {BaseAccountFolder, AccountCenter, "%1mycoupon?origin=1&pid=%2&custom=%3&language=%4",
          SignalToken}},
        {PageUserGuide,
         {BaseAccountFolder, AccountCenter, "%1userguide?language=%4&pid=%2&custom=%3",
          SignalNone}},
        {PageAccountInformation,
         {BaseAccountFolder, AccountCenter, "%1information?origin=1&pid=%2&custom=%3&language=%4",
          SignalEmailAndToken}},
    };
    return rules;
}

// The member's account page from the service, only when it is an https address: the pages
// carry the member's token, so they go nowhere the configuration does not vouch for otherwise.
QString AccountBase(const QString &memberUrl)
{
    return secure_address::IsHttpsWithHost(memberUrl) ? memberUrl
                                                      : CUrlConfig::GetUrl(AccountCenter);
}

QString PageBase(const STPageRule &rule, const QString &memberUrl)
{
    if (rule.base == BaseUrlTable)
        return CUrlConfig::GetUrl(rule.entry);
    QString base = AccountBase(memberUrl);
    if (rule.base == BaseAccountFolder && !base.endsWith('/'))
        base += '/';
    return base;
}

QMap<QString, QString> SignalValues(ENSignalContent content, const CCacheMemberData &cache)
{
    QMap<QString, QString> values {{"token", cache.m_stMemberInfo.token}};
    if (content != SignalToken)
        values.insert("email", cache.m_stMemberInfo.email);
    if (content == SignalSignUp) {
        values.insert("type", "register");
        values.insert("product", cache.m_strProductName);
    }
    return values;
}

} // namespace

QString CMemberHandler::GetUrl(ENUrlType type, const QString &extra) const
{
    const auto rule = PageRules().constFind(type);
    if (rule == PageRules().constEnd())
        return QString();
    const CCacheMemberData &cache = *CCacheMemberData::GetInstance();
    const QString base = PageBase(*rule, cache.m_stMemberInfo.url);
    if (!rule->query)
        return base;

    // One pass over the markers, so a marker-like text inside a value is left as it is.
    QString address
        = QString(rule->query)
              .arg(base, cache.m_strProductID, CPublicFunction::GetDomainInfo(),
                   CUrlConfig::GetLangCode(LanguageManager::GetInstance()->GetLanguageName()));
    if (type == PageAccountCenter && !extra.isEmpty())
        address += '&' + extra;
    if (rule->signal == SignalNone)
        return address;
    return CPublicFunction::OpenUrlByParam(address, "signal", SignalValues(rule->signal, cache),
                                           false);
}
