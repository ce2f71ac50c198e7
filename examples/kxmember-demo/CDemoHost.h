#pragma once
// The example host: starts the member library as a host application does and walks the request
// handler through sign-in, profile, benefits, offers, coupon count and sign-out, printing every
// step with its result code in words. Made by main; quits the application when done.

#include <QObject>
#include <QString>
#include <QStringList>

class CDemoHost : public QObject
{
    Q_OBJECT

public:
    CDemoHost(const QString &strEmail, const QString &strPassword, QObject *parent = nullptr);

    // Starts the first step once the event loop runs; the application quits with 0 once every step
    // succeeded, with 1 at the first step that did not.
    void Start();

    // What the library needs before the first request, as the member facade will do it.
    static void StartLibrary();

private:
    struct STStep
    {
        const char *title;
        void (CDemoHost::*start)();
    };

    void SignIn();
    void RefreshProfile();
    void RefreshBenefits();
    void RefreshOffers();
    void CountCoupons();
    void SignOut();

    void OnLoginResult(int nErrCode, const QString &strToken, bool bSilence,
                       int hasRegisterPassword);
    void OnMemberInfoResult(int nErrCode);
    void OnSkuResult(int nErrCode);
    void OnCouponCountResult(int nErrCode, int nCount);
    void OnLogoutResult(int nErrCode);

    // Prints the current step's outcome; on success the next step starts once this result has
    // been handled everywhere, else the application quits with 1.
    void FinishStep(int nErrCode, const QStringList &details = {});
    void StartStep(int index);

    static const STStep s_steps[];
    static const int s_stepCount;

    QString m_strEmail;
    QString m_strPassword;
    int m_nStep = -1;
};
