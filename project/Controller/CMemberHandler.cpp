/*
 * Builds the JSON bodies for account, licence and invitation calls and hands them to one server
 * object, which sends them; a few calls instead go out as request objects of their own. Bodies
 * start from values read out of the shared member cache at call time, and the caller's arguments
 * are then added or laid over them. Results come back as signals connected once at construction,
 * either forwarded as they are or passed to the dispatch methods. Handlers for results are kept in
 * two maps keyed by interface index, so a handler has to be entered before its request starts.
 */
#include "CMemberHandler.h"

#include "CBindAccountRequest.h"
#include "CCacheMemberData.h"
#include "CCancelSubscribeRequest.h"
#include "CCheckLoginRequest.h"
#include "CCheckScanStateRequest.h"
#include "CConnectServer.h"
#include "CConnectSupport.h"
#include "CGetQuestionRequest.h"
#include "CPublicFunction.h"
#include "CSendEmailRequest.h"
#include "CUrlConfig.h"
#include "KXLog.h"
#include "LanguageManager.h"

#include <QHash>

namespace {

using CacheValue = QString (*)(CCacheMemberData &cache);

// Where each body member that the member cache supplies comes from, the same for every request.
const QHash<QString, CacheValue> &CacheValues()
{
    // The table is built once, but it holds functions, not values, so a token or address that
    // changes in the cache is picked up by the next body. Two names may share a source: "pid" and
    // "information_sources" both send the product ID, "last_run" and "run_time" both the last run
    // time. A key handed to CacheBody() must have an entry here.
    static const QHash<QString, CacheValue> values = {
        {"information_sources", [](CCacheMemberData &cache) { return cache.m_strProductID; }},
        {"pid", [](CCacheMemberData &cache) { return cache.m_strProductID; }},
        {"equipment_code", [](CCacheMemberData &cache) { return cache.m_strComputerID; }},
        {"ip", [](CCacheMemberData &cache) { return cache.GetPublicIP(); }},
        {"lang",
         [](CCacheMemberData &) { return LanguageManager::GetInstance()->GetLanguageName(); }},
        {"from_language",
         [](CCacheMemberData &) { return LanguageManager::GetInstance()->GetLanguageName(); }},
        {"software_code", [](CCacheMemberData &cache) { return cache.m_strGuestUuid; }},
        {"token", [](CCacheMemberData &cache) { return cache.m_stMemberInfo.token; }},
        {"email", [](CCacheMemberData &cache) { return cache.m_stMemberInfo.email; }},
        {"password", [](CCacheMemberData &cache) { return cache.m_stMemberInfo.psw; }},
        {"first_install", [](CCacheMemberData &cache) { return cache.m_strInstallDate; }},
        {"install_time", [](CCacheMemberData &cache) { return cache.m_strInstallDate; }},
        {"last_run", [](CCacheMemberData &cache) { return cache.m_strLastRunTime; }},
        {"run_time", [](CCacheMemberData &cache) { return cache.m_strLastRunTime; }},
        {"first_run", [](CCacheMemberData &) { return CPublicFunction::GetFirstRunDatetime(); }},
    };
    return values;
}

// What every sign-in and sign-up tells about the computer and the guest.
const QStringList kSignInKeys
    = {"information_sources", "equipment_code", "ip", "lang", "software_code"};
// Identifies a signed-in member on this computer; used through MemberBody() by the base info,
// permission and licence calls.
const QStringList kMemberKeys = {"token", "information_sources", "equipment_code", "lang"};
// The invitation calls made on behalf of a member; the unsigned ones send the product alone.
const QStringList kSignedInviteKeys = {"information_sources", "token"};

// Inserts the value unless it is empty, as the service takes a missing member for "not given".
void InsertIfNotEmpty(QJsonObject &body, const QString &key, const QString &value)
{
    // An empty value also leaves a member that is already in the body untouched, which
    // LogInByToken() relies on.
    if (!value.isEmpty())
        body.insert(key, value);
}

// False when the brand switch wants the salt and its setting is missing.
bool CanEncodePasswords()
{
    // Salts an empty string only to learn whether salting works; the result is dropped.
    QString salted;
    return CConnectSupport::SaltPassword(QString(), salted);
}

} // namespace

