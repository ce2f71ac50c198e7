#include "CDemoHost.h"

#include "../common/ExampleSupport.h"

#include "CCacheMemberData.h"
#include "CMemberHandler.h"
#include "CParseMemberInfo.h"
#include "CPathConfig.h"
#include "CPublicFunction.h"
#include "CUrlConfig.h"
#include "KXLog.h"
#include "LanguageManager.h"

#include <QCoreApplication>
#include <QHash>
#include <QTimer>

#include <cstdio>
#include <iterator>

namespace {

// The codes of the account service and the library, as a host developer reads them.
QString CodeInWords(int code)
{
    static const QHash<int, QString> words = {
        {200, "success"},
        {199, "no usable answer: the service is unreachable or its answer unreadable"},
        {401, "sign-in expired"},
        {402, "signed in on another computer"},
        {405, "password changed"},
        {409, "wrong password"},
        {410, "no account with this e-mail address"},
        {412, "not a valid e-mail address"},
        {500, "timed out"},
        {501, "cancelled"},
    };
    return words.value(code, "refused by the account service");
}

QString YesNo(bool value)
{
    return value ? "yes" : "no";
}

const STMemberInfo &Member()
{
    return *CMemberHandler::GetInstance()->GetMemberInfo();
}

QStringList BenefitLines()
{
    QStringList lines;
    for (const STPermissionInfo &benefit : Member().permission) {
        QString line
            = QString("%1: %2 %3")
                  .arg(benefit.name, benefit.avalible_state == 1 ? "valid until" : "expired on",
                       benefit.expires);
        if (benefit.subscribe_state == 1)
            line += ", renews automatically";
        lines << line;
        for (const STPermissionItem &item : benefit.permission_item)
            lines << QString("  %1: %2 %3 left")
                         .arg(item.item_name, item.avalibleAndTotal_text, item.unit);
    }
    return lines;
}

QStringList OfferLines()
{
    QStringList lines;
    for (const STLicenseInfo &offer : Member().license) {
        QStringList prices;
        for (const STLicenseItem &item : offer.item)
            prices << QString("%1 %2").arg(item.item_name, item.real_price);
        lines << QString("%1: %2").arg(offer.license_name, prices.join(", "));
    }
    return lines;
}

} // namespace

const CDemoHost::STStep CDemoHost::s_steps[] = {
    {"Sign in with e-mail and password", &CDemoHost::SignIn},
    {"Profile", &CDemoHost::RefreshProfile},
    {"Benefits", &CDemoHost::RefreshBenefits},
    {"Offers", &CDemoHost::RefreshOffers},
    {"Coupon count", &CDemoHost::CountCoupons},
    {"Sign out", &CDemoHost::SignOut},
};
const int CDemoHost::s_stepCount = int(std::size(s_steps));

CDemoHost::CDemoHost(const QString &strEmail, const QString &strPassword, QObject *parent)
    : QObject(parent)
    , m_strEmail(strEmail)
    , m_strPassword(strPassword)
{
    CMemberHandler *handler = CMemberHandler::GetInstance();
    CCacheMemberData *cache = CCacheMemberData::GetInstance();
    // The member cache takes each result first, as the member facade has it do.
    connect(handler, &CMemberHandler::SignalLoginResult, cache, &CCacheMemberData::SlotLoginResult);
    connect(handler, &CMemberHandler::SignalMemberInfoResult, cache,
            &CCacheMemberData::SlotMemberInfoResult);
    connect(handler, &CMemberHandler::SignalSkuResult, cache,
            &CCacheMemberData::SlotMemberInfoResult);
    connect(handler, &CMemberHandler::SignalLogoutResult, cache,
            &CCacheMemberData::SlotLogoutResult);

    connect(handler, &CMemberHandler::SignalLoginResult, this, &CDemoHost::OnLoginResult);
    connect(handler, &CMemberHandler::SignalMemberInfoResult, this, &CDemoHost::OnMemberInfoResult);
    connect(handler, &CMemberHandler::SignalSkuResult, this, &CDemoHost::OnSkuResult);
    connect(handler, &CMemberHandler::SignalGetCouponCountResult, this,
            &CDemoHost::OnCouponCountResult);
    connect(handler, &CMemberHandler::SignalLogoutResult, this, &CDemoHost::OnLogoutResult);
}

