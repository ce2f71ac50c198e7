/*
 * Talks to the account service: it completes request bodies, sends them through CHttpPostRequest
 * and turns the outcomes into signals and stored member data. Asynchronous requests other than the
 * sign-in run from a public method through RequestWithEnvelope to RequestInner and come back
 * through OnRequestReply or OnRequestEnd, with a callback where the generic reading does not fit.
 * The sign-in wires its own transport and is guarded by a process-wide flag, and two calls wait on
 * a local transport. SetUrlInfo must run first, because the addresses are built from the base it
 * stores.
 */
#include "CConnectServer.h"

#include "CCacheMemberData.h"
#include "CConnectSupport.h"
#include "CHttpPostRequest.h"
#include "CParseMemberInfo.h"
#include "KXLog.h"
#include "ParseServiceAnswer.h"

#include <QJsonArray>
#include <QMetaObject>
#include <QStringList>
#include <QTimer>

// RequestInner drops an index that has no row here, while InterfaceAddress and Description use
// at(), which throws for one. An interface therefore needs its row before a method may send it.
const std::map<int, CConnectServer::InterfaceInfo> CConnectServer::s_mapInterface = {
    {Login, {"Login", "/login"}},
    {Logout, {"Logout", "/logout"}},
    {Register, {"Register", "/register"}},
    {Permissions, {"Get permissions", "/permissions"}},
    {SkuList, {"Query sku list", "/sku-list"}},
    {MemberInfo, {"Query basic member information", "/info"}},
    {RecordTime, {"Record time", "/record-time"}},
    {CouponCount, {"Get coupon count", "/my-coupon-count"}},
    {ReportData, {"Report data", "/report-data"}},
    {CheckTouristsLogin, {"Check tourists login", "/check-tourists-login"}},
    {AuthLogin, {"ThirdParty auth login", "/auth-login"}},
    {CheckAuth, {"Check auth", "/check-auth"}},
    {GenInviteCode, {"Create Invicode", "/gen-invite-code"}},
    {ActivityInfo, {"Get Activity Info", "/get-activity-info"}},
    {ActivityInfoForMember, {"Get Activity Info For CurMember", "/get-activity-data"}},
    {ActivityStatus, {"Get Activity Status", "/get-activity-status"}},
    {RewardReceipt, {"Receive Reward", "/receive-reward"}},
    {ActivityReportData, {"Activity Report Data", "/activity-report-data"}},
    {SendSmsCode, {"Send sms code", "/send-sms-code"}},
    {PasswordReset, {"Reset password", "/reset-password"}},
};

// What the outcome handlers of one request of RequestInner hold.
struct CConnectServer::STPendingRequest
{
    // Held by value, because the caller's param may be gone when a queued outcome arrives.
    RequestParam param;
    std::string description;
    // A child of the client; Release schedules its deletion once the outcome is handled.
    CHttpPostRequest *transport;
    // When empty, OnRequestReply reads the answer with ReadGeneric.
    ReplyCallback callback;
};

namespace {

constexpr int kLogoutResultDelayMs = 500;

// A sign-in request is running; a second one is refused until its outcome has been emitted.
bool s_isLoginInFlight = false;

std::string Utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

// Joins the two texts without a separator: a base ending in "/v1" gives "/v1/login" for Login, and
// a slash at the end of the base would be doubled.
QString InterfaceAddress(const QString &baseUrl, int index)
{
    return baseUrl + QString::fromStdString(CConnectServer::s_mapInterface.at(index).path);
}

// The pointer stays valid after the return because it points into the constant static table.
const char *Description(int index)
{
    return CConnectServer::s_mapInterface.at(index).description.c_str();
}

void LogResult(int index, int code)
{
    KXLOG("[request result] %s result %d.", Description(index), code);
}

// An empty id adds no key, so such a map is empty.
ResponseMap RequestIdMap(const QString &requestId)
{
    ResponseMap map;
    if (!requestId.isEmpty())
        map["requestId"] = Utf8(requestId);
    return map;
}

// The generic road: preset 199, parse what came, then the caller's request id over the
// answer's own.
int ReadGeneric(const QByteArray &data, const QString &requestId, ResponseMap &map)
{
    ResponseData response;
    // An empty body, which the transport also delivers for a reply over its size cap or a worker
    // that did not start, skips the parse and leaves the preset code.
    if (!data.isEmpty())
        TJSONResponseMapParse(response, map, data.toStdString());
    if (!requestId.isEmpty())
        map["requestId"] = Utf8(requestId);
    return response.code;
}

// The "data" object of a document answer; empty when the answer has none.
QJsonObject AnswerData(const QByteArray &answer, int &code)
{
    QJsonObject object;
    code = KXProtocol::ReadAnswerDocument(answer, object);
    // A "data" that is an array or a text gives an empty object too, so the readers then find none
    // of their fields.
    return object.value("data").toObject();
}

// False, logged, when the signature suffix is not configured.
bool Sign(QJsonObject &body, int index)
{
    if (AddApiSign(body))
        return true;
    KXLOG("[request unsigned] %s.", Description(index));
    return false;
}

} // namespace

