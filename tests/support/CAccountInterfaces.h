#pragma once
// The account service's interfaces: the table of paths with their method, signature and token
// rules, and one answer per interface built from the store. CAccountService checks a request
// against its row before the answer runs. Owned by CAccountService; runs on the service's thread.

#include "AccountServiceRecords.h"
#include "LocalServiceRecords.h"

#include <QJsonObject>
#include <QString>

#include <optional>

class CAccountStore;

// The codes other than 200 the interfaces answer with; the library's windows know them by number.
enum ENAccountCode
{
    OperationFailed = 400, // a member the interface needs is missing or names nothing known
    TokenExpired = 401,
    SignInPending = 404, // "/check-tourists-login": nothing completed under that code yet
    EmailRegistered = 406,
    WrongPassword = 409,
    NoSuchAccount = 410,
    InvalidEmail = 412,
    WrongCode = 421,
    RewardReceived = 489,
    InviteCodeInvalid = 490,
};

class CAccountInterfaces
{
public:
    enum class ENSignRule
    {
        Unsigned,
        Signed,
        SignedWithToken
    };
    // Optional: an empty or missing token is fine, any other must be valid.
    enum class ENTokenRule
    {
        NotRead,
        Required,
        Optional
    };
    using Answer
        = STScriptedReply (CAccountInterfaces::*)(const QJsonObject &members,
                                                  const std::optional<STSampleAccount> &account);

    struct STInterface
    {
        int index;
        const char *path;
        const char *method;
        ENSignRule sign;
        ENTokenRule token;
        Answer answer;
    };

    CAccountInterfaces(CAccountStore &store, const QByteArray &cipherKey);
    // Where the provider pages handed out by "/auth-login" point; set before the first request.
    void SetBaseUrl(const QString &baseUrl) { m_baseUrl = baseUrl; }

    // The row of a path; nullptr for a path the service does not know.
    static const STInterface *Find(const QString &path);
    static const QList<STInterface> &All();

    // members: the POST body or the GET query items; account: the token's account, when the
    // row reads the token and one was sent.
    STScriptedReply Reply(const STInterface &row, const QJsonObject &members,
                          const std::optional<STSampleAccount> &account);

    // The envelope {"code":code,"msg":its text,"data":null} of a code other than 200.
    static STScriptedReply Refusal(int code);

private:
    using Account = std::optional<STSampleAccount>;

    STScriptedReply LogIn(const QJsonObject &members, const Account &account);
    STScriptedReply LogOut(const QJsonObject &members, const Account &account);
    STScriptedReply Register(const QJsonObject &members, const Account &account);
    STScriptedReply Permissions(const QJsonObject &members, const Account &account);
    STScriptedReply SkuList(const QJsonObject &members, const Account &account);
    STScriptedReply MemberInfo(const QJsonObject &members, const Account &account);
    STScriptedReply RecordTime(const QJsonObject &members, const Account &account);
    STScriptedReply SendCode(const QJsonObject &members, const Account &account);
    STScriptedReply Unsubscribe(const QJsonObject &members, const Account &account);
    STScriptedReply CouponCount(const QJsonObject &members, const Account &account);
    STScriptedReply ReportData(const QJsonObject &members, const Account &account);
    STScriptedReply CheckTouristsLogin(const QJsonObject &members, const Account &account);
    STScriptedReply AuthLogin(const QJsonObject &members, const Account &account);
    STScriptedReply CheckAuth(const QJsonObject &members, const Account &account);
    STScriptedReply CheckLogin(const QJsonObject &members, const Account &account);
    STScriptedReply CreateInvicode(const QJsonObject &members, const Account &account);
    STScriptedReply ActivityInfo(const QJsonObject &members, const Account &account);
    STScriptedReply ActivityInfoForMember(const QJsonObject &members, const Account &account);
    STScriptedReply ActivityStatus(const QJsonObject &members, const Account &account);
    STScriptedReply ReceiveReward(const QJsonObject &members, const Account &account);
    STScriptedReply ActivityReportData(const QJsonObject &members, const Account &account);
    STScriptedReply SendSmsCode(const QJsonObject &members, const Account &account);
    STScriptedReply ResetPassword(const QJsonObject &members, const Account &account);
    STScriptedReply CheckScanState(const QJsonObject &members, const Account &account);
    STScriptedReply BindEmail(const QJsonObject &members, const Account &account);
    STScriptedReply CancelSubQuestion(const QJsonObject &members, const Account &account);

    // The member answer of a sign-in with a fresh token, or with the token given.
    STScriptedReply SignedIn(const STSampleAccount &account, const QString &token = QString());

    CAccountStore &m_store;
    QString m_cipherKey;
    QString m_baseUrl;
};
