// The facade's handling of the handler's results: member state announcements, the follow-up of
// a sign-in, the prompts of the codes that end one, and the refreshes the host asks for.

#include "CMemberManager.h"

#include "CCacheMemberData.h"
#include "CMemberHandler.h"
#include "CPublicFunction.h"
#include "KXLog.h"
#include "MemberText.h"
#include "STUninstallData.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <iterator>

namespace {

const char *const kExpiredText = KX_TR_NOOP("Login has expired. Please login again.");
const char *const kPasswordChangedText
    = KX_TR_NOOP("Your password has been changed. Please login again.");
const char *const kNoAccountText = KX_TR_NOOP("This account doesn't exist.");
const char *const kBusyText
    = KX_TR_NOOP("Your account has been logged in on another PC. If you do not "
                 "request the login, please change your password.");

constexpr int kDelayedPromptMs = 1800;

// The sign-in results that prompt; the dialog shows its own refusals, so most prompt only for
// a silent sign-in.
struct STSignInRefusal
{
    int code;
    bool silentOnly;
    const char *prompt;
};
const STSignInRefusal kSignInRefusals[] = {
    {401, false, kExpiredText},
    {405, true, kPasswordChangedText},
    {409, true, kPasswordChangedText},
    {410, true, kNoAccountText},
};

// The member-information codes that end the sign-in.
struct STSignOutCode
{
    int code;
    const char *log;
    const char *prompt;
    // The prompt waits, so the sign-out it follows has settled.
    bool delayed;
};
const STSignOutCode kSignOutCodes[] = {
    {401, "token is out of date for refresh info.", kExpiredText, false},
    {402, "Logout For Busy", kBusyText, true},
    {405, "Logout For Psw changed", kPasswordChangedText, true},
};

template<typename Row, size_t N> const Row *FindCode(const Row (&rows)[N], int code)
{
    const Row *row = std::find_if(std::begin(rows), std::end(rows),
                                  [code](const Row &r) { return r.code == code; });
    return row == std::end(rows) ? nullptr : row;
}

CCacheMemberData *Cache()
{
    return CCacheMemberData::GetInstance();
}

CMemberHandler *Handler()
{
    return CMemberHandler::GetInstance();
}

// Compared by class name: the member window is not known to the controllers.
QList<QPointer<QWidget>> MemberWindows()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (QLatin1String(widget->metaObject()->className()) == QLatin1String("CUIMemberInfo"))
            windows << widget;
    }
    return windows;
}

} // namespace

void CMemberManager::AnnounceStateChange(bool bChanged, const char *strWhat)
{
    if (!bChanged)
        return;
    KXLOG("%s member state:%d", strWhat, Cache()->m_nMemberState);
    emit SignalMemberStateChanged();
}

void CMemberManager::PromptAndReport(const QString &strText, int nErr)
{
    if (ShowLoginPrompt(strText))
        emit SignalMemberError(nErr);
}

void CMemberManager::FollowUpSignIn()
{
    CMemberHandler *handler = Handler();
    handler->RecordDateTime();
    handler->RefreshMemberInfo();
    handler->GetCouponCount(1);
    handler->GetQuestionForCancelSub();
}

void CMemberManager::WriteUninstallRecord() const
{
    const CCacheMemberData *cache = Cache();
    STUninstallData data;
    data.member_request = Handler()->GetRecordTimeUrl();
    data.guest_request = Handler()->GetRecordTimeUrlEx();
    data.guest_uuid = cache->m_strGuestUuid;
    data.email = cache->m_stMemberInfo.email;
    data.pid = cache->m_strProductID;
    data.is_vip = cache->m_stMemberInfo.is_product_vip;
    CPublicFunction::RecordUninstallData(data);
}

void CMemberManager::SlotLoginResult(int nErrCode, QString strToken, bool bSilence)
{
    AnnounceStateChange(Cache()->SlotLoginResult(nErrCode, strToken, bSilence), "login");
    if (m_pSyncLoginLoop)
        m_pSyncLoginLoop->quit();
    if (nErrCode == 200) {
        FollowUpSignIn();
        if (!bSilence)
            emit SignalLoginSuccess();
        return;
    }
    const STSignInRefusal *refusal = FindCode(kSignInRefusals, nErrCode);
    if (!refusal || (refusal->silentOnly && !bSilence))
        return;
    if (nErrCode == 401)
        KXLOG("token is out of date.");
    PromptAndReport(refusal->prompt, nErrCode);
}

void CMemberManager::SlotCreateResult(int nErrCode, QString strToken)
{
    AnnounceStateChange(Cache()->SlotLoginResult(nErrCode, strToken, false), "create");
    if (nErrCode != 200)
        return;
    FollowUpSignIn();
    emit SignalCreateSuccess();
}

void CMemberManager::SlotLogoutResult(int nErrCode)
{
    Cache()->SlotLogoutResult(nErrCode);
    KXLOG("logout member state:%d", Cache()->m_nMemberState);
    emit SignalMemberStateChanged();
}

void CMemberManager::SlotMemberInfoResult(int nErrCode)
{
    AnnounceStateChange(Cache()->SlotMemberInfoResult(nErrCode), "get memberinfo");
    emit SignalRefreshFinished(nErrCode == 200);
    DealErrorCode(nErrCode, false);
}

