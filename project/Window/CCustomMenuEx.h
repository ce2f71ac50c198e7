#pragma once
// A pop-up menu with rounded corners, a chosen background colour and a soft shadow, for the price
// options of a benefit card. The host's style sheet keeps the menu's own panel transparent.

#include "kxmember_export.h"

#include <QMenu>

class KXMEMBER_EXPORT CCustomMenuEx : public QMenu
{
    Q_OBJECT
    Q_PROPERTY(int menuRadius READ menuRadius WRITE setMenuRadius)
    Q_PROPERTY(QString menuBackgroundColor READ menuBackgroundColor WRITE setMenuBackgroundColor)

public:
    explicit CCustomMenuEx(QWidget *parent);
    CCustomMenuEx(const QString &title, QWidget *parent);

    void init();

    int menuRadius() const;
    void setMenuRadius(int radius);
    // A colour name; empty paints white.
    QString menuBackgroundColor() const;
    void setMenuBackgroundColor(const QString &color);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void PaintShadow(QPainter &painter) const;

    int m_radius = 5;
    QString m_backgroundColor;
};
