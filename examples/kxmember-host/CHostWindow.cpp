/*
 * Shows the facade's signals and member state in the window and mirrors them as lines on standard
 * output. Attach connects the signals through Listen, which turns each argument to text and hands
 * the line to AddSignal. UpdateMemberState, run after each signal and by a timer, reports a state
 * only when it differs from the last one reported. The calls go in order: Attach, which sets the
 * facade the others read, then WatchMemberState, and AnnounceReadyWhenExposed after the window is
 * shown.
 */
#include "CHostWindow.h"

#include "CMemberManager.h"
#include "ExampleSupport.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

constexpr int kSignalsKept = 100;
// Some moves of the member state come without a signal (an offers answer for a visitor).
constexpr int kStatePollMs = 200;

// The compiler picks the overload by the type of each signal argument. The overloads have to stand
// above Listen, because its template finds those for plain types such as bool and int only if they
// are already declared.
QString ArgumentText(bool value)
{
    return value ? "true" : "false";
}

QString ArgumentText(int value)
{
    return QString::number(value);
}

QString ArgumentText(ENActivityRelatedErrorType value)
{
    return QString::number(int(value));
}

// The addresses of the member's pages carry a signed query with the member's token: only where
// they lead is shown, whatever their scheme, or none.
QString ArgumentText(const QString &value)
{
    // Quotes keep an empty argument visible in a line whose parts are joined by spaces.
    if (value.isEmpty())
        return "\"\"";
    // "page?a=1" becomes "page?...", while text without a question mark passes whole.
    const int query = value.indexOf('?');
    return query < 0 ? value : value.left(query) + "?...";
}

// Only the size is shown: 12 bytes read "12-bytes", one word without a space.
QString ArgumentText(const QByteArray &value)
{
    return QString("%1-bytes").arg(value.size());
}

} // namespace

CHostWindow::CHostWindow(QWidget *parent)
    : QWidget(parent)
    , m_pStateLabel(new QLabel(this))
    , m_pSignalList(new QListWidget(this))
{
    setObjectName("host_window");
    setWindowTitle("KXMember host");
    auto *signIn = new QPushButton("Sign in", this);
    signIn->setObjectName("button_sign_in");
    auto *memberCentre = new QPushButton("Member centre", this);
    memberCentre->setObjectName("button_member_centre");
    // m_pMember is null until Attach, so an earlier click does nothing.
    connect(signIn, &QPushButton::clicked, this, [this] {
        if (m_pMember)
            m_pMember->ShowLoginDialog(this, true);
    });
    connect(memberCentre, &QPushButton::clicked, this, [this] {
        if (m_pMember)
            m_pMember->ShowMemberWindow(this);
    });

    m_pStateLabel->setObjectName("label_member_state");
    m_pStateLabel->setWordWrap(true);
    auto *signalsCaption = new QLabel("Latest signals of the member centre", this);
    signalsCaption->setObjectName("label_signals_caption");
    m_pSignalList->setObjectName("list_signals");
    // Long lines wrap instead of scrolling sideways.
    m_pSignalList->setWordWrap(true);
    m_pSignalList->setResizeMode(QListView::Adjust);
    m_pSignalList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(signIn);
    buttons->addWidget(memberCentre);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addLayout(buttons);
    layout->addWidget(m_pStateLabel);
    layout->addWidget(signalsCaption);
    layout->addWidget(m_pSignalList, 1);
    resize(480, 400);
}

// Args is deduced from the signal, so one template serves every signature. The lambda keeps the
// name pointer, not a copy, so the name must outlive the connection, as a string literal does.
template<typename... Args>
void CHostWindow::Listen(void (CMemberManager::*signal)(Args...), const char *name)
{
    connect(m_pMember, signal, this,
            [this, name](Args... arguments) { AddSignal(name, {ArgumentText(arguments)...}); });
}

// Call once: a second call would connect everything again and print each signal twice.
void CHostWindow::Attach(CMemberManager *member)
{
    m_pMember = member;
    Listen(&CMemberManager::SignalMemberStateChanged, "SignalMemberStateChanged");
    Listen(&CMemberManager::SignalRefreshFinished, "SignalRefreshFinished");
    Listen(&CMemberManager::SignalCreateSuccess, "SignalCreateSuccess");
    Listen(&CMemberManager::SignalLoginSuccess, "SignalLoginSuccess");
    Listen(&CMemberManager::SignalMemberError, "SignalMemberError");
    Listen(&CMemberManager::SignalCancelSubscribe, "SignalCancelSubscribe");
    Listen(&CMemberManager::SignalGetCouponCount, "SignalGetCouponCount");
    Listen(&CMemberManager::SignalRefreshSkuFinished, "SignalRefreshSkuFinished");
    Listen(&CMemberManager::SignalCreateInvicodeResult, "SignalCreateInvicodeResult");
    Listen(&CMemberManager::SignalGetActivityResult, "SignalGetActivityResult");
    Listen(&CMemberManager::SignalGetActivityForCurMemberResult,
           "SignalGetActivityForCurMemberResult");
    Listen(&CMemberManager::SignalReceiveAwardResult, "SignalReceiveAwardResult");
    Listen(&CMemberManager::SignalReportMissionResult, "SignalReportMissionResult");
}

// Reports at once, then polls, so a silent change shows within about 200 ms while the event loop
// runs.
void CHostWindow::WatchMemberState()
{
    UpdateMemberState();
    auto *poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, &CHostWindow::UpdateMemberState);
    poll->start(kStatePollMs);
}

void CHostWindow::AddSignal(const QString &name, const QStringList &arguments)
{
    const QString line = (QStringList(name) + arguments).join(' ');
    KXExample::PrintLine("signal " + line);
    m_pSignalList->addItem(line);
    // takeItem gives up the list's ownership, so the row must be deleted here. The 101st line
    // pushes out the oldest.
    while (m_pSignalList->count() > kSignalsKept)
        delete m_pSignalList->takeItem(0);
    m_pSignalList->scrollToBottom();
    // Done last, so a state change that came with a signal is printed after that signal's line.
    UpdateMemberState();
}

void CHostWindow::UpdateMemberState()
{
    const int state = m_pMember->GetMemberState();
    // The reported state starts at -1, so a first state of 0 still counts as a change.
    if (state == m_nReportedState)
        return;
    m_nReportedState = state;
    KXExample::PrintLine(QString("state %1").arg(state));
    QString text = KXExample::MemberStateInWords(state);
    text[0] = text[0].toUpper();
    // The address is read only when the state changes; a new address under the same state leaves
    // the label as it is.
    if (m_pMember->IsLogin())
        text += ", " + m_pMember->GetEmail();
    m_pStateLabel->setText(text);
}

// The native window exists only once the widget has been shown; without one nothing is announced.
// If it is not exposed yet, the event filter waits for that.
void CHostWindow::AnnounceReadyWhenExposed()
{
    QWindow *window = windowHandle();
    if (window && window->isExposed())
        AnnounceReady();
    else if (window)
        window->installEventFilter(this);
}

bool CHostWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Expose also arrives when a window gets hidden, hence the isExposed check. The zero timer
    // lets the current event finish before "ready" is written.
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed())
        QTimer::singleShot(0, this, &CHostWindow::AnnounceReady);
    return QWidget::eventFilter(watched, event);
}

void CHostWindow::AnnounceReady()
{
    // Several Expose events can queue several calls before the first one runs; the flag keeps
    // "ready" to one line.
    if (m_bReady)
        return;
    m_bReady = true;
    windowHandle()->removeEventFilter(this);
    KXExample::PrintLine("ready");
}
