#include "CCustomMenuEx.h"

#include <QPainter>

#include <cmath>

namespace {

// The panel sits inside a margin of this width, which the shadow's rings fill.
const int kMargin = 5;
const int kShadowRings = 5;

} // namespace

CCustomMenuEx::CCustomMenuEx(QWidget *parent)
    : QMenu(parent)
{
    init();
}

CCustomMenuEx::CCustomMenuEx(const QString &title, QWidget *parent)
    : QMenu(title, parent)
{
    init();
}

void CCustomMenuEx::init()
{
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
}

int CCustomMenuEx::menuRadius() const
{
    return m_radius;
}

void CCustomMenuEx::setMenuRadius(int radius)
{
    m_radius = radius;
}

QString CCustomMenuEx::menuBackgroundColor() const
{
    return m_backgroundColor;
}

void CCustomMenuEx::setMenuBackgroundColor(const QString &color)
{
    m_backgroundColor = color;
}

// The plain widget handling still reaches the menu's mouse, key and paint handlers, but skips the
// menu's own event handling.
bool CCustomMenuEx::event(QEvent *event)
{
    return QWidget::event(event);
}

void CCustomMenuEx::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_backgroundColor.isEmpty() ? QColor(Qt::white)
                                                     : QColor(m_backgroundColor));
        painter.drawRoundedRect(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin), m_radius,
                                m_radius);
    }
    QMenu::paintEvent(event);

    QPainter painter(this);
    PaintShadow(painter);
}

// Rings fading outwards, alpha (sqrt(5) - sqrt(i)) * 20.
void CCustomMenuEx::PaintShadow(QPainter &painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < kShadowRings; ++i) {
        const int alpha = int((std::sqrt(double(kShadowRings)) - std::sqrt(double(i))) * 20);
        painter.setPen(QColor(0, 0, 0, alpha));
        const int inset = kMargin - i;
        painter.drawRoundedRect(rect().adjusted(inset, inset, -inset, -inset), m_radius, m_radius);
    }
}
