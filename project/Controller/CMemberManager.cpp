#include "CMemberManager.h"

#include "CBaseLoginAndReg.h"
#include "CCacheMemberData.h"
#include "CMemberHandler.h"
#include "CParseMemberInfo.h"
#include "CPathConfig.h"
#include "CPublicFunction.h"
#include "CUIMemberInfo.h"
#include "CUrlConfig.h"
#include "CUrlOpener.h"
#include "CWindowSizeManager.h"
#include "CreateLoginAndReg.h"
#include "KXLog.h"
#include "LanguageManager.h"
#include "MemberPurchasePage.h"
#include "MemberText.h"
#include "SecureAddress.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMap>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <memory>

CMemberManager *CMemberManager::m_pInstance = nullptr;

namespace {

// Process-wide on purpose: a facade made after the old one died finds them as it left them.
bool s_isFirstLanguageSet = false;
// The prompt and the plain dialog have separate flags, so each blocks a second one of its own kind
// but not the other. OpenMemberWindow and ShowLoginPrompt share the prompt's flag.
bool s_isLoginPromptShowing = false;
bool s_isLoginDialogShowing = false;
bool s_isMemberWindowShowing = false;

constexpr int kLanguageRetryMs = 1000;
constexpr int kVisitorStateSignalMs = 500;

CCacheMemberData *Cache()
{
    return CCacheMemberData::GetInstance();
}

CMemberHandler *Handler()
{
    return CMemberHandler::GetInstance();
}

} // namespace

CMemberManager *CMemberManager::GetInstance(QObject *parent)
{
    if (!m_pInstance)
        m_pInstance = new CMemberManager(parent);
    // A facade first made without a parent adopts the first one offered later; after that, further
    // parents are ignored. The parent then destroys the facade, and the destructor clears the
    // pointer so that the next call makes a new one.
    if (parent && !m_pInstance->parent())
        m_pInstance->setParent(parent);
    return m_pInstance;
}

CMemberManager *CMemberManager::Existing()
{
    return m_pInstance;
}

// m_pInstance is still null while this runs, so nothing called from here may go through
// GetInstance, or a second facade would be made. The order matters too: the work path is set
// before the data file paths are read from it.
CMemberManager::CMemberManager(QObject *parent)
    : QObject(parent)
{
    CWindowSizeManager::GetInstance()->Init();
    CPathConfig::InitWorkPath(QString());
    CParseMemberInfo::SetDataFilePath(CPathConfig::GetInfoPath(),
                                      CPathConfig::GetNonTokenInfoPath());
    const int serverType = CPublicFunction::GetServerType(CPathConfig::GetAppPath());
    CUrlConfig::InitServerType(static_cast<ENServerType>(serverType),
                               CPublicFunction::GetDomainInfo());
    CMemberHandler::GetInstance();
    InitLogA("KXMember.log", nullptr);
    InitConnect();
}

