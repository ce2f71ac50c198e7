#pragma once
// The client of the account service: one method per interface, each adding the envelope and,
// where the interface is signed, the signature, then reading the answer into the member files
// or a result signal. Owned by the request handler; lives and works on the GUI thread.

#include "CConnectProtocol.h"
#include "kxmember_export.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <string>
#include <unordered_map>

class CHttpPostRequest;

class KXMEMBER_EXPORT CConnectServer : public QObject
{
    Q_OBJECT

public:
    enum ENInterfaceIndex
    {
        Login = 0,
        Logout = 1,
        Register = 2,
        Permissions = 3,
        SkuList = 4,
        MemberInfo = 5,
        RecordTime = 7,
        SendCode = 8,
        Unsubscribe = 9,
        CouponCount = 10,
        ReportData = 11,
        CheckTouristsLogin = 12,
        AuthLogin = 14,
        CheckAuth = 15,
        CheckLogin = 16,
        GenInviteCode = 17,
        ActivityInfo = 18,
        ActivityInfoForMember = 19,
        ActivityStatus = 20,
        RewardReceipt = 21,
        ActivityReportData = 22,
        SendSmsCode = 25,
        PasswordReset = 26,
        CheckScanState = 27,
        BindEmail = 28,
        CancelSubQuestion = 29,
    };
    Q_ENUM(ENInterfaceIndex)

    struct InterfaceInfo
    {
        std::string description;
        std::string path;
    };

    // The interfaces of the client road; request objects carry their own path and description.
    static const std::map<int, InterfaceInfo> s_mapInterface;

    enum ENRequestMethod
    {
        MethodGet = 2,
        MethodPost = 4
    };
    static constexpr int kRequestTimeoutMs = 20000;

    // One asynchronous request; requestId comes back in the result map as "requestId".
    struct RequestParam
    {
        int index = 0;
        QString requestId;
        int method = MethodPost;
        int timeout = kRequestTimeoutMs;
        // Off only for the sign-out, whose outcome is just logged.
        bool emitSignal = true;
    };

    // Reads a reply in place of the generic road; it emits and logs the result itself.
    using ReplyCallback = std::function<void(
        const QString &requestId, CConnectServer::ENInterfaceIndex index, const QByteArray &data)>;

    explicit CConnectServer(QObject *parent = nullptr);

    // Called once by the handler, right after construction.
    void SetUrlInfo(const QString &strBaseUrl, const QString &strSourceSite);

    // False, with nothing sent or signalled, while a sign-in is in flight.
    bool LogIn(QJsonObject &body, bool silent);
    // Reports 200 500 ms later whatever the service says: the member is signed out locally.
    void LogOut(QJsonObject &body, bool notify);
    void CreateAccount(QJsonObject &body);
    void RequestPermissionInfoAsync(QJsonObject &body);
    // Waits in a local event loop; true when the benefits were answered with 200.
    bool RequestPermissionInfoSync(QJsonObject &body);
    void RequestLisenceInfo(QJsonObject &body);
    void RequestBaseInfo(QJsonObject &body);
    void RecordDateTime(QJsonObject &body);
    void GetCouponCount(QJsonObject &body);
    void RecordGuestInfo(QJsonObject &body);
    void CheckAccountForGuest(const QString &requestId, QJsonObject &body);
    void GetThirdPartyAuthLoginInfo(const QString &requestId, QJsonObject &body);
    void CheckThirdPartyAuth(const QString &requestId, QJsonObject &body);
    void CreateInvicode(const QString &requestId, QJsonObject &body, const bool &sign);
    void GetActivityInfo(const QString &requestId, QJsonObject &body);
    void GetActivityInfoForCurMember(const QString &requestId, QJsonObject &body);
    // Waits in a local event loop; true when the service calls the invite code usable.
    bool GetActivityStatus(QJsonObject &body);
    void ReceiveReward(const QString &requestId, QJsonObject &body);
    void ReportMission(const QString &requestId, QJsonObject &body);
    void SendSMSCode(QJsonObject &body);
    void ResetPassword(QJsonObject &body);

    // Sends the body as it is; an index outside the interface table sends nothing. A request
    // that the duplicate filter keeps back has no outcome: the equal one in flight answers.
    void RequestInner(const RequestParam &param, QJsonObject &body, ReplyCallback callback);

    // The addresses the uninstall record reports to.
    QString GetRecordInterface() const;
    QString GetRecordInterfaceEx() const;

    // Ends every asynchronous request except the sign-in and the sign-up.
    void StopRequest();

    // The answer readers; each returns the result code and writes only on 200.
    int ParseLoginResult(const QByteArray &answer, const QString &password, bool silent);
    int ParseBaseInfoResult(const QByteArray &answer);
    int ParseLicenseInfoResult(const QByteArray &answer);
    int ParsePermissionInfoResult(const QByteArray &answer,
                                  const QString &informationSources = QString());

signals:
    void signalRequestResult(int interfaceIndex, int errorCode,
                             std::unordered_map<std::string, std::string> mapInfo = {});
    void signalRequestResultWithData(int interfaceIndex, int errorCode,
                                     std::unordered_map<std::string, std::string> mapInfo = {},
                                     QByteArray jsonData = QByteArray());
    void SignalLoginResult(int nErrCode, QString strToken, bool bSilence,
                           int hasRegisterPassword = 1);
    void SignalLogoutResult(int nErrCode);
    void SignalStopRequest();
    void SignalStopLoginOrRegisterRequest();

private:
    struct STPendingRequest;

    // Adds the envelope and, when asked, the signature, then sends. A body that cannot be
    // signed is not sent: its request reports 199, after this call has returned.
    void RequestWithEnvelope(const RequestParam &param, bool sign, QJsonObject &body,
                             ReplyCallback callback = {});
    // A callback that emits the code a reader returns, with an empty map.
    ReplyCallback CodeCallback(std::function<int(const QByteArray &)> reader);

    // Outcome handlers of RequestInner.
    void OnRequestEnd(const STPendingRequest &request, int code, const char *outcome);
    void OnRequestReply(const STPendingRequest &request, const QByteArray &data);
    static void Release(const STPendingRequest &request);
    void EndLogIn(CHttpPostRequest *transport, int code, bool silent);

    void ReadSignUp(const QString &password, const QByteArray &data);
    void ReadCheckAuth(const QString &requestId, const QByteArray &data);
    void ReadActivityInfo(const QString &requestId, ENInterfaceIndex index, const QByteArray &data);

    QUrl InterfaceUrl(int index) const;

    QString m_strBaseUrl;
    QString m_strSourceSite;
};

Q_DECLARE_METATYPE(ResponseMap)