// The map type is registered under the spelling the signals use for their parameter, since a
// queued connection may look a type up by that name and the alias would not match.
CConnectServer::CConnectServer(QObject *parent)
    : QObject(parent)
{
    // The result signals reach their receivers queued as well.
    qRegisterMetaType<ResponseMap>("std::unordered_map<std::string,std::string>");
}

void CConnectServer::SetUrlInfo(const QString &strBaseUrl, const QString &strSourceSite)
{
    m_strBaseUrl = strBaseUrl;
    m_strSourceSite = strSourceSite;
    // The request objects take their address from CConnectSupport, so both copies have to be set
    // together.
    CConnectSupport::Instance()->SetUrlInfo(strBaseUrl.toUtf8(), strSourceSite.toUtf8());
}

// Does not go through RequestInner, because its outcomes are reported by SignalLoginResult and not
// by signalRequestResult.
bool CConnectServer::LogIn(QJsonObject &body, bool silent)
{
    // Checked before the body is touched, so a refused call leaves it unchanged.
    if (s_isLoginInFlight)
        return false;
    AddSourceSite(body, m_strSourceSite);
    KXLOG("login start.");

    auto *transport = new CHttpPostRequest(this);
    connect(this, &CConnectServer::SignalStopLoginOrRegisterRequest, transport,
            &CHttpPostRequest::SignalStopRequest);
    // Queued, because the worker emits its outcome on its own thread while holding the link mutex;
    // the handler then runs on the client's thread, outside that lock.
    connect(
        transport, &CHttpPostRequest::SignalRequestTimeout, this,
        [this, transport, silent] {
            KXLOG("login error:time out.");
            EndLogIn(transport, RequestTimedOut, silent);
        },
        Qt::QueuedConnection);
    connect(
        transport, &CHttpPostRequest::SignalRequestCancel, this,
        [this, transport, silent] {
            KXLOG("login error:cancel.");
            EndLogIn(transport, RequestCancelled, silent);
        },
        Qt::QueuedConnection);
    // Copied now, because the handler runs after LogIn has returned and must not refer to the
    // caller's body.
    const QString password = body.value("password").toString();
    connect(
        transport, &CHttpPostRequest::SignalRequestResult, this,
        [this, transport, silent, password](const QByteArray &data) {
            // The log argument does the work: ParseLoginResult stores the member and emits the
            // result, so dropping this line would drop the sign-in's outcome.
            KXLOG("login result:%d.", ParseLoginResult(data, password, silent));
            transport->deleteLater();
            s_isLoginInFlight = false;
        },
        Qt::QueuedConnection);

    // The three handlers above clear the flag again; an outcome path that did not would leave
    // LogIn returning false.
    s_isLoginInFlight = true;
    transport->StartRequestAsync(InterfaceUrl(Login), body, kRequestTimeoutMs);
    return true;
}

// Ends a sign-in that got no answer: the token is empty and the last argument is 1, the value
// ParseLoginResult also uses when the field is missing. The flag is cleared after the emit, so a
// directly connected receiver that calls LogIn at once is still refused.
void CConnectServer::EndLogIn(CHttpPostRequest *transport, int code, bool silent)
{
    emit SignalLoginResult(code, QString(), silent, 1);
    transport->deleteLater();
    s_isLoginInFlight = false;
}

void CConnectServer::LogOut(QJsonObject &body, bool notify)
{
    if (notify) {
        RequestParam param {Logout, QString(), MethodPost};
        param.emitSignal = false;
        RequestWithEnvelope(param, false, body);
    }
    // Independent of the request above, which may run for up to 20000 ms while this fires after
    // 500 ms. With the client as context, the timer's call is dropped if the client goes first.
    QTimer::singleShot(kLogoutResultDelayMs, this, [this] { emit SignalLogoutResult(200); });
}

