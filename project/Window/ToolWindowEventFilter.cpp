/*
 * Raises the tool window on activation and hands each event on to the base filter, so the watched
 * window still receives it.
 */
#include "ToolWindowEventFilter.h"

#include <QEvent>
#include <QWidget>

ToolWindowEventFilter::ToolWindowEventFilter(QWidget *toolWindow)
    : QObject(toolWindow)
    , m_pToolWindow(toolWindow)
{ }

bool ToolWindowEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        m_pToolWindow->raise();
    return QObject::eventFilter(watched, event);
}
