/*
 * Moves a window by its strip: a press records where the pointer and the window are, each move
 * places the window relative to those two points, and the release ends the drag. Dragging is off
 * until setEnabledMouseDrag turns it on.
 */
#include "CStyleWidget.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QMouseEvent>

CStyleWidget::CStyleWidget(QWidget *parent)
    : QFrame(parent)
    , m_pDragTarget(parent)
{
    // Virtual, but called from the constructor, so this class's version runs and not a subclass's
    // override.
    initData();
}

void CStyleWidget::setEnabledMouseDrag(QWidget *, bool enable)
{
    m_bDragEnabled = enable;
}

void CStyleWidget::setBackgroundImage(const QString &path)
{
    m_strBackgroundImage = path;
}

void CStyleWidget::initData()
{
    m_pDesktop = QApplication::desktop();
    const QRect available = m_pDesktop->availableGeometry(this);
    m_nAvailableWidth = available.width();
    m_nAvailableHeight = available.height();
}

void CStyleWidget::SetControlShape(int argument, ENCONTROL_SHAPE shape)
{
    m_nShapeArgument = argument;
    m_shape = shape;
}

void CStyleWidget::mousePressEvent(QMouseEvent *event)
{
    // A strip built without a parent drags the window whose layout it was placed in.
    if (!m_pDragTarget)
        m_pDragTarget = parentWidget();
    if (m_bDragEnabled && event->button() == Qt::LeftButton && m_pDragTarget) {
        m_pressOffset = event->pos();
        m_pressGlobal = event->globalPos();
        m_targetStart = m_pDragTarget->pos();
    }
    QFrame::mousePressEvent(event);
}

void CStyleWidget::mouseMoveEvent(QMouseEvent *event)
{
    // The left button must be the only one held. A window at (100, 100), pressed at global (500,
    // 300) and dragged to (520, 290), moves to (120, 90).
    if (m_bDragEnabled && event->buttons() == Qt::LeftButton && !m_pressOffset.isNull()
        && m_pDragTarget)
        m_pDragTarget->move(m_targetStart + event->globalPos() - m_pressGlobal);
    QFrame::mouseMoveEvent(event);
}

void CStyleWidget::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressOffset = QPoint();
    QFrame::mouseReleaseEvent(event);
}
