/*
 * Runs a toast from request to deletion. ShowPopup claims the showing flag kept by CWidgetSupport,
 * then creates, places and starts the toast; a timer later calls FadeOut, which closes and deletes
 * it. The destructor releases the flag, so a toast destroyed early along with its parent does not
 * block the next one.
 */
#include "CTipBubbleWindow.h"

#include "CWidgetSupport.h"
#include "KXMemberLogging.h"
#include "ToolWindowEventFilter.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>

namespace member_control {

namespace {

constexpr int kFadeMs = 1000;
constexpr int kHoldMs = 3000;

QPropertyAnimation *Fade(QWidget *window, double from, double to)
{
    auto *animation = new QPropertyAnimation(window, "windowOpacity", window);
    animation->setDuration(kFadeMs);
    animation->setStartValue(from);
    animation->setEndValue(to);
    // The animation deletes itself when it stops, so the returned pointer is good only for
    // connecting to it straight away.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

} // namespace

CTipBubbleWindow::CTipBubbleWindow(QWidget *parent)
    : QWidget(parent)
    , m_pLabel(new QLabel(this))
{
    m_pLabel->setObjectName("bubble_label");
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_pLabel);
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
}

CTipBubbleWindow::~CTipBubbleWindow()
{
    CWidgetSupport::Instance()->SetTipShowing(false);
    qCDebug(kxmember) << "CTipBubbleWindow destructor" << QDateTime::currentDateTime();
}

void CTipBubbleWindow::ShowPopup(const TipInfo &info, QWidget *parent)
{
    if (!parent || CWidgetSupport::Instance()->IsTipShowing())
        return;
    CWidgetSupport::Instance()->SetTipShowing(true);
    auto *tip = new CTipBubbleWindow(parent);
    tip->m_pLabel->setText(info.text);
    tip->adjustSize();
    // A tool window is positioned in screen coordinates, hence the mapping. The width is final
    // only after adjustSize: a toast of 200 over a parent of 800 starts 300 from its left edge.
    tip->move(parent->mapToGlobal(QPoint((parent->width() - tip->width()) / 2, info.y)));
    // The hold includes the fade-in: the toast is opaque from about 1000 to 3000 ms and gone at
    // about 4000.
    tip->showAnimation(kHoldMs);
}

void CTipBubbleWindow::showAnimation(int holdMs)
{
    // macOS otherwise hides tool windows while the application is inactive.
    setAttribute(Qt::WA_MacAlwaysShowToolWindow);
    if (QWidget *owner = parentWidget())
        owner->installEventFilter(new ToolWindowEventFilter(this));
    // Started before show() so that the window first appears at opacity 0 instead of flashing at
    // full strength.
    Fade(this, 0, 1);
    show();

    // The hub outlives every toast, so the timer always fires and can tell a toast that is gone.
    // Precise: a coarse timer may end the hold early.
    const QPointer<CTipBubbleWindow> self(this);
    QTimer::singleShot(holdMs, Qt::PreciseTimer, CWidgetSupport::Instance(), [self] {
        if (self)
            self->FadeOut();
        else
            qCDebug(kxmember) << "CTipBubbleWindow has been destructor"
                              << QDateTime::currentDateTime();
    });
}

void CTipBubbleWindow::FadeOut()
{
    // The animation is the toast's child: it cannot finish after the toast is gone.
    connect(Fade(this, 1, 0), &QAbstractAnimation::finished, this, [this] {
        close();
        // Deferred because this runs inside a signal of the animation, a child that deleting the
        // toast would destroy.
        deleteLater();
    });
}

void CTipBubbleWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The window's own background is translucent, so this fill, about 70 percent black, is the
    // whole backdrop.
    painter.setBrush(QColor(0, 0, 0, 178));
    painter.drawRoundedRect(rect(), 10, 10, Qt::AbsoluteSize);
}

} // namespace member_control
