#include "CUrlConfig.h"

#include "CPathConfig.h"
#include "KXLog.h"
#include "SecureAddress.h"

#include <QFile>
#include <QSettings>

#include <memory>

namespace {

// The hosts are settings of the build (KXMEMBER_*_HOST).
QMap<ENUrlIndex, QString> BuiltInUrls()
{
    return {
        {AccountCenter, QStringLiteral("https://" KXMEMBER_ACCOUNT_SITE_HOST "/account-center/")},
        {Forgotpsw, QStringLiteral("https://" KXMEMBER_ACCOUNT_SITE_HOST "/reset-password/")},
        {Term, QStringLiteral("https://" KXMEMBER_COMPANY_SITE_HOST "/company/terms-conditions/")},
        {Policy, QStringLiteral("https://" KXMEMBER_COMPANY_SITE_HOST "/company/privacy-policy/")},
        {AccountInterface, QStringLiteral("https://" KXMEMBER_ACCOUNT_SERVICE_HOST "/v2")},
    };
}

QMap<QString, QString> BuiltInLangCodes()
{
    return {
        {"English", "EN"},    {"Arabic", "AR"},  {"Chinese", "ZH"},    {"ChineseTW", "TW"},
        {"Dutch", "NL"},      {"French", "FR"},  {"German", "DE"},     {"Italian", "IT"},
        {"Japanese", "JP"},   {"Korean", "KO"},  {"Portuguese", "PT"}, {"Spanish", "ES"},
        {"Thai", "TH"},       {"Swedish", "SE"}, {"Malaysian", "MS"},  {"Russian", "RU"},
        {"Indonesian", "ID"}, {"Polish", "PL"},
    };
}

struct STUrlKey
{
    ENUrlIndex index;
    const char *key;
};

const STUrlKey kUrlKeys[] = {
    {AccountCenter, "AccountCenter"},
    {Forgotpsw, "Forgotpsw"},
    {Term, "Term"},
    {Policy, "Policy"},
    {AccountInterface, "AccountInterface"},
};

QString BaseGroup(ENServerType type)
{
    static const QMap<ENServerType, QString> groups
        = {{UrlTest, "UrlTest"}, {UrlPre, "UrlPre"}, {UrlFormal, "UrlFormal"}};
    // A number outside the map, such as 7, falls to the formal group.
    return groups.value(type, "UrlFormal");
}

// A region text such as "de_shop" names the regional group "<base>_de"; "com" is no region.
QString RegionalGroup(const QString &strBase, const QString &strDomainInfo)
{
    const QStringList parts = strDomainInfo.split('_');
    // With base "UrlFormal", "de_shop" splits into two parts and gives "UrlFormal_de"; "de" has
    // one part and "a_b_c" three, so both give an empty name and the caller keeps the base group.
    if (strDomainInfo.isEmpty() || parts.size() != 2 || parts.first() == "com")
        return {};
    return strBase + '_' + parts.first();
}

std::unique_ptr<QSettings> OpenUrlConfig()
{
    auto settings
        = std::make_unique<QSettings>(CPathConfig::GetIniConfigPath(), QSettings::IniFormat);
    // QSettings in Qt 5 otherwise reads INI text as Latin-1, which would garble non-ASCII values.
    settings->setIniCodec("UTF-8");
    return settings;
}

// The service base stays https, so that no configuration can send requests past the
// certificate check. An empty value leaves the entry empty, as for every other key.
bool IsAcceptedAddress(ENUrlIndex index, const QString &strAddress, const QString &strGroup)
{
    if (index != AccountInterface || strAddress.isEmpty()
        || secure_address::IsHttpsWithHost(strAddress))
        return true;
    KXLOG_TEXT(QString("[url config] %1/AccountInterface is not an https address, ignored: %2")
                   .arg(strGroup, strAddress));
    return false;
}

void LoadUrlGroup(QSettings &settings, const QString &strGroup)
{
    // In a missing group every key would read as empty, and the loop below would blank all five
    // built-in addresses.
    if (!settings.childGroups().contains(strGroup)) {
        KXLOG_TEXT(QString("[url config] no group %1, built-in addresses kept").arg(strGroup));
        return;
    }
    settings.beginGroup(strGroup);
    for (const STUrlKey &entry : kUrlKeys) {
        // A key absent from an existing group also reads as empty and replaces the built-in
        // address, so a group has to list all its keys.
        const QString address = settings.value(entry.key).toString();
        if (IsAcceptedAddress(entry.index, address, strGroup))
            g_mapUrl[entry.index] = address;
    }
    // Back to the root, where LoadLangCodes expects to find its own group.
    settings.endGroup();
}

void LoadLangCodes(QSettings &settings)
{
    // Codes are merged: a listed name is added or replaced, the others keep their built-in code.
    settings.beginGroup("Lang_Code");
    for (const QString &name : settings.childKeys())
        g_mapLangCode[name] = settings.value(name).toString();
    settings.endGroup();
}

} // namespace

QMap<ENUrlIndex, QString> g_mapUrl = BuiltInUrls();
QMap<QString, QString> g_mapLangCode = BuiltInLangCodes();

void initUrl(const QString &strGroup)
{
    if (!QFile::exists(CPathConfig::GetIniConfigPath()))
        return;
    const std::unique_ptr<QSettings> settings = OpenUrlConfig();
    LoadUrlGroup(*settings, strGroup);
    LoadLangCodes(*settings);
}

void CUrlConfig::InitServerType(ENServerType type, const QString &strDomainInfo)
{
    // Without the reset, addresses of an earlier group would stay in use when the new group is
    // missing from the file.
    g_mapUrl = BuiltInUrls();
    g_mapLangCode = BuiltInLangCodes();
    QString group = BaseGroup(type);
    const QString regional = RegionalGroup(group, strDomainInfo);
    if (!regional.isEmpty() && OpenUrlConfig()->childGroups().contains(regional))
        group = regional;
    KXLOG_TEXT(QString("[url config] server type %1, group %2").arg(int(type)).arg(group));
    initUrl(group);
}

QString CUrlConfig::GetUrl(ENUrlIndex index)
{
    return g_mapUrl.value(index);
}

QString CUrlConfig::GetLangCode(const QString &strLanguage)
{
    // The default serves only names absent from the table; a name listed with an empty code
    // returns the empty text.
    return g_mapLangCode.value(strLanguage, "EN");
}
