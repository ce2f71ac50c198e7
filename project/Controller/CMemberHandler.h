#pragma once
// The one place the windows and the facade ask the account service for something: each request
// takes its values from its arguments and the member cache, and every answer comes back as one of
// this object's signals. One process-wide object on the GUI thread; owns the service client.

#include "MemberHandlerRecords.h"
#include "STCacheMemberInfo.h"
#include "STMemberInfo.h"
#include "STRequestRecords.h"
#include "kxmember_export.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <unordered_map>

class CConnectServer;

class KXMEMBER_EXPORT CMemberHandler : public QObject
{
    Q_OBJECT

public:
    // Keyed by the interface index: results of the client road, consulted before the signals.
    using InterfaceCallbackMap = std::unordered_map<
        int, std::function<void(int, const std::unordered_map<std::string, std::string> &)>>;
    // Keyed by the interface index: results of the request objects, each of which the callback
    // releases.
    using RequestCallbackMap = std::unordered_map<
        int, std::function<void(const std::string &, const ConnectResponseInfo &, QObject *)>>;

    // Made on the first call, without a parent (the argument is not used); lives until the
    // process ends.
    static CMemberHandler *GetInstance(QObject *parent = nullptr);
    ~CMemberHandler() override;

    // Read access for the windows: the member cache's own records.
    STMemberInfo *GetMemberInfo() const;
    // A copy of the cache's guest identity, taken anew on every call.
    STGuestInfo *GetGuestInfo();
    QString GetProName() const;
    QString GetBrandName() const;
    bool IsTokenExist() const;
    // A purchase address that already holds a query, with the member's token added.
    QString GetItemBuyUrl(const QString &strUrl) const;
    // Where the uninstall record reports the run times and the guest.
    QString GetRecordTimeUrl() const;
    QString GetRecordTimeUrlEx() const;
    // The address of a page of the account site; extra is appended to the account centre's only.
    // Empty for a type that names no page.
    QString GetUrl(ENUrlType type, const QString &extra = QString()) const;

    // Sign-ins; each is false, with nothing sent, while another one is in flight.
    // Silent, with the stored account.
    bool LogIn();
    // Silent, with the token given or, when it is empty, the stored one.
    bool LogInByToken(const QString &strToken);
    // The password goes encoded, and only when given; the code only when given.
    bool LogIn(const QString &strEmail, const QString &strPassword, const QString &strCode,
               const QString &strInvicode);
    bool LogInByMobile(const QString &strMobile, const QString &strPassword, const QString &strCode,
                       const QString &strInvicode);
    // Without the salt the brand switch asks for, the sign-up and the set-password request are
    // not sent and report 199.
    void CreateAccount(const QString &strEmail, const QString &strPassword,
                       const QString &strFirstName, const QString &strLastName,
                       const QString &strInvicode);
    // Tells the service only when bNotify is set; SignalLogoutResult(200) follows in any case.
    void LogOut(bool bNotify);

    // The profile, then on success the head photo and the benefits list.
    void RefreshMemberInfo();
    // The benefits list in a local event loop; true when it was answered with 200.
    bool RefreshPermissionInfoSync();
    // The offers list, for a visitor too.
    void RefreshLicenseInfo();
    void GetCouponCount(const int &nStatus);
    void RecordDateTime();
    void RecordGuestInfo();
    // Whether a sign-in was completed under the code: provider, QR-code and quick sign-in.
    void CheckAccountForGuest(const QString &strRequestId, const QString &strLoginCode);
    void GetThirdPartyAuthLoginInfo(const QString &strRequestId, const QString &strProvider,
                                    const QString &strLoginCode, const QString &strInvicode);
    void CheckThirdPartyAuth(const QString &strRequestId);
    // nType: 11 for a sign-in code, 5 for cancelling a subscription.
    void SendSMSCode(const QString &strMobile, int nType);
    // An empty current password sets a password for an account that has none.
    void ResetPassword(const QString &strCurrentPassword, const QString &strNewPassword,
                       int nHasPassword);

    // The request-object road.
    void SendEmail(const QString &strEmail, int nType);
    void CancelSubscribe(const STCancelSubInfo &info);
    void CheckLogin(const QString &strRequestId, const QString &strToken);
    void CheckScanState(const QString &strRequestId, const QString &strState);
    void BindAccount(const QString &strRequestId, const QString &strState, const QString &strEmail,
                     const QString &strMobile, const QString &strPassword, const QString &strCode);
    // Stores the reasons in the member cache; signals nothing.
    void GetQuestionForCancelSub();

