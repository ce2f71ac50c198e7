/*
 * Runs a push button in one of two forms, fixed by the constructor: the gif form creates two
 * labels and a movie, the countdown form a timer. The methods tell the forms apart by which of
 * these pointers is null. A countdown goes from startTime(true) to showTime(), which starts the
 * one-shot timer again until the count reaches 0, then enables the button and restores the text
 * kept by setText().
 */
#include "CGifButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QTimer>

namespace {

const int kGifSide = 16;
const int kStepMs = 1000;

} // namespace

CGifButton::CGifButton(const QString &strGifPath, QWidget *parent)
    : QPushButton(parent)
    , m_pGifLabel(new QLabel(this))
    , m_pTextLabel(new QLabel(this))
    , m_pMovie(new QMovie(strGifPath, QByteArray(), m_pGifLabel))
{
    m_pMovie->setScaledSize(QSize(kGifSide, kGifSide));
    m_pGifLabel->setFixedSize(kGifSide, kGifSide);
    m_pGifLabel->setMovie(m_pMovie);
    m_pGifLabel->hide();
    m_pTextLabel->setObjectName("button_text");
    m_pTextLabel->setAlignment(Qt::AlignCenter);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(m_pGifLabel);
    layout->addWidget(m_pTextLabel);
    layout->addStretch();
}

CGifButton::CGifButton(int nSeconds, QWidget *parent)
    : QPushButton(parent)
    , m_nSeconds(nSeconds)
    , m_pStepTimer(new QTimer(this))
{
    m_pStepTimer->setSingleShot(true);
    m_pStepTimer->setInterval(kStepMs);
    m_pStepTimer->setTimerType(Qt::PreciseTimer);
    connect(m_pStepTimer, &QTimer::timeout, this, [this] { showTime(m_nRemaining - 1); });
}

void CGifButton::showGif(bool show)
{
    if (!m_pGifLabel)
        return;
    m_pGifLabel->setVisible(show);
    const bool running = m_pMovie->state() == QMovie::Running;
    if (show && !running)
        m_pMovie->start();
    else if (!show && running)
        m_pMovie->stop();
}

void CGifButton::setText(const QString &text)
{
    if (m_pTextLabel) {
        m_pTextLabel->setText(text);
        return;
    }
    m_strText = text;
    QPushButton::setText(text);
}

void CGifButton::UpdateText(const QString &text)
{
    QPushButton::setText(text);
}

void CGifButton::startTime(bool start)
{
    if (!m_pStepTimer)
        return;
    // A pending step is left to run out: showTime() then sees the flag and ends the countdown, so
    // the button stays disabled for up to one more second.
    m_bStop = !start;
    if (!start)
        return;
    setEnabled(false);
    showTime(m_nSeconds);
}

void CGifButton::showTime(int n)
{
    if (!m_pStepTimer)
        return;
    m_nRemaining = n;
    QPushButton::setText(QString("%1s").arg(m_nRemaining));
    // Ends the count whatever is left of it. The flag is true at first, so a direct call without
    // startTime(true) ends at once.
    if (m_bStop)
        m_nRemaining = 0;
    if (m_nRemaining > 0) {
        m_pStepTimer->start();
        return;
    }
    setEnabled(true);
    QPushButton::setText(QString("%1").arg(m_strText));
}
