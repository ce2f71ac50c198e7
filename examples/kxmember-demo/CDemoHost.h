#pragma once
// The console example host: starts the member centre through its facade, as a host application
// does, and walks through the facade's start-up, a sign-in with e-mail and password, the
// member's data that the member window shows, a synchronous refresh and the sign-out, printing
// every step with its result in words. The credential sign-in and sign-out call the request
// handler, as the sign-in dialog and the member window do. Made by main, which it quits.

#include <QMap>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QVector>

class CMemberManager;
class QTimer;

class CDemoHost : public QObject
{
    Q_OBJECT

public:
    CDemoHost(const QString &strEmail, const QString &strPassword, QObject *parent = nullptr);

    // Starts the first step once the event loop runs; the application quits with 0 once every step
    // succeeded, with 1 at the first step that did not.
    void Start();

private:
    // What a step waits for; each arrival is taken by one step, so a result that comes before
    // its step starts (the facade's follow-up requests run on their own) is not lost.
    enum class EEvent
    {
        GuestReport,
        Offers,
        StateChanged,
        SignIn,
        LoginSuccess,
        Refresh,
        Coupons,
        BenefitsSync,
        SignOut,
    };

    struct STStep
    {
        const char *title;
        // What starts the step; null for a result that an earlier step set going.
        void (CDemoHost::*start)();
        QVector<EEvent> awaited;
        QStringList (CDemoHost::*details)() const;
    };

    void StartMemberCentre();
    void SignIn();
    void RefreshBenefitsSync();
    void RefreshOffers();
    void SignOut();

    QStringList StartDetails() const;
    QStringList SignInDetails() const;
    QStringList ProfileDetails() const;
    QStringList CouponDetails() const;
    QStringList BenefitDetails() const;
    QStringList OfferDetails() const;
    QStringList SignOutDetails() const;

    void ListenToFacade();
    void ListenToHandler();
    // Records an event with its code (200 for success) and finishes the step once it has all.
    void Arrive(EEvent event, int nCode);
    void TryFinishStep();
    void FinishStep(int nErrCode, const QStringList &details);
    void StartStep(int index);

    static const STStep s_steps[];
    static const int s_stepCount;

    CMemberManager *m_pMember = nullptr;
    QTimer *m_pWatchdog = nullptr;
    QString m_strEmail;
    QString m_strPassword;
    int m_nStep = -1;
    QMap<EEvent, QQueue<int>> m_arrived;
    QString m_strGuestId;
    int m_nCouponCount = 0;
};