    // Activities and invite codes; the results carry the activity name or the invite code.
    void CreateInvicode(const QString &strActivity, const QString &strUrl, const bool &bSign);
    void GetActivityInfo(const QString &strActivity);
    void GetActivityInfoForCurMember(const QString &strInvicode);
    void ReceiveReward(const QString &strInvicode);
    void ReportMission(const QString &strInvicode);
    // Waits in a local event loop; true only when the service calls the code usable.
    bool GetActivityStatus(const QString &strInvicode);

signals:
    void SignalLoginResult(int nErrCode, QString strToken, bool bSilence,
                           int hasRegisterPassword = 1);
    void SignalCreateResult(int nErrCode, QString strToken);
    void SignalMemberInfoResult(int nErrCode);
    void SignalCancelSubscribe(CommonResponseData struResponseData, QString couponName,
                               QString couponText, QString unsubInfo);
    // Stops every request in flight except sign-in and sign-up.
    void SignalStopRequest();
    void SignalStopLoginOrRegister();
    void SignalGetCouponCountResult(int nErrCode, int nCount);
    void SignalLogoutResult(int nErrCode);
    void SignalSkuResult(int nErrCode);
    void SignalCheckAccountResult(CommonResponseData struResponseData, QString strLoginCode,
                                  QString strToken, QString email, int needBind);
    void SignalRecordGuestInfoResult(int nErrCode, QString strGuestId);
    void SignalGetThirdPartyAuthLoginInfoResult(CommonResponseData struResponseData, QString url);
    void SignalCheckThirdPartyAuthResult(CommonResponseData struResponseData,
                                         QStringList qLstSupport);
    void SignalCheckLoginResult(CommonResponseData struResponseData);
    void SignalSendCodeResult(CommonResponseData struResponseData);
    void SignalSendSMSCodeResult(CommonResponseData struResponseData);
    void SignalResetPasswordResult(CommonResponseData struResponseData);
    void SignalCheckScanStateResult(CommonResponseData struResponseData, int isTimeout,
                                    int isScanCode);
    void SignalBindAccountResult(CommonResponseData struResponseData, QString strToken,
                                 int hasRegisterPassword = 1);
    void SignalCreateInvicodeResult(CommonResponseData struResponseData, QString strInvicode,
                                    QString strUrlWithInvicode);
    void SignalReceiveAwardResult(CommonResponseData struResponseData);
    void SignalReportMissionResult(CommonResponseData struResponseData);
    void SignalGetActivityInfoResult(CommonResponseData struResponseData, QByteArray jsonData);
    void SignalGetActivityInfoForCurMemberResult(CommonResponseData struResponseData,
                                                 QByteArray jsonData);

public slots:
    // The profile's answer: on 200 the head photo and the benefits list follow.
    void SlotBaseInfoResult(int nErrCode);

private:
    using ResultMap = std::unordered_map<std::string, std::string>;

    explicit CMemberHandler(QObject *parent = nullptr);
    void InitConnect();

    // The dispatchers of the two roads.
    void DispatchInterfaceResult(int interfaceIndex, int errorCode, const ResultMap &mapInfo);
    void DispatchInterfaceResultWithData(int interfaceIndex, int errorCode,
                                         const ResultMap &mapInfo, const QByteArray &jsonData);
    void DispatchRequestResult(const QString &requestId, int interfaceIndex,
                               const ConnectResponseInfo &struResponse, QObject *object);

    // The account-creation callback of interface 2.
    void OnCreateAccountResult(int nErrCode, const ResultMap &mapInfo);
    // The result callbacks of the request objects; each releases the object.
    void OnSendCodeResult(const std::string &requestId, const ConnectResponseInfo &info,
                          QObject *object);
    void OnCancelSubscribeResult(const std::string &requestId, const ConnectResponseInfo &info,
                                 QObject *object);
    void OnCheckLoginResult(const std::string &requestId, const ConnectResponseInfo &info,
                            QObject *object);
    void OnCheckScanStateResult(const std::string &requestId, const ConnectResponseInfo &info,
                                QObject *object);
    void OnBindAccountResult(const std::string &requestId, const ConnectResponseInfo &info,
                             QObject *object);
    void OnQuestionResult(const std::string &requestId, const ConnectResponseInfo &info,
                          QObject *object);

    // A password the brand switch would salt without the salt setting is not sent: the
    // request ends as an unusable answer (199), after the call has returned.
    void ReportNotSent(int interfaceIndex);

    // Registers the callback of the index unless one is registered already.
    void AddRequestCallback(int interfaceIndex,
                            void (CMemberHandler::*callback)(const std::string &,
                                                             const ConnectResponseInfo &,
                                                             QObject *));

    // A body holding the member cache's values for the keys given.
    static QJsonObject CacheBody(const QStringList &keys);
    // The e-mail and mobile sign-ins, which differ only in the account's key.
    bool LogInByAccount(const QString &strAccountKey, const QString &strAccount,
                        const QString &strPassword, const QString &strCode,
                        const QString &strInvicode);
    // The caller's invite code, or else the one-shot code of the sign-in mission.
    static QString InvicodeOrMission(const QString &strInvicode);
    // The body of the profile and benefits requests.
    static QJsonObject MemberBody();

    CConnectServer *m_pConnectServer = nullptr;
    InterfaceCallbackMap m_mapInterfaceCallback;
    RequestCallbackMap m_mapRequestCallback;
    STGuestInfo m_stGuestInfo;
};