void CDemoHost::StartLibrary()
{
    CPathConfig::InitWorkPath(QString());
    InitLogA("KXMember.log", nullptr);
    CParseMemberInfo::SetDataFilePath(CPathConfig::GetInfoPath(),
                                      CPathConfig::GetNonTokenInfoPath());
    CUrlConfig::InitServerType(
        ENServerType(CPublicFunction::GetServerType(CPathConfig::GetAppPath())),
        CPublicFunction::GetDomainInfo());
    // Product id, brand, product name and the overseas service.
    CCacheMemberData::GetInstance()->InitData("p7", "kxdemo", "KXMemberDemo", true);
    CCacheMemberData::GetInstance()->ReadConfigFile("English");
}

void CDemoHost::Start()
{
    KXExample::PrintLine(QString("KXMember demo host, account service at %1")
                             .arg(CUrlConfig::GetUrl(AccountInterface)));
    QTimer::singleShot(0, this, [this] { StartStep(0); });
}

void CDemoHost::StartStep(int index)
{
    m_nStep = index;
    if (m_nStep == s_stepCount) {
        KXExample::PrintLine("Every step succeeded.");
        QCoreApplication::exit(0);
        return;
    }
    KXExample::PrintLine(
        QString("[%1/%2] %3").arg(m_nStep + 1).arg(s_stepCount).arg(s_steps[m_nStep].title));
    const STStep &step = s_steps[m_nStep];
    (this->*step.start)();
}

void CDemoHost::FinishStep(int nErrCode, const QStringList &details)
{
    KXExample::PrintLine(QString("      result %1: %2").arg(nErrCode).arg(CodeInWords(nErrCode)));
    if (nErrCode != 200) {
        QCoreApplication::exit(1);
        return;
    }
    for (const QString &line : details)
        KXExample::PrintLine("      " + line);
    // Later, so every receiver of this result has run before the next request starts.
    QTimer::singleShot(0, this, [this] { StartStep(m_nStep + 1); });
}

void CDemoHost::SignIn()
{
    if (!CMemberHandler::GetInstance()->LogIn(m_strEmail, m_strPassword, QString(), QString())) {
        KXExample::PrintLine("      refused: another sign-in is running");
        QCoreApplication::exit(1);
    }
}

void CDemoHost::OnLoginResult(int nErrCode, const QString &, bool, int hasRegisterPassword)
{
    FinishStep(nErrCode,
               {QString("signed in as %1, member id %2, password set: %3")
                    .arg(Member().email)
                    .arg(Member().member_id)
                    .arg(YesNo(hasRegisterPassword == 1)),
                "the token is kept in the credential store, never printed",
                KXExample::MemberStateInWords(CCacheMemberData::GetInstance()->m_nMemberState)});
}

void CDemoHost::RefreshProfile()
{
    CMemberHandler::GetInstance()->RefreshMemberInfo();
}

void CDemoHost::OnMemberInfoResult(int nErrCode)
{
    // The synchronous benefits refresh reports here too; its own step reads its return value.
    if (s_steps[m_nStep].start != &CDemoHost::RefreshProfile)
        return;
    FinishStep(nErrCode,
               {QString("name: %1, e-mail: %2").arg(Member().member_name, Member().email),
                QString("VIP member: %1, VIP of this product: %2")
                    .arg(YesNo(Member().is_member_vip), YesNo(Member().is_product_vip))});
}

void CDemoHost::RefreshBenefits()
{
    // Blocks in a local event loop until the benefits list is answered.
    const bool isRefreshed = CMemberHandler::GetInstance()->RefreshPermissionInfoSync();
    FinishStep(isRefreshed ? 200 : 199, BenefitLines());
}

void CDemoHost::RefreshOffers()
{
    CMemberHandler::GetInstance()->RefreshLicenseInfo();
}

void CDemoHost::OnSkuResult(int nErrCode)
{
    FinishStep(nErrCode, OfferLines());
}

void CDemoHost::CountCoupons()
{
    CMemberHandler::GetInstance()->GetCouponCount(1);
}

void CDemoHost::OnCouponCountResult(int nErrCode, int nCount)
{
    FinishStep(nErrCode, {QString("%1 coupons received").arg(nCount)});
}

void CDemoHost::SignOut()
{
    CMemberHandler::GetInstance()->LogOut(true);
}

void CDemoHost::OnLogoutResult(int nErrCode)
{
    FinishStep(nErrCode,
               {KXExample::MemberStateInWords(CCacheMemberData::GetInstance()->m_nMemberState)});
}
