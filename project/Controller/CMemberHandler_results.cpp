// The handler's answer side: the dispatchers of the client road and the request-object road,
// and the callbacks that turn answers into signals.

#include "CMemberHandler.h"

#include "CCacheMemberData.h"
#include "CConnectServer.h"
#include "CParseMemberInfo.h"

#include <QHash>

namespace {

using ResultMap = std::unordered_map<std::string, std::string>;

// A member of an answer map as text; the empty text when it is missing.
QString MapText(const ResultMap &map, const char *key)
{
    const auto found = map.find(key);
    return found == map.end() ? QString() : QString::fromStdString(found->second);
}

// A member sent as decimal text, as a number; missing when the answer lacks it.
int MapNumber(const ResultMap &map, const char *key, int missing)
{
    const auto found = map.find(key);
    // The default covers only an absent key. Text that is no decimal number, the empty text
    // included, goes through toInt and gives 0: with missing = 2, no key gives 2, "1" gives 1 and
    // "" gives 0.
    return found == map.end() ? missing : QString::fromStdString(found->second).toInt();
}

// On the client road the request tag travels inside the answer map, so an answer without
// "requestId" has an empty tag. The message is left empty as well, and receivers have only the
// code to judge by.
CommonResponseData ClientResult(int code, const ResultMap &map)
{
    return {MapText(map, "requestId"), code, QString()};
}

CommonResponseData RequestResult(const std::string &requestId, const ConnectResponseInfo &info)
{
    return {QString::fromStdString(requestId), info.code, QString::fromStdString(info.msg)};
}

// The account of a sign-up or stored-sign-in answer, as the member data file keeps it.
STMemberInfo AnsweredAccount(const ResultMap &map, const QString &password, const QString &token)
{
    // Starts from a default record, so a field not set here is not taken over from the cache. A
    // caller that wants to keep such a field must fill it in before writing, as OnCheckLoginResult
    // does with the mobile number.
    STMemberInfo account;
    account.psw = password;
    account.email = MapText(map, "email");
    account.url = MapText(map, "account_url");
    account.member_id = MapNumber(map, "member_id", 0);
    account.token = token;
    return account;
}

using ClientResultHandler
    = void (*)(CMemberHandler &handler, const CommonResponseData &result, const ResultMap &map);

// The client road's results by interface; an interface not listed signals nothing.
const QHash<int, ClientResultHandler> &ClientResultHandlers()
{
    // Built once, on the first lookup. The lambdas capture nothing, which lets them be stored as
    // plain function pointers; that is why the handler comes in as an argument.
    static const QHash<int, ClientResultHandler> handlers = {
        {CConnectServer::Permissions,
         [](CMemberHandler &handler, const CommonResponseData &result, const ResultMap &) {
             // The benefits list answers through the member-info signal, since it is a later step
             // of the profile refresh; the profile's own answer goes to SlotBaseInfoResult
             // instead.
             emit handler.SignalMemberInfoResult(result.code);
         }},
        {CConnectServer::SkuList,
         [](CMemberHandler &handler, const CommonResponseData &result, const ResultMap &) {
             emit handler.SignalSkuResult(result.code);
         }},
        {CConnectServer::MemberInfo,
         [](CMemberHandler &handler, const CommonResponseData &result, const ResultMap &) {
             handler.SlotBaseInfoResult(result.code);
         }},
        {CConnectServer::CouponCount,
         [](CMemberHandler &handler, const CommonResponseData &result, const ResultMap &map) {
             // An answer without "count" also gives 0, so the count says something only together
             // with the code.
             emit handler.SignalGetCouponCountResult(result.code, MapNumber(map, "count", 0));
         }},
        {CConnectServer::ReportData,
         [](CMemberHandler &handler, const CommonResponseData &result, const ResultMap &map) {
             emit handler.SignalRecordGuestInfoResult(result.code, MapText(map, "tourists_code"));
         }},
        {CConnectServer::CheckTouristsLogin,
         [](CMemberHandler &handler, const CommonResponseData &result, const ResultMap &map) {
             // needBind is 2 when the answer has no "is_bind", which keeps that case apart from a
             // sent 0 or 1.
             emit handler.SignalCheckAccountResult(result, MapText(map, "software_login_code"),
                                                   MapText(map, "token"), MapText(map, "email"),
                                                   MapNumber(map, "is_bind", 2));
         }},
        {CConnectServer::AuthLogin,
         [](CMemberHandler &handler, const CommonResponseData &result, const ResultMap &map) {
             emit handler.SignalGetThirdPartyAuthLoginInfoResult(result, MapText(map, "url"));
         }},
        {CConnectServer::CheckAuth,
         [](CMemberHandler &handler, const CommonResponseData &result, const ResultMap &map) {
             // Present but empty is one empty name: only a missing member is no list.
             const bool hasProviders = map.count("provider") != 0;
             // split keeps empty parts: "a;b" gives two names, "a;" gives "a" and an empty one.
             emit handler.SignalCheckThirdPartyAuthResult(
                 result, hasProviders ? MapText(map, "provider").split(';') : QStringList());
         }},
        {CConnectServer::GenInviteCode,
         [](CMemberHandler &handler, const CommonResponseData &result, const ResultMap &map) {
             emit handler.SignalCreateInvicodeResult(result, MapText(map, "invite_code"),
                                                     MapText(map, "url"));
         }},
        // The two activity-information interfaces answer on the road with data; a time-out,
        // cancel or unsent request comes here, and still owes the caller its result.
        {CConnectServer::ActivityInfo,
         [](CMemberHandler &handler, const CommonResponseData &result, const ResultMap &) {
             emit handler.SignalGetActivityInfoResult(result, QByteArray());
         }},
        {CConnectServer::ActivityInfoForMember,
         [](CMemberHandler &handler, const CommonResponseData &result, const ResultMap &) {
             emit handler.SignalGetActivityInfoForCurMemberResult(result, QByteArray());
         }},
        {CConnectServer::RewardReceipt,
         [](CMemberHandler &handler, const CommonResponseData &result, const ResultMap &) {
             emit handler.SignalReceiveAwardResult(result);
         }},
        {CConnectServer::ActivityReportData,
         [](CMemberHandler &handler, const CommonResponseData &result, const ResultMap &) {
             emit handler.SignalReportMissionResult(result);
         }},
        // These two carry no request tag, whatever the caller asked.
        {CConnectServer::SendSmsCode,
         [](CMemberHandler &handler, const CommonResponseData &result, const ResultMap &) {
             emit handler.SignalSendSMSCodeResult({QString(), result.code, QString()});
         }},
        {CConnectServer::PasswordReset,
         [](CMemberHandler &handler, const CommonResponseData &result, const ResultMap &) {
             emit handler.SignalResetPasswordResult({QString(), result.code, QString()});
         }},
    };
    return handlers;
}

} // namespace