// The one instance is created on the first call and lives until the program ends. The argument is
// ignored: the object gets no parent, since a parent would try to delete a static object.
CMemberHandler *CMemberHandler::GetInstance(QObject *)
{
    static CMemberHandler instance;
    return &instance;
}

CMemberHandler::CMemberHandler(QObject *parent)
    : QObject(parent)
{
    // Needed before this type can travel through a queued connection, where Qt copies the
    // arguments by their registered name.
    qRegisterMetaType<CommonResponseData>("CommonResponseData");
    // The sign-up handler is entered before InitConnect() connects the result signals, so it is in
    // place for the first result.
    m_mapInterfaceCallback.emplace(CConnectServer::Register,
                                   [this](int nErrCode, const ResultMap &mapInfo) {
                                       OnCreateAccountResult(nErrCode, mapInfo);
                                   });
    InitConnect();
}

CMemberHandler::~CMemberHandler()
{
    // Both maps are emptied before the stop goes out, so a result that the stop itself brings
    // about finds no handler to call in an object being torn down.
    m_mapInterfaceCallback.clear();
    m_mapRequestCallback.clear();
    emit SignalStopRequest();
}

void CMemberHandler::InitConnect()
{
    CConnectSupport *support = CConnectSupport::Instance();
    // Signal to signal: one SignalStopRequest here reaches the shared support object, and through
    // the connection further down the server object too.
    connect(this, &CMemberHandler::SignalStopRequest, support, &CConnectSupport::signalStopRequest);
    connect(support, &CConnectSupport::signalRequestResult, this,
            &CMemberHandler::DispatchRequestResult);

    // Set here and used without a null check by nearly all methods below, so this must stay part
    // of construction.
    m_pConnectServer = new CConnectServer(this);
    m_pConnectServer->SetUrlInfo(CUrlConfig::GetUrl(AccountInterface),
                                 CPublicFunction::GetDomainInfo());
    connect(m_pConnectServer, &CConnectServer::SignalLoginResult, this,
            &CMemberHandler::SignalLoginResult);
    connect(m_pConnectServer, &CConnectServer::SignalLogoutResult, this,
            &CMemberHandler::SignalLogoutResult);
    connect(this, &CMemberHandler::SignalStopRequest, m_pConnectServer,
            &CConnectServer::SignalStopRequest);
    // The narrower stop: it reaches only the login-or-register stop of the server object, while
    // SignalStopRequest is also passed to the support object.
    connect(this, &CMemberHandler::SignalStopLoginOrRegister, m_pConnectServer,
            &CConnectServer::SignalStopLoginOrRegisterRequest);
    connect(m_pConnectServer, &CConnectServer::signalRequestResult, this,
            &CMemberHandler::DispatchInterfaceResult);
    connect(m_pConnectServer, &CConnectServer::signalRequestResultWithData, this,
            &CMemberHandler::DispatchInterfaceResultWithData);
}

// Points into the shared cache, not at a copy: the caller must not delete it, and whatever is
// written through it shows up in later request bodies.
STMemberInfo *CMemberHandler::GetMemberInfo() const
{
    return &CCacheMemberData::GetInstance()->m_stMemberInfo;
}

STGuestInfo *CMemberHandler::GetGuestInfo()
{
    const CCacheMemberData *cache = CCacheMemberData::GetInstance();
    // Refilled on each call, and the same address is returned each time, so a pointer kept from an
    // earlier call sees the new values after the next one but does not follow the cache in
    // between.
    m_stGuestInfo = {cache->m_strGuestID, cache->m_strGuestUuid};
    return &m_stGuestInfo;
}

QString CMemberHandler::GetProName() const
{
    return CCacheMemberData::GetInstance()->m_strProductName;
}

QString CMemberHandler::GetBrandName() const
{
    return CCacheMemberData::GetInstance()->m_strBrand;
}

// Tells only that a token is stored, not that the service still accepts it.
bool CMemberHandler::IsTokenExist() const
{
    return !GetMemberInfo()->token.isEmpty();
}

