#include "CAntialliasingMovieLabel.h"

#include <QDir>
#include <QMovie>
#include <QPainter>
#include <QTimer>

CAntialliasingMovieLabel::CAntialliasingMovieLabel(QWidget *parent)
    : QLabel(parent)
{ }

void CAntialliasingMovieLabel::InitData()
{
    m_nIndex = 0;
    m_listFiles.clear();
    // A forgotten timer that still ran would step the next folder's frames as well.
    if (m_pTimer) {
        m_pTimer->stop();
        m_pTimer->deleteLater();
        m_pTimer = nullptr;
    }
}

void CAntialliasingMovieLabel::SetPngDirPath(const QString &strDir, int nCycleMs)
{
    m_strDir = strDir;
    m_nIndex = 0;
    m_listFiles.clear();
    const QFileInfoList entries
        = QDir(strDir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isFile())
            m_listFiles.append(entry.fileName());
    }
    if (m_listFiles.isEmpty())
        return;
    if (!m_pTimer) {
        m_pTimer = new QTimer(this);
        connect(m_pTimer, &QTimer::timeout, this, &CAntialliasingMovieLabel::SlotGifTimeout);
    }
    // An interval of 0 would fire on every pass of the event loop.
    m_pTimer->setInterval(qMax(1, nCycleMs / m_listFiles.size()));
}

void CAntialliasingMovieLabel::StartGifTimer()
{
    if (m_pTimer)
        m_pTimer->start();
}

void CAntialliasingMovieLabel::StopGifTimer()
{
    if (m_pTimer)
        m_pTimer->stop();
}

void CAntialliasingMovieLabel::SlotGifTimeout()
{
    if (m_listFiles.isEmpty())
        return;
    if (m_nIndex >= m_listFiles.size())
        m_nIndex = 0;
    setStyleSheet(QString("CAntialliasingMovieLabel { border-image: url(%1/%2);}")
                      .arg(m_strDir, m_listFiles.at(m_nIndex)));
    ++m_nIndex;
}

void CAntialliasingMovieLabel::paintEvent(QPaintEvent *event)
{
    QMovie *frames = movie();
    if (!frames || !frames->isValid()) {
        QLabel::paintEvent(event);
        return;
    }
    {
        QPainter painter(this);
        // Drawn over what lies beneath: a transparent part of a frame must not punch a hole.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPixmap frame = frames->currentPixmap();
        painter.drawPixmap(0, 0,
                           hasScaledContents() ? frame.scaled(size(), Qt::IgnoreAspectRatio,
                                                              Qt::SmoothTransformation)
                                               : frame);
    }
    // The label's own painting less its movie, which would cover the smooth frame with a
    // coarsely scaled one.
    QFrame::paintEvent(event);
}
