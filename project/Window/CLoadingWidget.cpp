/*
 * Covers a parent widget with a veil and a centred gif while it is busy. The parent is both owner
 * and watched object: an event filter on it refits the overlay after a resize. The movie's running
 * state tells whether the overlay is up, so resizes are ignored while it is down.
 */
#include "CLoadingWidget.h"

#include "CPathConfig.h"

#include <QEvent>
#include <QLabel>
#include <QMovie>
#include <QWidget>

namespace {

const int kGifSide = 40;

} // namespace

CLoadingWidget::CLoadingWidget(int nMargin, QWidget *parent)
    : QObject(parent)
    , m_nMargin(nMargin)
{
    if (parent)
        parent->installEventFilter(this);
}

QWidget *CLoadingWidget::ParentWidget() const
{
    return qobject_cast<QWidget *>(parent());
}

bool CLoadingWidget::IsRunning() const
{
    // The movie is null until the first Loading call.
    return m_pMovie && m_pMovie->state() == QMovie::Running;
}

void CLoadingWidget::Loading(bool bLoading)
{
    QWidget *covered = ParentWidget();
    if (!covered)
        return;
    if (!m_pMovie) {
        m_pGifLabel = new QLabel(covered);
        m_pMaskLabel = new QLabel(covered);
        m_pMovie = new QMovie(CPathConfig::GetImgPath() + "loading_info.gif", QByteArray(), this);
        m_pMovie->setScaledSize(QSize(kGifSide, kGifSide));
        m_pMaskLabel->setStyleSheet("QLabel{background-color:rgba(255,255,255,50%);}");
        m_pGifLabel->setFixedSize(kGifSide, kGifSide);
        m_pGifLabel->setMovie(m_pMovie);
    }
    m_pGifLabel->setVisible(bLoading);
    m_pMaskLabel->setVisible(bLoading);

    if (!bLoading) {
        if (IsRunning())
            m_pMovie->stop();
        return;
    }
    // A repeated request leaves the running gif alone instead of starting it over.
    if (IsRunning())
        return;
    // Above whatever the parent gained since, the gif above the veil.
    m_pMaskLabel->raise();
    m_pGifLabel->raise();
    // Resizes that came while the gif stood still were skipped, so the geometry is worked out
    // afresh on each start.
    Place(covered);
    m_pMovie->start();
}

void CLoadingWidget::AdjustWidgetSize()
{
    QWidget *covered = ParentWidget();
    if (covered && IsRunning())
        Place(covered);
}

void CLoadingWidget::Place(QWidget *covered)
{
    // With a margin of 10 over a 400 x 300 parent, the veil is 380 x 280 at (10, 10) and the gif
    // sits at (180, 130).
    m_pMaskLabel->resize(covered->width() - 2 * m_nMargin, covered->height() - 2 * m_nMargin);
    m_pMaskLabel->move(m_nMargin, m_nMargin);
    m_pGifLabel->move(covered->width() / 2 - kGifSide / 2, covered->height() / 2 - kGifSide / 2);
}

bool CLoadingWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The parent already has its new size when this event arrives; the event is passed on, not
    // consumed.
    if (watched == parent() && event->type() == QEvent::Resize)
        AdjustWidgetSize();
    return QObject::eventFilter(watched, event);
}
