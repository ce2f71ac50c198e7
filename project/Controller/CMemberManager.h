#pragma once
// The one object a host drives the member centre through: start-up, the member state, the
// sign-in dialogs, refreshes and purchase pages. One facade at a time, made by GetInstance and
// owned by the host's parent object, or living until the process ends when it has none.
//
// A host compiles this header alone: it includes only Qt's public headers and Qt-only records.

#include "ENActivityRelatedErrorType.h"
#include "STCacheMemberInfo.h"
#include "STMemberInfo.h"
#include "kxmember_export.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QEventLoop;
class QTimer;
class QWidget;
struct CommonResponseData;

class KXMEMBER_EXPORT CMemberManager : public QObject
{
    Q_OBJECT

public:
    // Makes the facade on the first call; a parent given later is taken only by a facade that
    // has none.
    static CMemberManager *GetInstance(QObject *parent = nullptr);
    // The facade GetInstance made, or null: the library's own windows use it and never make one.
    static CMemberManager *Existing();
    ~CMemberManager() override;

    // On the application's main thread, once per facade; any other call is ignored.
    void InitData(const QString &strProductId, const QString &strBrand,
                  const QString &strProductName, bool bOverseas);
    // Loads the language and, the first time, checks the stored sign-in or fetches the offers.
    // Before InitData it is retried every second with the latest language asked for.
    void SetCurrentLanguage(const QString &strLanguage);

    // 0 signed out, 1 signed in, 2 not confirmed and offline, 3 not confirmed and online.
    int GetMemberState() const;
    bool IsLogin() const;
    QString GetEmail() const;
    QString GetPCUUID() const;
    // "purchased", "logged_in" or "non-logged_in".
    QString GetMemberCurStateForGA() const;

    // While off, the facade opens no dialog of its own; signals still come.
    void EnableUI(bool bEnable);
    void DisableThirdPartyLoginType(const QVector<ENThirdLoginType> &types);
    void SetCheckLoginTimeoutS(int seconds);
    void SetRequestLoginMS(int ms);
    void SetPZBrand(const bool &bPZBrand);
    bool GetPZBrand() const;

    // Modal; each returns at once while its kind of dialog is open or the UI is off.
    void ShowLoginDialog(QWidget *parent, bool bShowLogin);
    // Opens the sign-in dialog with a message, not the member window.
    void OpenMemberWindow(const QString &strMessage, QWidget *parent);
    // The member window, modal; returns at once while it is open or the UI is off.
    void ShowMemberWindow(QWidget *parent);
    // The factory of the offers page the next member windows show; it must make a
    // CLisenceWidgetBase, which the window owns. An empty function restores the window's own.
    void SetCreateLicenseWidgetCallBack(std::function<QWidget *()> factory);
    // A purchase page whose address already holds a query; only https addresses are opened.
    void OpenLicenseUrl(const QString &strUrl, const QString &strData);

    void RefreshMemberInfoAsync();
    // Waits with the event loop running; true when the refresh or the sign-in succeeded.
    bool RefreshMemberInfoSync();
    // Refreshes a signed-in member every interval ms; below 1 stops. A running timer keeps its
    // interval.
    void TimeRefreshMemberInfo(int nInterval);
    // Signs out and prompts on the codes that end a sign-in; on 200 writes the uninstall record
    // unless skipped.
    void DealErrorCode(const int &nErrCode, const bool &bSkip);

    // Activities and invite codes. Each call returns at once: ActivityOk when its request went
    // out, else why it was not sent; the answer follows as the call's signal. bSign sends the
    // member's token and signs the request.
    ENActivityRelatedErrorType CreateInvicode(const QString &strActivity, const QString &strUrl,
                                              const bool &bSign);
    ENActivityRelatedErrorType GetActivityInfo(const QString &strActivity);
    ENActivityRelatedErrorType GetActivityInfoForCurMember(const QString &strInvicode);
    ENActivityRelatedErrorType ReceiveAward(const QString &strInvicode);
    ENActivityRelatedErrorType ReportMission(const QString &strInvicode);
    // A one-shot code for the next sign-in or sign-up, or for the next purchase page; it
    // replaces the mission's previous code.
    void SetInvicodeForMission(const QString &strInvicode, const ENMissionType &eMission);
    // The type the host hears for an answer's code.
    ENActivityRelatedErrorType
    DealActivityErrorCode(const CommonResponseData &stResponseData) const;

signals:
    void SignalMemberStateChanged();
    void SignalRefreshFinished(bool bSuccess);
    void SignalCreateSuccess();
    void SignalLoginSuccess();
    void SignalMemberError(int nErr);
    void SignalCancelSubscribe(bool bSuccess);
    void SignalGetCouponCount(int nCount, QString strUrl);
    void SignalRefreshSkuFinished(bool bSuccess);