// The password travels in the callback, so ReadSignUp can hand it on together with the answer.
void CConnectServer::CreateAccount(QJsonObject &body)
{
    const QString password = body.value("password").toString();
    RequestWithEnvelope({Register, QString(), MethodPost}, false, body,
                        [this, password](const QString &, ENInterfaceIndex,
                                         const QByteArray &data) { ReadSignUp(password, data); });
}

void CConnectServer::RequestPermissionInfoAsync(QJsonObject &body)
{
    RequestWithEnvelope(
        {Permissions, QString(), MethodGet}, true, body,
        CodeCallback([this](const QByteArray &data) { return ParsePermissionInfoResult(data); }));
}

// Its transport is not connected to the client's stop signals, so StopRequest does not end this
// wait.
bool CConnectServer::RequestPermissionInfoSync(QJsonObject &body)
{
    AddSourceSite(body, m_strSourceSite);
    const bool isSigned = Sign(body, Permissions);
    KXLOG("sync get request member info.");
    QByteArray answer;
    CHttpPostRequest transport;
    // An unsigned body skips the sending. That case, a time-out and a request held back as a
    // duplicate all leave isAnswered false and are reported as NoUsableAnswer.
    const bool isAnswered = isSigned
        && transport.StartGetRequestSync(InterfaceUrl(Permissions), body, answer,
                                         kRequestTimeoutMs);
    KXLOG("sync get request member info result:%d.", isAnswered ? 1 : 0);
    const int code = isAnswered ? ParsePermissionInfoResult(answer) : int(NoUsableAnswer);
    // Emitted before the return, so directly connected receivers run before the caller sees the
    // result.
    emit signalRequestResult(Permissions, code);
    return code == 200;
}

void CConnectServer::RequestLisenceInfo(QJsonObject &body)
{
    RequestWithEnvelope(
        {SkuList, QString(), MethodGet}, true, body,
        CodeCallback([this](const QByteArray &data) { return ParseLicenseInfoResult(data); }));
}

void CConnectServer::RequestBaseInfo(QJsonObject &body)
{
    RequestWithEnvelope(
        {MemberInfo, QString(), MethodGet}, true, body,
        CodeCallback([this](const QByteArray &data) { return ParseBaseInfoResult(data); }));
}

void CConnectServer::RecordDateTime(QJsonObject &body)
{
    // Without a callback the reply takes the generic path, and the parsed map goes out with
    // signalRequestResult.
    RequestWithEnvelope({RecordTime, QString(), MethodPost}, false, body);
}

void CConnectServer::GetCouponCount(QJsonObject &body)
{
    RequestWithEnvelope({CouponCount, QString(), MethodGet}, true, body);
}

void CConnectServer::RecordGuestInfo(QJsonObject &body)
{
    RequestWithEnvelope({ReportData, QString(), MethodPost}, false, body);
}

void CConnectServer::CheckAccountForGuest(const QString &requestId, QJsonObject &body)
{
    RequestWithEnvelope({CheckTouristsLogin, requestId, MethodPost}, false, body);
}

void CConnectServer::GetThirdPartyAuthLoginInfo(const QString &requestId, QJsonObject &body)
{
    RequestWithEnvelope({AuthLogin, requestId, MethodPost}, false, body);
}

void CConnectServer::CheckThirdPartyAuth(const QString &requestId, QJsonObject &body)
{
    RequestWithEnvelope({CheckAuth, requestId, MethodGet}, false, body,
                        [this](const QString &id, ENInterfaceIndex, const QByteArray &data) {
                            ReadCheckAuth(id, data);
                        });
}

// Here the caller decides about the signature; in the other methods it is fixed.
void CConnectServer::CreateInvicode(const QString &requestId, QJsonObject &body, const bool &sign)
{
    RequestWithEnvelope({GenInviteCode, requestId, MethodPost}, sign, body);
}

void CConnectServer::GetActivityInfo(const QString &requestId, QJsonObject &body)
{
    // Shares its reader with GetActivityInfoForCurMember, which differs in being signed; the index
    // passed through tells receivers which of the two was answered.
    RequestWithEnvelope({ActivityInfo, requestId, MethodPost}, false, body,
                        [this](const QString &id, ENInterfaceIndex index, const QByteArray &data) {
                            ReadActivityInfo(id, index, data);
                        });
}