void CMemberHandler::DispatchInterfaceResult(int interfaceIndex, int errorCode,
                                             const ResultMap &mapInfo)
{
    // A registered callback takes the answer over completely: the table below is not consulted,
    // and no signal goes out unless the callback emits one.
    const auto callback = m_mapInterfaceCallback.find(interfaceIndex);
    if (callback != m_mapInterfaceCallback.end()) {
        callback->second(errorCode, mapInfo);
        return;
    }
    if (const ClientResultHandler handler = ClientResultHandlers().value(interfaceIndex))
        handler(*this, ClientResult(errorCode, mapInfo), mapInfo);
}

void CMemberHandler::DispatchInterfaceResultWithData(int interfaceIndex, int errorCode,
                                                     const ResultMap &mapInfo,
                                                     const QByteArray &jsonData)
{
    const auto callback = m_mapInterfaceCallback.find(interfaceIndex);
    if (callback != m_mapInterfaceCallback.end()) {
        // The callback type has no place for the raw body, so a callback registered for such an
        // interface gets the code and the map but not jsonData.
        callback->second(errorCode, mapInfo);
        return;
    }
    const CommonResponseData result = ClientResult(errorCode, mapInfo);
    // The code is passed on as it came, so a receiver must check it before reading jsonData.
    if (interfaceIndex == CConnectServer::ActivityInfo)
        emit SignalGetActivityInfoResult(result, jsonData);
    else if (interfaceIndex == CConnectServer::ActivityInfoForMember)
        emit SignalGetActivityInfoForCurMemberResult(result, jsonData);
}