QString CMemberHandler::GetItemBuyUrl(const QString &strUrl) const
{
    // The address must already carry a query, as the additions start with "&": "page?id=3" with
    // token "abc" becomes "page?id=3&token=abc&origin=1". Both places are filled in one arg()
    // call; with two chained calls, a "%2F" inside the address would be taken for the second place
    // and receive the token.
    return QString("%1&token=%2&origin=1").arg(strUrl, GetMemberInfo()->token);
}

QString CMemberHandler::GetRecordTimeUrl() const
{
    return m_pConnectServer->GetRecordInterface();
}

QString CMemberHandler::GetRecordTimeUrlEx() const
{
    return m_pConnectServer->GetRecordInterfaceEx();
}

// Looks up each key in the table and calls the function found. An unknown key yields a null
// function pointer, and calling that crashes. An empty cached value is still entered, as an empty
// string, unlike with InsertIfNotEmpty().
QJsonObject CMemberHandler::CacheBody(const QStringList &keys)
{
    CCacheMemberData &cache = *CCacheMemberData::GetInstance();
    QJsonObject body;
    for (const QString &key : keys)
        body.insert(key, CacheValues().value(key)(cache));
    return body;
}

// A code given by the caller wins; only an empty one is replaced by the code the cache holds for
// the login-or-register mission.
QString CMemberHandler::InvicodeOrMission(const QString &strInvicode)
{
    return strInvicode.isEmpty()
        ? CCacheMemberData::GetInstance()->GetInvicodeByMissionType(MissionLoginOrRegister)
        : strInvicode;
}

QJsonObject CMemberHandler::MemberBody()
{
    return CacheBody(kMemberKeys);
}

bool CMemberHandler::LogIn()
{
    // Signs in again from the cache: the password goes out just as it is stored, without passing
    // through ConvertPassword(). The true flag marks sign-ins from stored data; those with typed
    // data pass false.
    QJsonObject body = CacheBody(kSignInKeys + QStringList {"email", "password"});
    return m_pConnectServer->LogIn(body, true);
}

bool CMemberHandler::LogInByToken(const QString &strToken)
{
    QJsonObject body = CacheBody(kSignInKeys + QStringList {"token", "password"});
    // The body already holds the cached token; a given one replaces it, an empty one leaves it.
    // With "A" cached, passing "B" sends "B" and passing "" sends "A".
    InsertIfNotEmpty(body, "token", strToken);
    return m_pConnectServer->LogIn(body, true);
}

bool CMemberHandler::LogIn(const QString &strEmail, const QString &strPassword,
                           const QString &strCode, const QString &strInvicode)
{
    return LogInByAccount("email", strEmail, strPassword, strCode, strInvicode);
}

bool CMemberHandler::LogInByMobile(const QString &strMobile, const QString &strPassword,
                                   const QString &strCode, const QString &strInvicode)
{
    return LogInByAccount("mobile", strMobile, strPassword, strCode, strInvicode);
}

// Shared by the email and mobile sign-ins, which differ only in the name of the member that
// carries the account. Password and code are each optional: an empty one is left out of the body,
// so a sign-in by code alone sends no "password" member.
bool CMemberHandler::LogInByAccount(const QString &strAccountKey, const QString &strAccount,
                                    const QString &strPassword, const QString &strCode,
                                    const QString &strInvicode)
{
    QJsonObject body = CacheBody(kSignInKeys);
    body.insert(strAccountKey, strAccount);
    // An encoding that failed for a missing salt leaves the password out, never sends it plain.
    if (!strPassword.isEmpty())
        InsertIfNotEmpty(body, "password", CConnectSupport::ConvertPassword(strPassword));
    InsertIfNotEmpty(body, "code", strCode);
    // Entered even when it is empty, unlike the code above.
    body.insert("invicode", InvicodeOrMission(strInvicode));
    return m_pConnectServer->LogIn(body, false);
}

