/*
 * Drives the member library through a fixed table of steps and prints each result, quitting the
 * application after the last step or at the first failure. Signals from the facade and the handler
 * go through Arrive into one queue of codes per event. TryFinishStep compares the current step's
 * awaited events with those queues, and FinishStep prints the outcome and posts the next StartStep
 * to the event loop. m_nStep ties them together: the row's index while a step runs, -1 before the
 * first and between steps, and s_stepCount + 1 after a failed result.
 */
#include "CDemoHost.h"

#include "CMemberHandler.h"
#include "CMemberManager.h"
#include "CUrlConfig.h"
#include "ExampleSupport.h"

#include <QCoreApplication>
#include <QHash>
#include <QTimer>

#include <iterator>

namespace {

// No step of the demo waits longer than the transport's own time-out and a little more.
constexpr int kStepTimeoutMs = 30000;
// A facade signal that carries no code reports a failure with this one.
constexpr int kFailed = -1;

// The codes of the account service and the library, as a host developer reads them.
QString CodeInWords(int code)
{
    static const QHash<int, QString> words = {
        {200, "success"},
        {199, "no usable answer: the service is unreachable or its answer unreadable"},
        {kFailed, "failed"},
        {401, "sign-in expired"},
        {402, "signed in on another computer"},
        {405, "password changed"},
        {409, "wrong password"},
        {410, "no account with this e-mail address"},
        {412, "not a valid e-mail address"},
        {500, "timed out"},
        {501, "cancelled"},
    };
    // A code outside the table, such as 403, is worded as a refusal by the service.
    return words.value(code, "refused by the account service");
}

int CodeOf(bool bSuccess)
{
    // Puts a plain success flag on the code scale that TryFinishStep tests, where 200 alone means
    // success.
    return bSuccess ? 200 : kFailed;
}

QString YesNo(bool value)
{
    return value ? "yes" : "no";
}

const STMemberInfo &Member()
{
    // Read through the handler at each call, so the details show the member as it stands when a
    // step finishes. GetMemberInfo must not return null here.
    return *CMemberHandler::GetInstance()->GetMemberInfo();
}

CMemberHandler *Handler()
{
    return CMemberHandler::GetInstance();
}

} // namespace

// The rows run from top to bottom. Those with a null start wait for results that the sign-in set
// going, so they must stay after it. An event listed in several rows, such as StateChanged, needs
// one arrival for each of them.
const CDemoHost::STStep CDemoHost::s_steps[] = {
    {"Start the member centre (guest report, offers for a visitor)",
     &CDemoHost::StartMemberCentre,
     {EEvent::GuestReport, EEvent::Offers, EEvent::StateChanged},
     &CDemoHost::StartDetails},
    {"Sign in with e-mail and password",
     &CDemoHost::SignIn,
     {EEvent::SignIn, EEvent::LoginSuccess, EEvent::StateChanged},
     &CDemoHost::SignInDetails},
    {"Profile and benefits, fetched by the facade after the sign-in",
     nullptr,
     {EEvent::Refresh},
     &CDemoHost::ProfileDetails},
    {"Coupon count, fetched by the facade after the sign-in",
     nullptr,
     {EEvent::Coupons},
     &CDemoHost::CouponDetails},
    {"Benefits, refreshed synchronously",
     &CDemoHost::RefreshBenefitsSync,
     {EEvent::BenefitsSync},
     &CDemoHost::BenefitDetails},
    {"Offers of the member window",
     &CDemoHost::RefreshOffers,
     {EEvent::Offers},
     &CDemoHost::OfferDetails},
    {"Sign out",
     &CDemoHost::SignOut,
     {EEvent::SignOut, EEvent::StateChanged},
     &CDemoHost::SignOutDetails},
};
// Must stay below the table: the header declares the array without a length, so its size is known
// only once the rows are defined.
const int CDemoHost::s_stepCount = int(std::size(s_steps));

CDemoHost::CDemoHost(const QString &strEmail, const QString &strPassword, QObject *parent)
    : QObject(parent)
    , m_pMember(CMemberManager::GetInstance(this))
    , m_pWatchdog(new QTimer(this))
    , m_strEmail(strEmail)
    , m_strPassword(strPassword)
{
    // One timer serves all the steps: StartStep restarts it and FinishStep stops it.
    m_pWatchdog->setSingleShot(true);
    m_pWatchdog->setInterval(kStepTimeoutMs);
    connect(m_pWatchdog, &QTimer::timeout, this, [] {
        KXExample::PrintLine(QString("      no answer within %1 s").arg(kStepTimeoutMs / 1000));
        QCoreApplication::exit(1);
    });
    ListenToFacade();
    ListenToHandler();
}

