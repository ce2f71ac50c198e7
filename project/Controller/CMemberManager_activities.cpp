// The facade's activity and invite-code calls: each is checked at once, sent through the
// handler, and answered by a signal that carries the activity name or the invite code back.

#include "CMemberManager.h"

#include "CCacheMemberData.h"
#include "CMemberHandler.h"
#include "KXLog.h"

#include <QHash>

namespace {

// The service's codes that the host hears apart; every other one, the local codes of a
// time-out, cancel or unusable answer included, is a failure.
const QHash<int, ENActivityRelatedErrorType> &ActivityCodes()
{
    // Built on the first call and shared by later ones, so the reference handed out stays valid
    // until the process ends. A code the host should hear apart needs a row here, or it reaches
    // the host as ActivityFailed.
    static const QHash<int, ENActivityRelatedErrorType> codes = {
        {200, ActivityOk},      {481, ActivityCode481}, {483, ActivityCode483},
        {484, ActivityCode484}, {486, ActivityCode486}, {489, ActivityCode489},
        {490, ActivityCode490}, {492, ActivityCode492},
    };
    return codes;
}

// The calls about an invite code: an empty code is refused before the sign-in is looked at.
ENActivityRelatedErrorType SendForInvicode(const QString &strInvicode,
                                           void (CMemberHandler::*request)(const QString &))
{
    if (strInvicode.isEmpty())
        return ActivityEmptyInvicode;
    CMemberHandler *handler = CMemberHandler::GetInstance();
    if (!handler->IsTokenExist())
        return ActivityNotLoggedIn;
    (handler->*request)(strInvicode);
    // The request returns nothing, so this says only that the handler was asked; whether the
    // service accepted the code is known when the matching signal comes.
    return ActivityOk;
}

} // namespace

// The name is checked before the sign-in: an empty name with bSign set and no token gives
// ActivityEmptyName, not ActivityNotLoggedIn.
ENActivityRelatedErrorType CMemberManager::CreateInvicode(const QString &strActivity,
                                                          const QString &strUrl, const bool &bSign)
{
    if (strActivity.isEmpty())
        return ActivityEmptyName;
    CMemberHandler *handler = CMemberHandler::GetInstance();
    // Only a signed request needs the member's token, so with bSign false a visitor passes this
    // check too.
    if (bSign && !handler->IsTokenExist())
        return ActivityNotLoggedIn;
    handler->CreateInvicode(strActivity, strUrl, bSign);
    return ActivityOk;
}

// Asks for no token, unlike the calls made through SendForInvicode, so it also goes out while
// nobody is signed in.
ENActivityRelatedErrorType CMemberManager::GetActivityInfo(const QString &strActivity)
{
    if (strActivity.isEmpty())
        return ActivityEmptyName;
    CMemberHandler::GetInstance()->GetActivityInfo(strActivity);
    return ActivityOk;
}

ENActivityRelatedErrorType CMemberManager::GetActivityInfoForCurMember(const QString &strInvicode)
{
    return SendForInvicode(strInvicode, &CMemberHandler::GetActivityInfoForCurMember);
}

ENActivityRelatedErrorType CMemberManager::ReceiveAward(const QString &strInvicode)
{
    return SendForInvicode(strInvicode, &CMemberHandler::ReceiveReward);
}

ENActivityRelatedErrorType CMemberManager::ReportMission(const QString &strInvicode)
{
    return SendForInvicode(strInvicode, &CMemberHandler::ReportMission);
}

// Sends nothing and returns no result: the code is only put in the cache under its mission. An
// empty code is not refused here, unlike in the calls that go through SendForInvicode.
void CMemberManager::SetInvicodeForMission(const QString &strInvicode,
                                           const ENMissionType &eMission)
{
    KXLOG("set invicode:%s for mission:%d", strInvicode.toUtf8().constData(), int(eMission));
    CCacheMemberData::GetInstance()->SetInvicodeMap(strInvicode, eMission);
}

ENActivityRelatedErrorType
CMemberManager::DealActivityErrorCode(const CommonResponseData &stResponseData) const
{
    // The second argument is the fallback for a code without a row: 481 gives ActivityCode481,
    // while 500 gives ActivityFailed.
    return ActivityCodes().value(stResponseData.code, ActivityFailed);
}

void CMemberManager::SlotCreateInvicodeResult(const CommonResponseData &stResponseData,
                                              const QString &strInvicode,
                                              const QString &strUrlWithInvicode)
{
    // Emitted for failures as well, so a host has to look at the type before it uses the code or
    // the address. The request tag brings back the activity name.
    emit SignalCreateInvicodeResult(DealActivityErrorCode(stResponseData),
                                    stResponseData.requestTag, strInvicode, strUrlWithInvicode);
}

void CMemberManager::ForwardGetActivityResult(const CommonResponseData &stResponseData,
                                              const QByteArray &jsonData)
{
    // The JSON is handed on unparsed, whatever the type says.
    emit SignalGetActivityResult(DealActivityErrorCode(stResponseData), stResponseData.requestTag,
                                 jsonData);
}

void CMemberManager::ForwardGetActivityForCurMemberResult(const CommonResponseData &stResponseData,
                                                          const QByteArray &jsonData)
{
    // Here the tag is the invite code, not an activity name.
    emit SignalGetActivityForCurMemberResult(DealActivityErrorCode(stResponseData),
                                             stResponseData.requestTag, jsonData);
}

void CMemberManager::ForwardReceiveAwardResult(const CommonResponseData &stResponseData)
{
    // This answer has no data of its own, so the type and the invite code are all the host gets.
    emit SignalReceiveAwardResult(DealActivityErrorCode(stResponseData), stResponseData.requestTag);
}

void CMemberManager::ForwardReportMissionResult(const CommonResponseData &stResponseData)
{
    emit SignalReportMissionResult(DealActivityErrorCode(stResponseData),
                                   stResponseData.requestTag);
}