void CConnectServer::GetActivityInfoForCurMember(const QString &requestId, QJsonObject &body)
{
    RequestWithEnvelope({ActivityInfoForMember, requestId, MethodPost}, true, body,
                        [this](const QString &id, ENInterfaceIndex index, const QByteArray &data) {
                            ReadActivityInfo(id, index, data);
                        });
}

bool CConnectServer::GetActivityStatus(QJsonObject &body)
{
    AddSourceSite(body, m_strSourceSite);
    QByteArray answer;
    CHttpPostRequest transport;
    const bool isAnswered
        = transport.StartRequestSync(InterfaceUrl(ActivityStatus), body, answer, kRequestTimeoutMs);
    KXLOG("sync get activity result:%d.", isAnswered ? 1 : 0);
    // Returns without a signal, unlike RequestPermissionInfoSync, which reports NoUsableAnswer in
    // this case.
    if (!isAnswered)
        return false;

    ResponseMap map;
    const int code = ReadGeneric(answer, QString(), map);
    // Emitted before the code is checked, so receivers also hear of refusals.
    emit signalRequestResult(ActivityStatus, code, map);
    KXLOG("sync get activity code:%d.", code);
    const auto status = map.find("status");
    if (code != 200 || status == map.end())
        return false;
    KXLOG("sync get activity status:%s.", status->second.c_str());
    // A status of "1" gives true; "0" gives false, and so does a text that is no number, because
    // toInt() turns it into 0.
    return QString::fromStdString(status->second).toInt() == 1;
}

void CConnectServer::ReceiveReward(const QString &requestId, QJsonObject &body)
{
    RequestWithEnvelope({RewardReceipt, requestId, MethodPost}, true, body);
}

void CConnectServer::ReportMission(const QString &requestId, QJsonObject &body)
{
    RequestWithEnvelope({ActivityReportData, requestId, MethodPost}, true, body);
}

void CConnectServer::SendSMSCode(QJsonObject &body)
{
    RequestWithEnvelope({SendSmsCode, QString(), MethodPost}, false, body);
}

void CConnectServer::ResetPassword(QJsonObject &body)
{
    RequestWithEnvelope({PasswordReset, QString(), MethodPost}, true, body);
}

void CConnectServer::RequestWithEnvelope(const RequestParam &param, bool sign, QJsonObject &body,
                                         ReplyCallback callback)
{
    // Added to the caller's own object, and before signing, so that AddApiSign works on the body
    // with the source site in it.
    AddSourceSite(body, m_strSourceSite);
    if (!sign || Sign(body, param.index)) {
        RequestInner(param, body, std::move(callback));
        return;
    }
    // Queued so that the failure arrives after the return, as the outcome of a sent request does;
    // param is copied because the reference may be dead by then. The callback is not run, and
    // emitSignal is not consulted: the sign-out, which turns it off, is sent unsigned.
    QMetaObject::invokeMethod(
        this,
        [this, param] {
            emit signalRequestResult(param.index, NoUsableAnswer, RequestIdMap(param.requestId));
        },
        Qt::QueuedConnection);
}

CConnectServer::ReplyCallback
CConnectServer::CodeCallback(std::function<int(const QByteArray &)> reader)
{
    // The reader runs before the emit, so whatever it stores is in place when receivers hear the
    // code. The request id is dropped, which suits the present users, as they pass an empty one.
    return [this, reader](const QString &, ENInterfaceIndex index, const QByteArray &data) {
        const int code = reader(data);
        emit signalRequestResult(index, code);
        LogResult(index, code);
    };
}