void CMemberHandler::CreateAccount(const QString &strEmail, const QString &strPassword,
                                   const QString &strFirstName, const QString &strLastName,
                                   const QString &strInvicode)
{
    // The sign-up is hashed for both services.
    QString salted;
    // Without the salt nothing is sent. The failure is reported under the Register index, so it
    // takes the route of a server result, and the caller needs no second error path.
    if (!CConnectSupport::SaltPassword(strPassword, salted)) {
        ReportNotSent(CConnectServer::Register);
        return;
    }
    QJsonObject body = CacheBody(kSignInKeys + QStringList {"from_language"});
    body.insert("email", strEmail);
    // The hash is taken here directly instead of through ConvertPassword(), which the sign-in
    // uses.
    body.insert("password", CPublicFunction::encryptMd5(salted));
    body.insert("first_name", strFirstName);
    body.insert("last_name", strLastName);
    body.insert("invicode", InvicodeOrMission(strInvicode));
    m_pConnectServer->CreateAccount(body);
}

void CMemberHandler::LogOut(bool bNotify)
{
    // The body is filled before the server object is called, so it carries the email and token as
    // they stand at this moment.
    QJsonObject body = CacheBody({"email", "token", "information_sources", "lang"});
    m_pConnectServer->LogOut(body, bNotify);
}

void CMemberHandler::RefreshMemberInfo()
{
    QJsonObject body = MemberBody();
    m_pConnectServer->RequestBaseInfo(body);
}

// Carries the member refresh on after the base info. Any code but 200 ends it with
// SignalMemberInfoResult; on 200 nothing is signalled here, and the head photo and the permissions
// are requested next.
void CMemberHandler::SlotBaseInfoResult(int nErrCode)
{
    if (nErrCode != 200) {
        emit SignalMemberInfoResult(nErrCode);
        return;
    }
    CCacheMemberData *cache = CCacheMemberData::GetInstance();
    cache->RequestDownloadHeadPhoto(cache->GetHeadPhotoUrl());
    // Built afresh instead of being kept from the first request, so it takes the token that the
    // cache holds now.
    QJsonObject body = MemberBody();
    m_pConnectServer->RequestPermissionInfoAsync(body);
}

bool CMemberHandler::RefreshPermissionInfoSync()
{
    // The same body as the asynchronous permission request above; here the outcome comes back as
    // the return value.
    QJsonObject body = MemberBody();
    return m_pConnectServer->RequestPermissionInfoSync(body);
}

void CMemberHandler::RefreshLicenseInfo()
{
    QJsonObject body = MemberBody();
    m_pConnectServer->RequestLisenceInfo(body);
}

void CMemberHandler::GetCouponCount(const int &nStatus)
{
    QJsonObject body = CacheBody({"token", "information_sources", "lang"});
    // Goes out as a JSON number, whereas the type in SendSMSCode() is sent as text.
    body.insert("status", nStatus);
    m_pConnectServer->GetCouponCount(body);
}

void CMemberHandler::RecordDateTime()
{
    QJsonObject body = CacheBody(
        {"email", "information_sources", "first_install", "first_run", "last_run", "lang"});
    // Sent as an empty string instead of being left out.
    body.insert("last_uninstall", QString());
    m_pConnectServer->RecordDateTime(body);
}

void CMemberHandler::RecordGuestInfo()
{
    QJsonObject body = CacheBody({"install_time", "run_time", "information_sources"});
    body.insert("uninstall_time", QString());
    // Read through GetGuestUuid(), whereas the table's "software_code" reads the field
    // m_strGuestUuid directly. Check that both give the same value before moving this key into the
    // CacheBody() list.
    body.insert("software_code", CCacheMemberData::GetInstance()->GetGuestUuid());
    m_pConnectServer->RecordGuestInfo(body);
}

void CMemberHandler::CheckAccountForGuest(const QString &strRequestId, const QString &strLoginCode)
{
    QJsonObject body = CacheBody({"information_sources", "lang"});
    body.insert("software_login_code", strLoginCode);
    // The request ID travels beside the body and is not part of what the body tells the service.
    m_pConnectServer->CheckAccountForGuest(strRequestId, body);
}

