#pragma once
// Base of the title strips: dragging the strip's window with the left button, and a few values
// a strip's owner stores on it.

#include "kxmember_export.h"

#include <QFrame>
#include <QPoint>
#include <QPointer>

class QDesktopWidget;

class KXMEMBER_EXPORT CStyleWidget : public QFrame
{
    Q_OBJECT

public:
    // The system uses no shape; it is only stored.
    enum ENCONTROL_SHAPE
    {
    };

    explicit CStyleWidget(QWidget *parent = nullptr);

    // The widget argument is not used; every window passes itself.
    virtual void setEnabledMouseDrag(QWidget *widget, bool enable);
    virtual void setBackgroundImage(const QString &path);
    virtual void initData();
    virtual void SetControlShape(int argument, ENCONTROL_SHAPE shape);

signals:
    void signalWidgetClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    bool m_bDragEnabled = false;
    // Where the left button went down inside the strip; (0, 0) while no drag is under way.
    QPoint m_pressOffset;
    QPointer<QWidget> m_pDragTarget;
    QString m_strBackgroundImage;
    QDesktopWidget *m_pDesktop = nullptr;
    int m_nAvailableWidth = 0;
    int m_nAvailableHeight = 0;
    ENCONTROL_SHAPE m_shape {};
    int m_nShapeArgument = 0;
    // The pointer's global position and the target's position at the press: the target follows
    // the pointer's movement, whatever frame the window system puts around it.
    QPoint m_pressGlobal;
    QPoint m_targetStart;
};