CMemberManager::~CMemberManager()
{
    CWindowSizeManager::GetInstance()->UnInit();
    // Lets a sign-in still waiting in its local loop return instead of waiting on after the facade
    // is gone.
    if (m_pSyncLoginLoop)
        m_pSyncLoginLoop->quit();
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void CMemberManager::InitConnect()
{
    CMemberHandler *handler = Handler();
    // Queued: the dialogs and the member window, connected directly, handle a result first.
    connect(handler, &CMemberHandler::SignalLoginResult, this, &CMemberManager::SlotLoginResult,
            Qt::QueuedConnection);
    connect(handler, &CMemberHandler::SignalCreateResult, this, &CMemberManager::SlotCreateResult,
            Qt::QueuedConnection);
    connect(handler, &CMemberHandler::SignalLogoutResult, this, &CMemberManager::SlotLogoutResult,
            Qt::QueuedConnection);
    // Not queued, unlike most of the others: on the handler's own thread these slots run inside
    // the emit, before the code that emitted the signal goes on.
    connect(handler, &CMemberHandler::SignalMemberInfoResult, this,
            &CMemberManager::SlotMemberInfoResult);
    connect(handler, &CMemberHandler::SignalSkuResult, this, &CMemberManager::SlotRefreshSkuResult);
    connect(handler, &CMemberHandler::SignalCancelSubscribe, this,
            &CMemberManager::SlotCancelSubscribe, Qt::QueuedConnection);
    connect(handler, &CMemberHandler::SignalGetCouponCountResult, this,
            &CMemberManager::SlotGetCouponCount, Qt::QueuedConnection);
    connect(handler, &CMemberHandler::SignalRecordGuestInfoResult, this,
            &CMemberManager::SlotRecordGuestInfoResult, Qt::QueuedConnection);
    connect(handler, &CMemberHandler::SignalCheckThirdPartyAuthResult, this,
            &CMemberManager::OnCheckThirdPartyAuthResult);
    connect(handler, &CMemberHandler::SignalCheckLoginResult, this,
            &CMemberManager::OnCheckLoginResult, Qt::QueuedConnection);

    // Queued delivery copies its arguments through the meta-type system, so an enum carried by a
    // signal has to be registered there.
    qRegisterMetaType<ENActivityRelatedErrorType>("ENActivityRelatedErrorType");
    connect(handler, &CMemberHandler::SignalCreateInvicodeResult, this,
            &CMemberManager::SlotCreateInvicodeResult, Qt::QueuedConnection);
    connect(handler, &CMemberHandler::SignalReceiveAwardResult, this,
            &CMemberManager::ForwardReceiveAwardResult, Qt::QueuedConnection);
    connect(handler, &CMemberHandler::SignalReportMissionResult, this,
            &CMemberManager::ForwardReportMissionResult, Qt::QueuedConnection);
    connect(handler, &CMemberHandler::SignalGetActivityInfoResult, this,
            &CMemberManager::ForwardGetActivityResult, Qt::QueuedConnection);
    connect(handler, &CMemberHandler::SignalGetActivityInfoForCurMemberResult, this,
            &CMemberManager::ForwardGetActivityForCurMemberResult, Qt::QueuedConnection);
}

void CMemberManager::InitData(const QString &strProductId, const QString &strBrand,
                              const QString &strProductName, bool bOverseas)
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    // Only the first call counts, even if a later one brings other values. The mark is kept on
    // this object, so a new facade accepts its data again; it is set before the work starts, which
    // also refuses a nested call.
    if (property("initialized").toBool())
        return;
    setProperty("initialized", true);
    // The cache comes first because the requests below take their values from it.
    Cache()->InitData(strProductId, strBrand, strProductName, bOverseas);
    Cache()->GetGuestUuid();
    Handler()->CheckThirdPartyAuth(QString());
    Handler()->RecordGuestInfo();
}

void CMemberManager::SetCurrentLanguage(const QString &strLanguage)
{
    if (Cache()->m_strProductID.isEmpty()) {
        KXLOG("initdata no finish");
        RetryLanguageLater(strLanguage);
        return;
    }
    // Drops an older waiting language. If "a" came too early at 0 ms and "b" arrives at 600 ms
    // with the product id set, the retry at 1000 ms would otherwise put "a" back.
    if (m_pLanguageRetryTimer)
        m_pLanguageRetryTimer->stop();
    Cache()->ReadConfigFile(strLanguage);
    const bool first = !s_isFirstLanguageSet;
    if (Cache()->m_nMemberState != 0)
        StartMember(first);
    else
        StartVisitor(first);
    s_isFirstLanguageSet = true;
}

void CMemberManager::RetryLanguageLater(const QString &strLanguage)
{
    // Calls made while waiting share one timer, which is not restarted: "a" at 0 ms and "b" at 700
    // ms lead to a single retry at about 1000 ms, with "b". If the product id is still missing
    // then, the retry arms the timer again.
    m_strPendingLanguage = strLanguage;
    if (!m_pLanguageRetryTimer) {
        m_pLanguageRetryTimer = new QTimer(this);
        m_pLanguageRetryTimer->setSingleShot(true);
        m_pLanguageRetryTimer->setInterval(kLanguageRetryMs);
        connect(m_pLanguageRetryTimer, &QTimer::timeout, this, [this] {
            const QString language = m_strPendingLanguage;
            SetCurrentLanguage(language);
        });
    }
    if (!m_pLanguageRetryTimer->isActive())
        m_pLanguageRetryTimer->start();
}

