/*
 * Keeps the member's session in memory: account, state number, guest, head photo, sign-in
 * providers and invitation codes. InitData loads the stored account and sets the starting state;
 * the Slot methods then apply the codes of service answers and return true when the state differs
 * from the one last reported, so the caller knows whether to announce it. Every sign-out goes
 * through SignOut, which clears memory and stored data together. The public IP is written from a
 * pool thread and has a mutex, while photo results are queued back to this object's thread.
 */
#include "CCacheMemberData.h"

#include "CFileScrambler.h"
#include "CHttpPostRequest.h"
#include "CParseMemberInfo.h"
#include "CPublicFunction.h"
#include "KXLog.h"
#include "LanguageManager.h"

#include <QBuffer>
#include <QDateTime>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QThreadPool>

#include <algorithm>
#include <optional>

bool CCacheMemberData::s_isOverseas = true;

namespace {

// Without an AM/PM mark, hh counts from 00 to 23.
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

constexpr int kHeadPhotoTimeoutMs = 20000;
// In pixels; a photo with a longer side is halved until both sides fit.
constexpr int kHeadPhotoMaxSide = 1000;
// The header's size is checked before anything decodes: a few compressed bytes can claim an
// image that would take gigabytes. Far above any head photo; 200 MB once decoded.
constexpr qint64 kHeadPhotoMaxPixels = 50'000'000;

// Codes after which the member is no longer signed in.
const QVector<int> kLoginSignOutCodes = {401, 409, 410};
// Not the same list as for sign-in: 400, 402, 405 and 422 end the session only here, 409 and 410
// only there.
const QVector<int> kMemberInfoSignOutCodes = {400, 401, 402, 405, 422};

struct STProviderName
{
    const char *name;
    ENThirdLoginType type;
};

// A provider without a row here is dropped from the supported list.
const STProviderName kProviderNames[] = {
    {"google", ThirdLoginGoogle},
    {"apple", ThirdLoginApple},
    {"facebook", ThirdLoginFacebook},
    {"wechatofficial", ThirdLoginWeChat},
};

// Letter case is ignored, so "Google" finds "google"; an unknown name gives nullopt.
std::optional<ENThirdLoginType> ProviderType(const QString &name)
{
    const auto found = std::find_if(std::begin(kProviderNames), std::end(kProviderNames),
                                    [&name](const STProviderName &provider) {
                                        return name.compare(provider.name, Qt::CaseInsensitive)
                                               == 0;
                                    });
    if (found == std::end(kProviderNames))
        return std::nullopt;
    return found->type;
}

// A null image for bytes that are no image, or one whose header claims absurd dimensions.
QImage DecodeHeadPhoto(const QByteArray &bytes)
{
    // The data must be set before open, since an open QBuffer refuses new data.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // An unreadable header gives an invalid size, which counts as empty. The product is taken in
    // 64 bits because 50000 by 50000 would overflow an int and could slip under the limit.
    const QSize size = reader.size();
    if (size.isEmpty() || qint64(size.width()) * size.height() > kHeadPhotoMaxPixels)
        return QImage();
    // A failed read gives a null image of width 0, which skips the loop. A photo of 2400 by 1200
    // becomes 1200 by 600, then 600 by 300.
    QImage image = reader.read();
    // Halves rounded up keep a thin image at least one pixel wide.
    while (image.width() > kHeadPhotoMaxSide || image.height() > kHeadPhotoMaxSide)
        image = image.scaled(qRound(image.width() / 2.0), qRound(image.height() / 2.0),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

// The instance is built on the first call and lives until the process exits; callers must not
// delete it.
CCacheMemberData *CCacheMemberData::GetInstance()
{
    static CCacheMemberData instance;
    return &instance;
}

void CCacheMemberData::InitData(const QString &strProductId, const QString &strBrand,
                                const QString &strProductName, bool bOverseas)
{
    // Every "p" goes, in either case and at any place: "p7" becomes "7". The copy is needed
    // because remove changes the string it is called on.
    m_strProductID = QString(strProductId).remove(QChar('p'), Qt::CaseInsensitive);
    m_strBrand = strBrand;
    m_strProductName = strProductName;
    s_isOverseas = bOverseas;
    m_strComputerID = CPublicFunction::GetComputerUUID();

    m_strInstallDate = CPublicFunction::GetAppInstallDate(m_strBrand, m_strProductName, QString());
    KXLOG_TEXT(QString("installdate:%1").arg(m_strInstallDate));
    CPublicFunction::SetParamForAppProperty("install_time", m_strInstallDate);

    CParseMemberInfo::ReadMemberData(m_stMemberInfo);
    // A stored token alone gives 2, not 1: the service has not confirmed it in this run, and a 200
    // answer later moves the state to 1.
    m_nMemberState = m_stMemberInfo.token.isEmpty() ? 0 : 2;
    // No state equals -1, so the first CheckLastMemberState always reports a change.
    m_nLastMemberState = -1;

    m_strLastRunTime = QDateTime::currentDateTime().toString(kDateTimeFormat);
    KXLOG_TEXT(QString("last run time:%1").arg(m_strLastRunTime));
    CPublicFunction::SetParamForAppProperty("lastrun_time", m_strLastRunTime);

    // The global pool, because the application's exit waits for it: at most the lookup's own
    // time-out.
    QThreadPool::globalInstance()->start([this] {
        // Runs on a pool thread, so InitData returns without waiting; until the lookup ends,
        // GetPublicIP gives the earlier value.
        SetPublicIP(CPublicFunction::GetLocalIP());
        CPublicFunction::GetFirstRunDatetime();
    });
}

void CCacheMemberData::ReadConfigFile(const QString &strLanguage)
{
    LanguageManager::GetInstance()->UpdateLanguage(strLanguage);
}

// Not a plain getter: each call looks the id up again by brand, so InitData must have set the
// brand, and also updates the "guest_uuid" property.
QString CCacheMemberData::GetGuestUuid()
{
    m_strGuestUuid = CPublicFunction::GetGuestUuidByBrand(m_strBrand);
    CPublicFunction::SetParamForAppProperty("guest_uuid", m_strGuestUuid);
    return m_strGuestUuid;
}

// Memory is updated even when there is no guest folder; then only the file is skipped. The file
// gets the guest id alone, not the uuid.
void CCacheMemberData::UpdateGuestInfo(const STGuestInfo &info)
{
    m_strGuestID = info.guest_id;
    m_strGuestUuid = info.guest_uuid;
    const QString folder = CPublicFunction::GetGuestFolder(m_strBrand);
    if (folder.isEmpty())
        return;
    const QJsonDocument document(QJsonObject {{"GuestID", m_strGuestID}});
    CFileScrambler::WriteFile(folder + "/GuestDetail.json",
                              document.toJson(QJsonDocument::Indented));
}

QString CCacheMemberData::GetPublicIP() const
{
    // The returned copy is made before the lock is released, so the pool thread cannot change the
    // string halfway through.
    QMutexLocker locker(&m_mutexPublicIP);
    return m_strPublicIP;
}

void CCacheMemberData::SetPublicIP(const QString &strIP)
{
    QMutexLocker locker(&m_mutexPublicIP);
    m_strPublicIP = strIP;
}

// Asking also marks the state as reported: after a move from 2 to 1 the first call returns true
// and the next one false.
bool CCacheMemberData::CheckLastMemberState()
{
    if (m_nMemberState == m_nLastMemberState)
        return false;
    m_nLastMemberState = m_nMemberState;
    return true;
}

// Leaves the member state alone; SignOut sets that as well.
void CCacheMemberData::ClearMemberData()
{
    m_stMemberInfo.Clear(false);
    m_imgHeadPhoto = QImage();
    CParseMemberInfo::RemoveMemberData();
}

// Announces nothing itself: the callers follow it with CheckLastMemberState. The properties are
// overwritten with -1 and an empty token so that the former member's values do not stay behind.
void CCacheMemberData::SignOut()
{
    ClearMemberData();
    m_nMemberState = 0;
    CPublicFunction::SetParamForAppProperty("member_id", -1);
    CPublicFunction::SetParamForAppProperty("member_token", QString());
}

// A code outside the sign-out list and other than 200, such as 500, leaves the account and the
// state as they were, so a failed attempt does not end a running session.
bool CCacheMemberData::SlotLoginResult(int nErrCode, const QString &strToken, bool)
{
    if (kLoginSignOutCodes.contains(nErrCode)) {
        SignOut();
    } else if (nErrCode == 200) {
        m_stMemberInfo.token = strToken;
        // The service client has just written the account into the member data file.
        CParseMemberInfo::ReadMemberData(m_stMemberInfo);
        m_nMemberState = 1;
        CPublicFunction::SetParamForAppProperty("member_id", m_stMemberInfo.member_id);
        CPublicFunction::SetParamForAppProperty("member_token", m_stMemberInfo.token);
    }
    return CheckLastMemberState();
}

bool CCacheMemberData::SlotMemberInfoResult(int nErrCode)
{
    if (kMemberInfoSignOutCodes.contains(nErrCode)) {
        SignOut();
    } else if (nErrCode == 200) {
        CParseMemberInfo::ReadMemberData(m_stMemberInfo);
        // A 200 answer counts as signed in only if the data read back holds a token.
        m_nMemberState = m_stMemberInfo.token.isEmpty() ? 0 : 1;
    } else {
        // Other failures keep the account: 3 when the network check passes, 2 when it does not.
        m_nMemberState = CPublicFunction::CheckNetworkIsValid() ? 3 : 2;
    }
    return CheckLastMemberState();
}

// The code is ignored, so the member is signed out here even if the service's answer was an error.
bool CCacheMemberData::SlotLogoutResult(int)
{
    SignOut();
    return CheckLastMemberState();
}

// Made on the first call and then repeated, so all steps of one quick sign-in share the id. A
// guest id that changes later has no effect until ClearRandomIDForQuickLogin.
QString CCacheMemberData::GetRandomIDForQuickLogin()
{
    if (m_strQuickLoginID.isEmpty())
        m_strQuickLoginID
            = QString("%1_%2").arg(m_strGuestID, CPublicFunction::GetRandomString(6));
    return m_strQuickLoginID;
}

void CCacheMemberData::ClearRandomIDForQuickLogin()
{
    m_strQuickLoginID.clear();
}

// Replaces the earlier list and keeps the given order; "Google", "other", "apple" leaves Google
// and Apple.
void CCacheMemberData::SetOnlineSupportedTPLType(const QStringList &names)
{
    m_vecSupportedTPLType.clear();
    for (const QString &name : names) {
        if (const std::optional<ENThirdLoginType> type = ProviderType(name))
            m_vecSupportedTPLType.append(*type);
    }
}

void CCacheMemberData::GetOnlineSupportedTPLType(QVector<ENThirdLoginType> &types) const
{
    types = m_vecSupportedTPLType;
}

// Replaces the earlier choice, so an empty list disables none. The supported list is not filtered
// by it; callers have to combine the two.
void CCacheMemberData::DisableThirdPartyLoginType(const QVector<ENThirdLoginType> &types)
{
    m_vecDisabledTPLType = types;
}

void CCacheMemberData::GetDisabledThirdPartyLoginType(QVector<ENThirdLoginType> &types) const
{
    types = m_vecDisabledTPLType;
}

void CCacheMemberData::RequestDownloadHeadPhoto(const QString &strUrl)
{
    if (strUrl.isEmpty()) {
        // Clears the photo at once, without emitting signalUpdateHeadPhoto.
        m_imgHeadPhoto = QImage();
        return;
    }
    // The outcome signals come from the transport's worker thread.
    auto *request = new CHttpPostRequest(this);
    // Each outcome must release the request, or it would stay until this object is destroyed.
    // After a time-out or cancel the held photo remains and no update is signalled.
    const auto release = [request] { request->deleteLater(); };
    connect(request, &CHttpPostRequest::SignalRequestTimeout, this, release, Qt::QueuedConnection);
    connect(request, &CHttpPostRequest::SignalRequestCancel, this, release, Qt::QueuedConnection);
    connect(
            request, &CHttpPostRequest::SignalRequestResult, this,
            [this, request](const QByteArray &data) {
                // The same photo again keeps the image held, so its round copy is reused.
                const QImage photo = DecodeHeadPhoto(data);
                if (photo != m_imgHeadPhoto)
                    m_imgHeadPhoto = photo;
                // Emitted even if the photo is unchanged or the bytes were no image; in the latter
                // case the held photo is now null.
                emit signalUpdateHeadPhoto();
                request->deleteLater();
            },
            Qt::QueuedConnection);
    // Started after the connections, so that no outcome is missed.
    request->NetImgGetAsync(strUrl, kHeadPhotoTimeoutMs);
}

// A newer code for the same mission type replaces the older one.
void CCacheMemberData::SetInvicodeMap(const QString &strCode, const ENMissionType &type)
{
    m_mapInvicode.insert(type, strCode);
}

QString CCacheMemberData::GetInvicodeByMissionType(const ENMissionType &type)
{
    if (!m_mapInvicode.contains(type))
        return QString();
    // take removes the code, so it is handed out once; a second call for the same type returns an
    // empty string.
    const QString code = m_mapInvicode.take(type);
    KXLOG("get invicode:%s for mission:%d", code.toUtf8().constData(), static_cast<int>(type));
    return code;
}

// Moves the reason with id 1 to the end and keeps the others in order: ids 3, 1, 2 become 3, 2, 1.
void CCacheMemberData::SetQuestionInfo(const QVector<STReasonInfo> &reasons)
{
    m_vecReasons.clear();
    std::optional<STReasonInfo> other;
    for (const STReasonInfo &reason : reasons) {
        if (reason.id == 1)
            other = reason;
        else
            m_vecReasons.append(reason);
    }
    if (other)
        m_vecReasons.append(*other);
}