void CMemberHandler::GetThirdPartyAuthLoginInfo(const QString &strRequestId,
                                                const QString &strProvider,
                                                const QString &strLoginCode,
                                                const QString &strInvicode)
{
    QJsonObject body = CacheBody(kSignInKeys + QStringList {"from_language"});
    body.insert("provider", strProvider);
    body.insert("software_login_code", strLoginCode);
    // Taken as given: an empty code stays empty, without the mission code that the other sign-ins
    // fall back on.
    body.insert("invicode", strInvicode);
    m_pConnectServer->GetThirdPartyAuthLoginInfo(strRequestId, body);
}

void CMemberHandler::CheckThirdPartyAuth(const QString &strRequestId)
{
    QJsonObject body = CacheBody({"information_sources", "equipment_code", "ip", "lang"});
    m_pConnectServer->CheckThirdPartyAuth(strRequestId, body);
}

void CMemberHandler::SendSMSCode(const QString &strMobile, int nType)
{
    QJsonObject body = CacheBody({"information_sources", "lang", "pid"});
    body.insert("mobile", strMobile);
    // Text, not a number: type 2 is sent as "2".
    body.insert("type", QString::number(nType));
    m_pConnectServer->SendSMSCode(body);
}

void CMemberHandler::ResetPassword(const QString &strCurrentPassword, const QString &strNewPassword,
                                   int nHasPassword)
{
    // Checked before the body is built, because ConvertPassword() gives an empty string when the
    // salt is missing, and the new password is entered below without a test for that.
    if (!CanEncodePasswords()) {
        ReportNotSent(CConnectServer::PasswordReset);
        return;
    }
    QJsonObject body = CacheBody({"information_sources", "token"});
    // An empty current password is left out before encoding, since encoding it could produce a
    // value that looks like a real password.
    if (!strCurrentPassword.isEmpty())
        body.insert("current_password", CConnectSupport::ConvertPassword(strCurrentPassword));
    body.insert("password", CConnectSupport::ConvertPassword(strNewPassword));
    body.insert("has_register_password", QString::number(nHasPassword));
    m_pConnectServer->ResetPassword(body);
}

// Delivers a failure for a request that was never started. The index must be present in
// s_mapInterface, as at() throws for an unknown key.
void CMemberHandler::ReportNotSent(int interfaceIndex)
{
    KXLOG("[request not sent] %s: password salt setting missing.",
          CConnectServer::s_mapInterface.at(interfaceIndex).description.c_str());
    // Queued, so the result arrives from the event loop after the calling method has returned, as
    // an answer from the network would. With this object as context, Qt drops the call if the
    // object is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, interfaceIndex] { DispatchInterfaceResult(interfaceIndex, NoUsableAnswer, {}); },
        Qt::QueuedConnection);
}

void CMemberHandler::AddRequestCallback(
    int interfaceIndex,
    void (CMemberHandler::*callback)(const std::string &, const ConnectResponseInfo &, QObject *))
{
    // try_emplace keeps an entry that is already there, so repeated requests to one interface
    // share the first handler. A handler therefore belongs to the interface, not to a single
    // request; the request ID it receives tells requests apart.
    m_mapRequestCallback.try_emplace(
        interfaceIndex,
        [this, callback](const std::string &requestId, const ConnectResponseInfo &info,
                         QObject *object) { (this->*callback)(requestId, info, object); });
}

void CMemberHandler::SendEmail(const QString &strEmail, int nType)
{
    auto *request = new CSendEmailRequest(QString(), strEmail, nType, this);
    // Entered before Request(), so the handler is there however soon the result comes; the request
    // methods below keep the same order.
    AddRequestCallback(CConnectServer::SendCode, &CMemberHandler::OnSendCodeResult);
    request->Request({});
}

void CMemberHandler::CancelSubscribe(const STCancelSubInfo &info)
{
    auto *request = new CCancelSubscribeRequest(QString(), info, this);
    AddRequestCallback(CConnectServer::Unsubscribe, &CMemberHandler::OnCancelSubscribeResult);
    // The request object parses its own raw reply. The function holds a plain pointer to it, so
    // the object must still exist when the reply arrives.
    request->Request([request](const QString &requestId, CConnectServer::ENInterfaceIndex index,
                               const QByteArray &reply) {
        request->ParseCancelSubscribeInfo(requestId, index, reply);
    });
}