void CConnectServer::RequestInner(const RequestParam &param, QJsonObject &body,
                                  ReplyCallback callback)
{
    const auto entry = s_mapInterface.find(param.index);
    // Neither a signal nor a callback follows, so the caller learns of the missing row from
    // nothing but the absent outcome.
    if (entry == s_mapInterface.end())
        return;
    KXLOG("[request start] %s.", entry->second.description.c_str());

    auto *transport = new CHttpPostRequest(this);
    // The sign-up listens to the signal it shares with the sign-in, so StopRequest passes it by.
    // The stop is forwarded signal to signal, and the transport then reports a cancel.
    connect(this,
            param.index == Register ? &CConnectServer::SignalStopLoginOrRegisterRequest
                                    : &CConnectServer::SignalStopRequest,
            transport, &CHttpPostRequest::SignalStopRequest);
    // Each handler below keeps its own copy of this, so nothing in them refers to the locals of
    // this call.
    const STPendingRequest request {param, entry->second.description, transport,
                                    std::move(callback)};
    // The transport as context: a queued outcome dies with it.
    connect(
        transport, &CHttpPostRequest::SignalRequestTimeout, transport,
        [this, request] { OnRequestEnd(request, RequestTimedOut, "timeouot"); },
        Qt::QueuedConnection);
    connect(
        transport, &CHttpPostRequest::SignalRequestCancel, transport,
        [this, request] { OnRequestEnd(request, RequestCancelled, "cancel"); },
        Qt::QueuedConnection);
    // Failed requests arrive here as well, for instance with an empty body after an oversized
    // reply, so the readers must derive a failure code from the data alone.
    connect(
        transport, &CHttpPostRequest::SignalRequestResult, transport,
        [this, request](const QByteArray &data) { OnRequestReply(request, data); },
        Qt::QueuedConnection);
    // No outcome follows: the equal request in flight answers.
    connect(transport, &CHttpPostRequest::SignalRequestHeldBack, transport, [request] {
        KXLOG("[request held back] %s.", request.description.c_str());
        Release(request);
    });

    // Started after the connections are made: the worker may finish at once, and a signal emitted
    // before its connection exists is lost.
    const QUrl url = InterfaceUrl(param.index);
    // A GET carries the body as query items, a POST as JSON; a method value other than MethodGet
    // is posted.
    if (param.method == MethodGet)
        transport->StartGetRequestAsync(url, body, param.timeout);
    else
        transport->StartRequestAsync(url, body, param.timeout);
}

// The callback is not run, since there is no answer to read. A request whose reader emits
// signalRequestResultWithData therefore still reports a time-out or cancel through
// signalRequestResult, and its receivers need both.
void CConnectServer::OnRequestEnd(const STPendingRequest &request, int code, const char *outcome)
{
    if (request.param.emitSignal)
        emit signalRequestResult(request.param.index, code, RequestIdMap(request.param.requestId));
    KXLOG("[request %s] %s.", outcome, request.description.c_str());
    Release(request);
}

void CConnectServer::OnRequestReply(const STPendingRequest &request, const QByteArray &data)
{
    const int index = request.param.index;
    // The callback emits for itself, so emitSignal has no effect on this branch.
    if (request.callback) {
        request.callback(request.param.requestId, ENInterfaceIndex(index), data);
    } else {
        ResponseMap map;
        const int code = ReadGeneric(data, request.param.requestId, map);
        if (request.param.emitSignal)
            emit signalRequestResult(index, code, map);
        LogResult(index, code);
    }
    Release(request);
}

void CConnectServer::Release(const STPendingRequest &request)
{
    // The handlers run from events delivered to the transport, so it must outlive the current
    // call; deleteLater waits until control is back in the event loop.
    request.transport->deleteLater();
}

// On 200 the password that was sent is put into the map, over one the answer may hold; with
// another code nothing is added to the parsed fields.
void CConnectServer::ReadSignUp(const QString &password, const QByteArray &data)
{
    ResponseMap map;
    const int code = ReadGeneric(data, QString(), map);
    if (code == 200)
        map["password"] = Utf8(password);
    emit signalRequestResult(Register, code, map);
    LogResult(Register, code);
}

void CConnectServer::ReadCheckAuth(const QString &requestId, const QByteArray &data)
{
    // Starts with the id alone; of the answer's fields, "provider" is the one copied.
    ResponseMap map = RequestIdMap(requestId);
    QJsonObject object;
    const int code = KXProtocol::ReadAnswerDocument(data, object);
    const QJsonValue members = object.value("data");
    if (code == 200 && members.isObject()) {
        QStringList providers;
        // A "provider" of ["a","b"] becomes "a;b". An element that is no text counts as an empty
        // one, so ["a",5] becomes "a;", and a missing or empty array leaves the key out.
        for (const QJsonValue &provider : members.toObject().value("provider").toArray())
            providers << provider.toString();
        if (!providers.isEmpty())
            map["provider"] = Utf8(providers.join(';'));
    }
    emit signalRequestResult(CheckAuth, code, map);
    LogResult(CheckAuth, code);
}