void CDemoHost::ListenToFacade()
{
    // This signal carries no result, so its arrival alone counts as success.
    connect(m_pMember, &CMemberManager::SignalMemberStateChanged, this,
            [this] { Arrive(EEvent::StateChanged, 200); });
    connect(m_pMember, &CMemberManager::SignalRefreshSkuFinished, this,
            [this](bool bSuccess) { Arrive(EEvent::Offers, CodeOf(bSuccess)); });
    connect(m_pMember, &CMemberManager::SignalLoginSuccess, this,
            [this] { Arrive(EEvent::LoginSuccess, 200); });
    connect(m_pMember, &CMemberManager::SignalRefreshFinished, this,
            [this](bool bSuccess) { Arrive(EEvent::Refresh, CodeOf(bSuccess)); });
    // The address of the coupons page carries the member's token, so it is not printed.
    connect(m_pMember, &CMemberManager::SignalGetCouponCount, this, [this](int nCount) {
        // Stored before Arrive, which may finish the step at once and have CouponDetails read the
        // count.
        m_nCouponCount = nCount;
        Arrive(EEvent::Coupons, 200);
    });
}

// The results that the facade passes on without their codes, and those of the handler's calls
// that the demo makes itself, as the dialogs listen to them.
void CDemoHost::ListenToHandler()
{
    connect(Handler(), &CMemberHandler::SignalRecordGuestInfoResult, this,
            [this](int nErrCode, const QString &strGuestId) {
                // Stored first for the same reason: StartDetails prints it as soon as the step
                // completes.
                m_strGuestId = strGuestId;
                Arrive(EEvent::GuestReport, nErrCode);
            });
    connect(Handler(), &CMemberHandler::SignalLoginResult, this,
            [this](int nErrCode) { Arrive(EEvent::SignIn, nErrCode); });
    connect(Handler(), &CMemberHandler::SignalLogoutResult, this,
            [this](int nErrCode) { Arrive(EEvent::SignOut, nErrCode); });
}

void CDemoHost::Start()
{
    KXExample::PrintLine(QString("KXMember demo host, account service at %1")
                             .arg(CUrlConfig::GetUrl(AccountInterface)));
    // Posted rather than called, because main calls this before exec, and QCoreApplication::exit
    // has no effect until the event loop runs.
    QTimer::singleShot(0, this, [this] { StartStep(0); });
}

void CDemoHost::StartStep(int index)
{
    m_nStep = index;
    // With seven rows the indexes run from 0 to 6, so index 7 means that the last step has
    // succeeded.
    if (m_nStep == s_stepCount) {
        m_pWatchdog->stop();
        KXExample::PrintLine("Every step succeeded.");
        QCoreApplication::exit(0);
        return;
    }
    KXExample::PrintLine(
        QString("[%1/%2] %3").arg(m_nStep + 1).arg(s_stepCount).arg(s_steps[m_nStep].title));
    // Armed before the step's own method runs, because that method may already finish the step and
    // stop the timer; arming it afterwards would leave it running with no step to watch.
    m_pWatchdog->start();
    const STStep &step = s_steps[m_nStep];
    if (step.start != nullptr)
        (this->*step.start)();
    // Completes a step whose events were all queued before it began. If the method above has
    // already finished the step, m_nStep is out of range by now and this call does nothing.
    TryFinishStep();
}

void CDemoHost::Arrive(EEvent event, int nCode)
{
    // Queued even when no step runs or the current one does not await it, so that a later step can
    // take it.
    m_arrived[event].enqueue(nCode);
    TryFinishStep();
}

void CDemoHost::TryFinishStep()
{
    // Between steps and after a failure there is nothing to finish; arrivals just stay in their
    // queues.
    if (m_nStep < 0 || m_nStep >= s_stepCount)
        return;
    const STStep &step = s_steps[m_nStep];
    int code = 200;
    bool complete = true;
    // Looks only at the oldest code of each awaited event and removes nothing yet, since the step
    // may have to go on waiting. For the sign-in, a lone SignIn with 409 leaves complete false but
    // sets code to 409, which ends the step; a lone SignIn with 200 keeps it waiting. If several
    // events failed, the last one in the row's order gives the code.
    for (EEvent event : step.awaited) {
        const QQueue<int> arrived = m_arrived.value(event);
        if (arrived.isEmpty())
            complete = false;
        else if (arrived.head() != 200)
            code = arrived.head();
    }
    // A failure ends the step at once; the rest of its events may never come.
    if (!complete && code == 200)
        return;
    // Takes one arrival per awaited event and leaves further ones for later steps. A queue can be
    // empty here when a failure ended the step early.
    for (EEvent event : step.awaited) {
        if (!m_arrived[event].isEmpty())
            m_arrived[event].dequeue();
    }
    // The details are gathered on success only, as after a failure the member's data may not be
    // there.
    FinishStep(code, code == 200 ? (this->*step.details)() : QStringList());
}