void CMemberHandler::CheckLogin(const QString &strRequestId, const QString &strToken)
{
    auto *request = new CCheckLoginRequest(strRequestId, strToken, this);
    AddRequestCallback(CConnectServer::CheckLogin, &CMemberHandler::OnCheckLoginResult);
    request->Request({});
}

void CMemberHandler::CheckScanState(const QString &strRequestId, const QString &strState)
{
    auto *request = new CCheckScanStateRequest(strRequestId, strState, this);
    AddRequestCallback(CConnectServer::CheckScanState, &CMemberHandler::OnCheckScanStateResult);
    request->Request({});
}

void CMemberHandler::BindAccount(const QString &strRequestId, const QString &strState,
                                 const QString &strEmail, const QString &strMobile,
                                 const QString &strPassword, const QString &strCode)
{
    auto *request = new CBindAccountRequest(strRequestId, strState, strEmail, strMobile,
                                            strPassword, strCode, this);
    // Filed under BindEmail whether an email address or a mobile number is being bound.
    AddRequestCallback(CConnectServer::BindEmail, &CMemberHandler::OnBindAccountResult);
    request->Request({});
}

void CMemberHandler::GetQuestionForCancelSub()
{
    auto *request = new CGetQuestionRequest(QString(), this);
    AddRequestCallback(CConnectServer::CancelSubQuestion, &CMemberHandler::OnQuestionResult);
    request->Request([request](const QString &requestId, CConnectServer::ENInterfaceIndex index,
                               const QByteArray &reply) {
        request->ParseQuestionInfo(requestId, index, reply);
        // Released only after parsing, and through deleteLater(), so the object is not destroyed
        // while this function, which it was handed, is still running.
        request->deleteLater();
    });
}

void CMemberHandler::CreateInvicode(const QString &strActivity, const QString &strUrl,
                                    const bool &bSign)
{
    // A signed request adds the member's token to the product; the same flag is passed on to the
    // server object below.
    QJsonObject body = CacheBody(bSign ? kSignedInviteKeys : QStringList {"information_sources"});
    body.insert("activity_identifier", strActivity);
    body.insert("url", strUrl);
    m_pConnectServer->CreateInvicode(strActivity, body, bSign);
}

void CMemberHandler::GetActivityInfo(const QString &strActivity)
{
    QJsonObject body = CacheBody({"information_sources"});
    body.insert("activity_identifier", strActivity);
    m_pConnectServer->GetActivityInfo(strActivity, body);
}

void CMemberHandler::GetActivityInfoForCurMember(const QString &strInvicode)
{
    // Asks with the member's token and an invite code, where GetActivityInfo() sends no token and
    // names the activity. The member is called "invite_code" here but "invicode" in the sign-in
    // bodies; the two names are not interchangeable.
    QJsonObject body = CacheBody(kSignedInviteKeys);
    body.insert("invite_code", strInvicode);
    m_pConnectServer->GetActivityInfoForCurMember(strInvicode, body);
}

void CMemberHandler::ReceiveReward(const QString &strInvicode)
{
    QJsonObject body = CacheBody(kSignedInviteKeys);
    body.insert("invite_code", strInvicode);
    m_pConnectServer->ReceiveReward(strInvicode, body);
}

void CMemberHandler::ReportMission(const QString &strInvicode)
{
    QJsonObject body = CacheBody(kSignedInviteKeys);
    body.insert("invite_code", strInvicode);
    m_pConnectServer->ReportMission(strInvicode, body);
}

bool CMemberHandler::GetActivityStatus(const QString &strInvicode)
{
    // Sends no token, so it also works with nobody signed in, and returns the server object's
    // answer directly.
    QJsonObject body = CacheBody({"information_sources"});
    body.insert("invite_code", strInvicode);
    return m_pConnectServer->GetActivityStatus(body);
}