// Reads the document just for its code and passes the raw bytes on, whatever that code is, so the
// receiver has to parse them itself and check the code first.
void CConnectServer::ReadActivityInfo(const QString &requestId, ENInterfaceIndex index,
                                      const QByteArray &data)
{
    QJsonObject object;
    const int code = KXProtocol::ReadAnswerDocument(data, object);
    emit signalRequestResultWithData(index, code, RequestIdMap(requestId), data);
    LogResult(index, code);
}

QString CConnectServer::GetRecordInterface() const
{
    return InterfaceAddress(m_strBaseUrl, RecordTime);
}

QString CConnectServer::GetRecordInterfaceEx() const
{
    return InterfaceAddress(m_strBaseUrl, ReportData);
}

// Returns without waiting: the workers abort their replies and the cancel outcomes arrive later. A
// request whose reply has already ended still delivers its result.
void CConnectServer::StopRequest()
{
    emit SignalStopRequest();
}

int CConnectServer::ParseLoginResult(const QByteArray &answer, const QString &password, bool silent)
{
    int code = NoUsableAnswer;
    const QJsonObject data = AnswerData(answer, code);
    const QString token = KXProtocol::AnswerText(data, "token");
    // The contains() check keeps a missing field apart from a sent 0: missing counts as 1, while a
    // 0 stays 0.
    const int hasRegisterPassword = data.contains("has_register_password")
        ? KXProtocol::AnswerNumber(data, "has_register_password")
        : 1;
    if (code == 200) {
        // Built afresh and not from the cache, so nothing of a previously cached member is carried
        // into the new account.
        STMemberInfo member;
        member.email = KXProtocol::AnswerText(data, "email");
        member.mobile = KXProtocol::AnswerText(data, "mobile");
        member.url = KXProtocol::AnswerText(data, "account_url");
        member.member_id = KXProtocol::AnswerNumber(data, "member_id");
        member.psw = password;
        member.token = token;
        CParseMemberInfo::WirteAccountInfo(member);
    }
    // Comes after the write, so receivers find the account already stored. With a code other than
    // 200 the signal still goes out, but nothing is written.
    emit SignalLoginResult(code, token, silent, hasRegisterPassword);
    return code;
}

int CConnectServer::ParseBaseInfoResult(const QByteArray &answer)
{
    int code = NoUsableAnswer;
    const QJsonObject data = AnswerData(answer, code);
    if (code != 200)
        return code;
    CCacheMemberData *cache = CCacheMemberData::GetInstance();
    // Starts from a copy of the cached member, so fields this answer does not set, such as the
    // token, survive the write below.
    STMemberInfo member = cache->m_stMemberInfo;
    // Only the value 2 counts as VIP: a 1 or a 3 gives false. The product's own type is judged
    // separately in the same way.
    member.is_member_vip = KXProtocol::AnswerNumber(data, "vip_type") == 2;
    member.is_product_vip = KXProtocol::AnswerNumber(data, "vip_type_of_product") == 2;
    member.member_name = KXProtocol::AnswerText(data, "first_name");
    member.email = KXProtocol::AnswerText(data, "email");
    member.notify_email = KXProtocol::AnswerText(data, "notice_email");
    member.mobile = KXProtocol::AnswerText(data, "mobile");
    // Set on the cache itself, as it is not part of the member written below.
    cache->SetHeadPhotoUrl(KXProtocol::AnswerText(data, "head_photo"));
    CParseMemberInfo::WirteAccountAndBaseInfo(member);
    return code;
}

int CConnectServer::ParseLicenseInfoResult(const QByteArray &answer)
{
    QJsonObject object;
    const int code = KXProtocol::ReadAnswerDocument(answer, object);
    if (code == 200) {
        NonTokenCache offers;
        // Takes the whole document, not its "data" object as the member readers do.
        parseLicenseInfo(offers.license, object);
        CParseMemberInfo::WirteNonTokenInfo(offers);
    }
    return code;
}

// The second argument is accepted but ignored.
int CConnectServer::ParsePermissionInfoResult(const QByteArray &answer, const QString &)
{
    QJsonObject object;
    const int code = KXProtocol::ReadAnswerDocument(answer, object);
    if (code == 200)
        parsePermissionInfo(object);
    return code;
}

// TolerantMode lets Qt repair small slips in the configured base, such as turning a space into
// "%20", instead of yielding an invalid address.
QUrl CConnectServer::InterfaceUrl(int index) const
{
    return QUrl(InterfaceAddress(m_strBaseUrl, index), QUrl::TolerantMode);
}