void CMemberManager::StartMember(bool bFirst)
{
    // On the first language a stored token is checked with the service before anything else is
    // asked; on later ones it is used at once to refresh the member's data. Without a token both
    // cases fall back to the silent sign-in with the stored account.
    const QString token = Cache()->m_stMemberInfo.token;
    if (bFirst && !token.isEmpty()) {
        KXLOG("init syetem login async for token");
        Handler()->CheckLogin(QString(), token);
    } else if (bFirst) {
        KXLOG("init syetem login async for pwd");
        Handler()->LogIn();
    } else if (!token.isEmpty()) {
        KXLOG("have token refresh memberinfo");
        Handler()->RefreshMemberInfo();
        Handler()->GetQuestionForCancelSub();
    } else {
        KXLOG("no token need login");
        Handler()->LogIn();
    }
}

void CMemberManager::StartVisitor(bool bFirst)
{
    // Emitted after the call has returned, so a host may still connect to the signal after setting
    // the language. The timer is bound to this object and does not fire once the facade is gone.
    if (bFirst)
        QTimer::singleShot(kVisitorStateSignalMs, this,
                           [this] { emit SignalMemberStateChanged(); });
    Handler()->RefreshLicenseInfo();
}

int CMemberManager::GetMemberState() const
{
    return Cache()->m_nMemberState;
}

bool CMemberManager::IsLogin() const
{
    // Goes by the token alone: a member state other than 0 with no token yet is not a sign-in.
    return !Cache()->m_stMemberInfo.token.isEmpty();
}

QString CMemberManager::GetEmail() const
{
    return Cache()->m_stMemberInfo.email;
}

QString CMemberManager::GetPCUUID() const
{
    return Cache()->m_strComputerID;
}

QString CMemberManager::GetMemberCurStateForGA() const
{
    if (Cache()->m_nMemberState != 1)
        return "non-logged_in";
    return Cache()->m_stMemberInfo.is_product_vip ? "purchased" : "logged_in";
}

void CMemberManager::EnableUI(bool bEnable)
{
    m_bEnableUI = bEnable;
}

void CMemberManager::DisableThirdPartyLoginType(const QVector<ENThirdLoginType> &types)
{
    Cache()->DisableThirdPartyLoginType(types);
}

void CMemberManager::SetCheckLoginTimeoutS(int seconds)
{
    Cache()->SetCheckLoginTimeoutS(seconds);
}

void CMemberManager::SetRequestLoginMS(int ms)
{
    Cache()->SetRequestLoginMS(ms);
}

void CMemberManager::SetPZBrand(const bool &bPZBrand)
{
    Cache()->m_bPZBrand = bPZBrand;
}

bool CMemberManager::GetPZBrand() const
{
    return Cache()->m_bPZBrand;
}

// Returns false only when the facade died while the dialog was open, and the caller must then not
// touch it again. True says nothing about a sign-in; it is also the answer when no dialog was
// opened. pFlag is written after the modal loop, so it must point to storage that outlives the
// facade.
bool CMemberManager::RunLoginDialog(bool *pFlag, const QString &strMessage, QWidget *parent,
                                    bool bShowLogin)
{
    if (!m_bEnableUI || *pFlag)
        return true;
    *pFlag = true;
    // The host's parent may die in the modal loop and take the facade with it.
    const QPointer<CMemberManager> self(this);
    CBaseLoginAndReg *dialog = CreateLoginAndReg(strMessage, parent, bShowLogin);
    dialog->HideCloseBtn();
    dialog->exec();
    *pFlag = false;
    return !self.isNull();
}