void CDemoHost::FinishStep(int nErrCode, const QStringList &details)
{
    m_pWatchdog->stop();
    KXExample::PrintLine(QString("      result %1: %2").arg(nErrCode).arg(CodeInWords(nErrCode)));
    if (nErrCode != 200) {
        // Moves past both the range check in TryFinishStep and the end test in StartStep, so
        // events that still arrive before the loop quits cannot finish a step or report success.
        m_nStep = s_stepCount + 1;
        QCoreApplication::exit(1);
        return;
    }
    for (const QString &line : details)
        KXExample::PrintLine("      " + line);
    // Kept in a local and captured by value, because m_nStep is reset before the timer fires.
    const int next = m_nStep + 1;
    // The step counts as running until the next one starts, so a late result is not taken early.
    m_nStep = -1;
    // Later, so every receiver of this result has run before the next request starts.
    QTimer::singleShot(0, this, [this, next] { StartStep(next); });
}

// The calls return without a result of their own for the step; it ends when the guest report, the
// offers and the state change have all arrived.
void CDemoHost::StartMemberCentre()
{
    // Product id, brand, product name and the overseas service.
    m_pMember->InitData("p7", "kxdemo", "KXMemberDemo", true);
    m_pMember->SetCurrentLanguage("English");
}

void CDemoHost::SignIn()
{
    // A false return ends the step here instead of leaving it to the watchdog. Otherwise the
    // outcome comes through SignalLoginResult.
    if (!Handler()->LogIn(m_strEmail, m_strPassword, QString(), QString()))
        FinishStep(kFailed, {});
}

// The result is a return value, so this method makes the awaited event itself. Facade signals
// handled during the wait are queued as usual and cannot end this step, which awaits BenefitsSync
// alone.
void CDemoHost::RefreshBenefitsSync()
{
    // Waits in a local event loop until the benefits list is answered.
    Arrive(EEvent::BenefitsSync, CodeOf(m_pMember->RefreshMemberInfoSync()));
}

// The request goes to the handler, but the step ends on the facade's SignalRefreshSkuFinished,
// which arrives as Offers.
void CDemoHost::RefreshOffers()
{
    // As the member window asks for them when it opens.
    Handler()->RefreshLicenseInfo();
}

// Ends on two signals: the handler's logout result and the facade's state change.
void CDemoHost::SignOut()
{
    // As the member window's sign-out does: tells the service, then the facade clears the member.
    Handler()->LogOut(true);
}

QStringList CDemoHost::StartDetails() const
{
    return {QString("guest identifier %1 reported, the service's guest id: %2")
                .arg(qApp->property("guest_uuid").toString(), m_strGuestId),
            QString("%1 offers for a visitor").arg(Member().license.size()),
            KXExample::MemberStateInWords(m_pMember->GetMemberState())};
}

QStringList CDemoHost::SignInDetails() const
{
    return {
        QString("signed in as %1, member id %2").arg(m_pMember->GetEmail()).arg(Member().member_id),
        "the token is kept in the credential store, never printed",
        KXExample::MemberStateInWords(m_pMember->GetMemberState()),
        "analytics label: " + m_pMember->GetMemberCurStateForGA()};
}

QStringList CDemoHost::ProfileDetails() const
{
    // The benefit lines are shared with the synchronous refresh step, so both steps print them in
    // the same form.
    return QStringList {QString("name: %1, e-mail: %2").arg(Member().member_name, Member().email),
                        QString("VIP member: %1, VIP of this product: %2")
                            .arg(YesNo(Member().is_member_vip), YesNo(Member().is_product_vip))}
    + BenefitDetails();
}

QStringList CDemoHost::CouponDetails() const
{
    return {QString("%1 coupons received").arg(m_nCouponCount)};
}

QStringList CDemoHost::BenefitDetails() const
{
    QStringList lines;
    // Each benefit gives one line, followed by an indented line per quantity item. An
    // avalible_state other than 1 is worded as expired, and no benefits give no lines.
    for (const STPermissionInfo &benefit : Member().permission) {
        QString line
            = QString("%1: %2 %3")
                  .arg(benefit.name, benefit.avalible_state == 1 ? "valid until" : "expired on",
                       benefit.expires);
        if (benefit.subscribe_state == 1)
            line += ", renews automatically";
        lines << line;
        for (const STPermissionItem &item : benefit.permission_item)
            lines << QString("  %1: %2 %3 left")
                         .arg(item.item_name, item.avalibleAndTotal_text, item.unit);
    }
    return lines;
}

QStringList CDemoHost::OfferDetails() const
{
    QStringList lines;
    // One line per offer with its prices joined by commas; an offer without items shows just its
    // name and a colon.
    for (const STLicenseInfo &offer : Member().license) {
        QStringList prices;
        for (const STLicenseItem &item : offer.item)
            prices << QString("%1 %2").arg(item.item_name, item.real_price);
        lines << QString("%1: %2").arg(offer.license_name, prices.join(", "));
    }
    return lines;
}

QStringList CDemoHost::SignOutDetails() const
{
    // Read after both sign-out events have arrived, so it shows the state that the sign-out left.
    return {KXExample::MemberStateInWords(m_pMember->GetMemberState())};
}
