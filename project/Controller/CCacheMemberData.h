#pragma once
// The in-memory store of the product, computer, guest and member, and the keeper of the member
// state the facade reports. One process-wide object, used on the GUI thread; only the public IP
// is written by the start-up worker.

#include "STCacheMemberInfo.h"
#include "STMemberInfo.h"
#include "kxmember_export.h"

#include <QImage>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class KXMEMBER_EXPORT CCacheMemberData : public QObject
{
    Q_OBJECT

public:
    // Made on the first call, without a parent; lives until the process ends.
    static CCacheMemberData *GetInstance();

    // The facade calls it once, on the main thread. Starts a worker for the public IP and the
    // first-run file and returns without waiting for it.
    void InitData(const QString &strProductId, const QString &strBrand,
                  const QString &strProductName, bool bOverseas);
    void ReadConfigFile(const QString &strLanguage);
    // Reads or makes the brand's guest identifier and publishes it as "guest_uuid".
    QString GetGuestUuid();
    // Keeps the guest identity and writes "GuestDetail.json"; a file that cannot be written is
    // skipped silently.
    void UpdateGuestInfo(const STGuestInfo &info);

    // Empty until the start-up worker has finished, and when the lookup failed.
    QString GetPublicIP() const;

    // True when the member state differs from the one last reported, which it then becomes.
    bool CheckLastMemberState();
    // Signs the member out of the cache and the member files; state and properties stay.
    void ClearMemberData();

    // The guest id, "_" and six random characters, made on first use and kept until cleared.
    QString GetRandomIDForQuickLogin();
    void ClearRandomIDForQuickLogin();

    // Provider names of the account service; unknown names are skipped.
    void SetOnlineSupportedTPLType(const QStringList &names);
    void GetOnlineSupportedTPLType(QVector<ENThirdLoginType> &types) const;
    void DisableThirdPartyLoginType(const QVector<ENThirdLoginType> &types);
    void GetDisabledThirdPartyLoginType(QVector<ENThirdLoginType> &types) const;

    void SetCheckLoginTimeoutS(int seconds) { m_nCheckLoginTimeoutS = seconds; }
    int GetCheckLoginTimeoutS() const { return m_nCheckLoginTimeoutS; }
    void SetRequestLoginMS(int ms) { m_nRequestLoginMS = ms; }
    int GetRequestLoginMS() const { return m_nRequestLoginMS; }
    void SetCheckScanTimeousMS(int ms) { m_nCheckScanTimeoutMS = ms; }
    int GetCheckScanTimeoutMS() const { return m_nCheckScanTimeoutMS; }

    void SetHeadPhotoUrl(const QString &strUrl) { m_strHeadPhotoUrl = strUrl; }
    QString GetHeadPhotoUrl() const { return m_strHeadPhotoUrl; }
    const QImage &GetHeadPhoto() const { return m_imgHeadPhoto; }
    // Fetches the photo and ends in signalUpdateHeadPhoto, also for bytes that are no image;
    // a failed download keeps the old photo and sends nothing. An empty address clears it.
    void RequestDownloadHeadPhoto(const QString &strUrl);

    // Replaces the mission's code; reading it takes it away.
    void SetInvicodeMap(const QString &strCode, const ENMissionType &type);
    QString GetInvicodeByMissionType(const ENMissionType &type);

    // Keeps the reasons in their order, with the other reason (id 1) moved to the end.
    void SetQuestionInfo(const QVector<STReasonInfo> &reasons);
    const QVector<STReasonInfo> &GetQuestionInfo() const { return m_vecReasons; }
    STReportReasonInfo &GetReportReasonInfo() { return m_stReportReason; }

signals:
    void signalUpdateHeadPhoto();

public slots:
    // Each returns whether the member state differs from the one last reported.
    bool SlotLoginResult(int nErrCode, const QString &strToken, bool bSilence);
    bool SlotMemberInfoResult(int nErrCode);
    bool SlotLogoutResult(int nErrCode);

public:
    // Read, and some written, by the facade, the request builders and the windows.
    int m_nMemberState = 0;
    int m_nLastMemberState = 0;
    STMemberInfo m_stMemberInfo;
    QString m_strGuestID;
    QString m_strGuestUuid;
    // Sent as "equipment_code".
    QString m_strComputerID;
    // The host's product id without any "p"; sent as "information_sources" and "pid".
    QString m_strProductID;
    QString m_strBrand;
    QString m_strProductName;
    QString m_strInstallDate;
    // Puts the salt in front of passwords.
    bool m_bPZBrand = false;
    QString m_strLastRunTime;

    // The overseas service variant until InitData says otherwise.
    static bool s_isOverseas;

private:
    CCacheMemberData() = default;

    void SetPublicIP(const QString &strIP);
    // Clears the member, publishes the sign-out and sets state 0.
    void SignOut();

    mutable QMutex m_mutexPublicIP;
    QString m_strPublicIP;

    QString m_strQuickLoginID;
    QVector<ENThirdLoginType> m_vecSupportedTPLType {ThirdLoginGoogle, ThirdLoginApple,
                                                     ThirdLoginFacebook};
    QVector<ENThirdLoginType> m_vecDisabledTPLType;
    int m_nCheckLoginTimeoutS = 600;
    int m_nRequestLoginMS = 10000;
    int m_nCheckScanTimeoutMS = 3000;
    QString m_strHeadPhotoUrl;
    QImage m_imgHeadPhoto;
    QMap<ENMissionType, QString> m_mapInvicode;
    QVector<STReasonInfo> m_vecReasons;
    STReportReasonInfo m_stReportReason;
};