void CMemberManager::SlotRefreshSkuResult(int nErrCode)
{
    CCacheMemberData *cache = Cache();
    const int before = cache->m_nMemberState;
    const int lastReported = cache->m_nLastMemberState;
    const bool visitor = before == 0 && cache->m_stMemberInfo.token.isEmpty();
    cache->SlotMemberInfoResult(nErrCode);
    // 2 and 3 mean a sign-in waiting to be confirmed, and a visitor has none: left there, the
    // next refresh would sign in with empty credentials.
    if (visitor)
        cache->m_nMemberState = 0;
    // What the offers result changed is announced, as the cache consumed the change.
    const bool changed = cache->m_nMemberState != before;
    cache->m_nLastMemberState = changed ? cache->m_nMemberState : lastReported;
    AnnounceStateChange(changed, "get sku");
    emit SignalRefreshSkuFinished(nErrCode == 200);
    DealErrorCode(nErrCode, true);
}

void CMemberManager::SlotCancelSubscribe(const CommonResponseData &struResponseData,
                                         const QString &, const QString &)
{
    const bool success = struResponseData.code == 200;
    emit SignalCancelSubscribe(success);
    if (success)
        RefreshMemberInfoAsync();
}

void CMemberManager::SlotGetCouponCount(int nErrCode, int nCount)
{
    // The member window shows its own coupon notice.
    if (nErrCode != 200 || !MemberWindows().isEmpty())
        return;
    emit SignalGetCouponCount(nCount, Handler()->GetUrl(PageCoupons));
}

void CMemberManager::SlotRecordGuestInfoResult(int nErrCode, const QString &strGuestId)
{
    CPublicFunction::SetParamForAppProperty("record_guest_info", "finish");
    WriteUninstallRecord();
    if (nErrCode != 200) {
        KXLOG("record guest info failed.");
        return;
    }
    KXLOG("record guest info success: %s.", strGuestId.toUtf8().constData());
    Cache()->UpdateGuestInfo(STGuestInfo {strGuestId, Cache()->m_strGuestUuid});
}

void CMemberManager::OnCheckThirdPartyAuthResult(const CommonResponseData &stResponseData,
                                                 const QStringList &names)
{
    if (stResponseData.code == 200)
        Cache()->SetOnlineSupportedTPLType(names);
}

void CMemberManager::OnCheckLoginResult(const CommonResponseData &stResponseData)
{
    // The start-up check of a stored token counts as a silent sign-in with it.
    SlotLoginResult(stResponseData.code, Cache()->m_stMemberInfo.token, true);
}

void CMemberManager::DealErrorCode(const int &nErrCode, const bool &bSkip)
{
    if (nErrCode == 200) {
        if (!bSkip)
            WriteUninstallRecord();
        return;
    }
    const STSignOutCode *signOut = FindCode(kSignOutCodes, nErrCode);
    if (!signOut)
        return;
    KXLOG("%s", signOut->log);
    Handler()->LogOut(false);
    if (!signOut->delayed) {
        for (const QPointer<QWidget> &window : MemberWindows()) {
            if (window)
                window->close();
        }
        PromptAndReport(signOut->prompt, nErrCode);
        return;
    }
    // Whether the prompt may open is decided when the timer fires.
    const QString text = signOut->prompt;
    QTimer::singleShot(kDelayedPromptMs, this, [this, text] { ShowLoginPrompt(text); });
    emit SignalMemberError(nErrCode);
}

void CMemberManager::RefreshMemberInfoAsync()
{
    if (Cache()->m_nMemberState == 0)
        return;
    if (!Cache()->m_stMemberInfo.token.isEmpty()) {
        KXLOG("Refresh MemberInfo&BaseInfo async");
        Handler()->RefreshMemberInfo();
        return;
    }
    KXLOG("init syetem login async");
    Handler()->LogIn();
}

bool CMemberManager::RefreshMemberInfoSync()
{
    if (Cache()->m_nMemberState == 0)
        return false;
    if (!Cache()->m_stMemberInfo.token.isEmpty()) {
        KXLOG("Refresh MemberInfo sync");
        return Handler()->RefreshPermissionInfoSync();
    }
    KXLOG("init syetem login sync");
    if (!Handler()->LogIn())
        return false;
    // Ends on the state signal, once this facade has handled the sign-in result (a result that
    // leaves the state sends none), or when the facade dies meanwhile.
    QEventLoop loop;
    const QPointer<CMemberManager> self(this);
    m_pSyncLoginLoop = &loop;
    connect(this, &CMemberManager::SignalMemberStateChanged, &loop, &QEventLoop::quit);
    loop.exec();
    if (self)
        m_pSyncLoginLoop = nullptr;
    return Cache()->m_nMemberState == 1;
}

void CMemberManager::TimeRefreshMemberInfo(int nInterval)
{
    if (!m_pRefreshTimer) {
        m_pRefreshTimer = new QTimer(this);
        connect(m_pRefreshTimer, &QTimer::timeout, this, &CMemberManager::OnRefreshTick);
    }
    if (nInterval < 1)
        m_pRefreshTimer->stop();
    else if (!m_pRefreshTimer->isActive())
        m_pRefreshTimer->start(nInterval);
}

void CMemberManager::OnRefreshTick()
{
    if (Cache()->m_nMemberState == 1)
        RefreshMemberInfoAsync();
}