    // Activities: the type of the answer, then the activity name or the invite code that the
    // call was made with, so that calls running side by side are told apart.
    void SignalCreateInvicodeResult(ENActivityRelatedErrorType eType, QString strActivity,
                                    QString strInvicode, QString strUrlWithInvicode);
    void SignalGetActivityResult(ENActivityRelatedErrorType eType, QString strActivity,
                                 QByteArray jsonData);
    void SignalGetActivityForCurMemberResult(ENActivityRelatedErrorType eType, QString strInvicode,
                                             QByteArray jsonData);
    void SignalReceiveAwardResult(ENActivityRelatedErrorType eType, QString strInvicode);
    void SignalReportMissionResult(ENActivityRelatedErrorType eType, QString strInvicode);

public slots:
    void SlotLoginResult(int nErrCode, QString strToken, bool bSilence);
    void SlotCreateResult(int nErrCode, QString strToken);
    void SlotMemberInfoResult(int nErrCode);
    void SlotLogoutResult(int nErrCode);
    void SlotCancelSubscribe(const CommonResponseData &struResponseData,
                             const QString &discountValue, const QString &discountCode);
    void SlotGetCouponCount(int nErrCode, int nCount);
    void SlotRefreshSkuResult(int nErrCode);
    void SlotRecordGuestInfoResult(int nErrCode, const QString &strGuestId);

    void SlotCreateInvicodeResult(const CommonResponseData &stResponseData,
                                  const QString &strInvicode, const QString &strUrlWithInvicode);

private:
    explicit CMemberManager(QObject *parent = nullptr);
    void InitConnect();

    // The start-up steps of the first language call, and the refresh of the later ones.
    void StartMember(bool bFirst);
    void StartVisitor(bool bFirst);
    // One pending retry while the product id is missing, carrying the latest language.
    void RetryLanguageLater(const QString &strLanguage);

    // The sign-in dialog, modal; false when the facade died while it was open.
    bool RunLoginDialog(bool *pFlag, const QString &strMessage, QWidget *parent, bool bShowLogin);
    // The sign-in prompt with the translated text; false when the facade died meanwhile.
    bool ShowLoginPrompt(const QString &strText);
    // The prompt, then SignalMemberError unless the facade died in it.
    void PromptAndReport(const QString &strText, int nErr);
    void FollowUpSignIn();
    // After the member window: the offers of a visitor, also of one who signed out in it.
    void RefreshOffersAfterWindow(bool bSignedOut);
    void AnnounceStateChange(bool bChanged, const char *strWhat);
    void WriteUninstallRecord() const;
    void OnCheckThirdPartyAuthResult(const CommonResponseData &stResponseData,
                                     const QStringList &names);
    void OnCheckLoginResult(const CommonResponseData &stResponseData);
    void OnRefreshTick();

    // The handler's activity results, handed on as the facade's signals.
    void ForwardGetActivityResult(const CommonResponseData &stResponseData,
                                  const QByteArray &jsonData);
    void ForwardGetActivityForCurMemberResult(const CommonResponseData &stResponseData,
                                              const QByteArray &jsonData);
    void ForwardReceiveAwardResult(const CommonResponseData &stResponseData);
    void ForwardReportMissionResult(const CommonResponseData &stResponseData);

    static CMemberManager *m_pInstance;

    bool m_bEnableUI = true;
    QTimer *m_pRefreshTimer = nullptr;

    QTimer *m_pLanguageRetryTimer = nullptr;
    QString m_strPendingLanguage;
    // The synchronous refresh's wait, ended by the sign-in result it waits for.
    QEventLoop *m_pSyncLoginLoop = nullptr;
    std::function<QWidget *()> m_createLicenseWidgetCallBack;
};