void CMemberManager::ShowLoginDialog(QWidget *parent, bool bShowLogin)
{
    RunLoginDialog(&s_isLoginDialogShowing, QString(), parent, bShowLogin);
}

void CMemberManager::OpenMemberWindow(const QString &strMessage, QWidget *parent)
{
    RunLoginDialog(&s_isLoginPromptShowing, strMessage, parent, true);
}

void CMemberManager::ShowMemberWindow(QWidget *parent)
{
    if (!m_bEnableUI || s_isMemberWindowShowing)
        return;
    s_isMemberWindowShowing = true;
    // The host's parent may die in the modal loop, taking the window and the facade with it.
    const QPointer<CMemberManager> self(this);
    QWidget *page = m_createLicenseWidgetCallBack ? m_createLicenseWidgetCallBack() : nullptr;
    QPointer<CUIMemberInfo> window = new CUIMemberInfo(parent, page);
    window->exec();
    // Read before the window is deleted. If the parent took the window along, the QPointer is
    // null: this gives false, and the delete does nothing.
    const bool signedOut = window && window->HasLoggedOut();
    delete window;
    s_isMemberWindowShowing = false;
    if (self)
        self->RefreshOffersAfterWindow(signedOut);
}

void CMemberManager::RefreshOffersAfterWindow(bool bSignedOut)
{
    if (Cache()->m_nMemberState == 0) {
        Handler()->RefreshLicenseInfo();
        return;
    }
    if (!bSignedOut)
        return;
    // The window's sign-out clears the member only when its result arrives; this queued
    // connection runs after the facade's own, once the member is cleared.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(
        Handler(), &CMemberHandler::SignalLogoutResult, this,
        [once] {
            // Cut on the first result, so later sign-outs do not refresh the offers again from
            // here. The connection sits behind a shared pointer because connect returns it only
            // after the lambda has been copied.
            QObject::disconnect(*once);
            if (Cache()->m_nMemberState == 0)
                Handler()->RefreshLicenseInfo();
        },
        Qt::QueuedConnection);
}

void CMemberManager::SetCreateLicenseWidgetCallBack(std::function<QWidget *()> factory)
{
    m_createLicenseWidgetCallBack = std::move(factory);
}

bool CMemberManager::ShowLoginPrompt(const QString &strText)
{
    const QString message = member_text::Tr(strText);
    // A parent that is no widget gives null, and the dialog is then made without one.
    return RunLoginDialog(&s_isLoginPromptShowing, message, qobject_cast<QWidget *>(parent()),
                          true);
}

void CMemberManager::OpenLicenseUrl(const QString &strUrl, const QString &strData)
{
    member_purchase::OpenPage(strUrl, strData);
}

bool member_purchase::OpenPage(const QString &strUrl, const QString &strData)
{
    if (!secure_address::Admit(strUrl, "purchase page"))
        return false;
    CCacheMemberData *cache = Cache();
    const QString langCode
        = CUrlConfig::GetLangCode(LanguageManager::GetInstance()->GetLanguageName());
    QMap<QString, QString> values {{"email", cache->m_stMemberInfo.email},
                                   {"token", cache->m_stMemberInfo.token}};
    if (!strData.isEmpty())
        values.insert("uc_data", CPublicFunction::encryptByOrvanta(strData));

    QString url
        = QString("%1&pid=%2&custom=%3&language=%4")
              .arg(strUrl, cache->m_strProductID, CPublicFunction::GetDomainInfo(), langCode);
    if (cache->m_nMemberState == 0)
        url += QString("&pc_ident=%1").arg(cache->GetRandomIDForQuickLogin());
    const QString invicode = cache->GetInvicodeByMissionType(MissionPurchase);
    if (!invicode.isEmpty())
        url += QString("&invicode=%1").arg(invicode);
    return CUrlOpener::Open(
        QUrl(CPublicFunction::OpenUrlByParam(url, "uc_signal", values, false), QUrl::TolerantMode));
}