void CMemberHandler::DispatchRequestResult(const QString &requestId, int interfaceIndex,
                                           const ConnectResponseInfo &struResponse, QObject *object)
{
    // There is no signal to fall back on here. The callback is also what releases the object, so
    // an interface sent on this road needs its callback registered with AddRequestCallback
    // beforehand.
    const auto callback = m_mapRequestCallback.find(interfaceIndex);
    if (callback != m_mapRequestCallback.end())
        callback->second(requestId.toStdString(), struResponse, object);
}

void CMemberHandler::OnCreateAccountResult(int nErrCode, const ResultMap &mapInfo)
{
    // The account is written before the signal goes out, so receivers run when it is already
    // stored. On a failure nothing is written here.
    if (nErrCode == 200) {
        CParseMemberInfo::WirteAccountInfo(
            AnsweredAccount(mapInfo, MapText(mapInfo, "password"), MapText(mapInfo, "token")));
    }
    // The token argument stays empty even on success; the token itself went into the account
    // record above.
    emit SignalCreateResult(nErrCode, QString());
}

void CMemberHandler::OnSendCodeResult(const std::string &requestId, const ConnectResponseInfo &info,
                                      QObject *object)
{
    emit SignalSendCodeResult(RequestResult(requestId, info));
    // Deletion waits until control is back in the event loop, because the object may still be in
    // use further up the call stack. The other request callbacks follow the same order: signal
    // first, release last.
    object->deleteLater();
}

void CMemberHandler::OnCancelSubscribeResult(const std::string &requestId,
                                             const ConnectResponseInfo &info, QObject *object)
{
    emit SignalCancelSubscribe(RequestResult(requestId, info), MapText(info.data, "name"),
                               MapText(info.data, "coupon_text"),
                               MapText(info.data, "link_params"));
    object->deleteLater();
}

void CMemberHandler::OnCheckLoginResult(const std::string &requestId,
                                        const ConnectResponseInfo &info, QObject *object)
{
    if (info.code == 200) {
        // The answer supplies the e-mail, account page and member id, while password, token and
        // mobile number are carried over from the cached record. Without that, the record written
        // would hold blanks in their place.
        const STMemberInfo &stored = *GetMemberInfo();
        STMemberInfo account = AnsweredAccount(info.data, stored.psw, stored.token);
        account.mobile = stored.mobile;
        CParseMemberInfo::WirteAccountInfo(account);
    }
    emit SignalCheckLoginResult(RequestResult(requestId, info));
    object->deleteLater();
}

void CMemberHandler::OnCheckScanStateResult(const std::string &requestId,
                                            const ConnectResponseInfo &info, QObject *object)
{
    CommonResponseData result = RequestResult(requestId, info);
    // A tag in the answer wins over the object's own: with "a" from the object and "b" in the
    // answer, receivers see "b". Presence decides, not content, so an empty tag in the answer
    // replaces it too.
    if (info.data.count("requestId"))
        result.requestTag = MapText(info.data, "requestId");
    // For both flags, 2 stands for one the answer did not send.
    emit SignalCheckScanStateResult(result, MapNumber(info.data, "is_timeout", 2),
                                    MapNumber(info.data, "is_scan_code", 2));
    object->deleteLater();
}

void CMemberHandler::OnBindAccountResult(const std::string &requestId,
                                         const ConnectResponseInfo &info, QObject *object)
{
    // The -1 marks an answer without "has_register_password"; leaving the argument out would
    // report the signal's default of 1 instead.
    emit SignalBindAccountResult(RequestResult(requestId, info), MapText(info.data, "token"),
                                 MapNumber(info.data, "has_register_password", -1));
    object->deleteLater();
}

void CMemberHandler::OnQuestionResult(const std::string &, const ConnectResponseInfo &,
                                      QObject *object)
{
    // Only a time-out or a cancel comes here: the answer itself goes to the parse callback.
    object->deleteLater();
}
