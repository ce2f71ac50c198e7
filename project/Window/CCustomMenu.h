#pragma once
// The account menu under the member's photo: a frameless translucent panel with a pointer at its
// top and rows of 32 pixels. Its owner places, shows and hides it; the menu only reports clicks.

#include "kxmember_export.h"

#include <QColor>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QRect>

class KXMEMBER_EXPORT CCustomMenu : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QColor customBackgroundColor MEMBER m_customBackgroundColor)
    Q_PROPERTY(QColor buttonForegroundColor MEMBER m_buttonForegroundColor)
    Q_PROPERTY(QColor buttonHoverColor MEMBER m_buttonHoverColor)

public:
    explicit CCustomMenu(QWidget *parent);

    // An id already in the menu keeps its first text.
    void AddAction(int id, const QString &text);
    // True once the geometry has been computed since the last AddAction.
    bool IsUpdateFinished() const;
    void calcMenuSize();

signals:
    void signalMenuClick(int index);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // A pointer that leaves straight from a row sends no move over a row-free place.
    void leaveEvent(QEvent *event) override;

private:
    void SetHoverId(int id);
    struct STMenuItem
    {
        QString text;
        QRect rowRect;
        QRect textRect;
    };

    int ItemAt(const QPointF &pos) const;
    void PaintPanel(QPainter &painter) const;

    QColor m_customBackgroundColor;
    QColor m_buttonForegroundColor;
    QColor m_buttonHoverColor;
    int m_shadowWidth = 6;
    int m_shadowHeight = 6;
    int m_radius = 5;
    bool m_sizeDirty = false;
    QList<int> m_itemIds;
    QMap<int, STMenuItem> m_items;
    int m_hoverId = -1;
};
