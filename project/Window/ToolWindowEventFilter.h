#pragma once
// Raises a tool window (the toast) whenever the window it is installed on is activated, so the
// tool window stays in front of it. A child of the tool window.

#include "kxmember_export.h"

#include <QObject>

class QWidget;

class KXMEMBER_EXPORT ToolWindowEventFilter : public QObject
{
    Q_OBJECT

public:
    explicit ToolWindowEventFilter(QWidget *toolWindow);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_pToolWindow;
};
