#include "CCustomMenu.h"

#include "LanguageManager.h"

#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

const int kRowHeight = 32;
const int kMinTextWidth = 148;
// The text's inset inside its row, and the room above (pointer included) and below the rows.
const int kTextInset = 16;
const int kRowsTop = 20;
const int kRowsBottom = 12;
// The pointer: its distance from the panel's edge, its width and its height.
const int kPointerInset = 20;
const int kPointerWidth = 12;
const int kPointerHeight = 8;

} // namespace

CCustomMenu::CCustomMenu(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, moves would arrive only while a button is held and rows would not light up
    // on hover.
    setAttribute(Qt::WA_MouseTracking);

    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 50));
    shadow->setBlurRadius(2 * m_shadowWidth);
    setGraphicsEffect(shadow);
}

void CCustomMenu::AddAction(int id, const QString &text)
{
    if (m_itemIds.contains(id))
        return;
    // This list keeps the order of insertion, which is the order of the rows; the map alone would
    // sort them by id.
    m_itemIds.append(id);
    m_items[id].text = text;
    m_sizeDirty = true;
}

bool CCustomMenu::IsUpdateFinished() const
{
    return !m_sizeDirty;
}

// Three items with texts no wider than 148 give a width of 148 + 32 + 12 = 192 and a height of 96
// + 20 + 12 + 12 = 140, with rows starting at 26, 58 and 90. Rows span the whole panel, while
// texts are inset by 16 on both sides.
void CCustomMenu::calcMenuSize()
{
    if (!m_sizeDirty)
        return;
    const QFontMetrics metrics(font());
    int textWidth = kMinTextWidth;
    for (const STMenuItem &item : qAsConst(m_items))
        textWidth = std::max(textWidth, metrics.horizontalAdvance(item.text));

    setFixedSize(textWidth + 2 * kTextInset + 2 * m_shadowWidth,
                 kRowHeight * m_itemIds.size() + kRowsTop + kRowsBottom + 2 * m_shadowHeight);
    for (int i = 0; i < m_itemIds.size(); ++i) {
        STMenuItem &item = m_items[m_itemIds.at(i)];
        const int y = m_shadowHeight + kRowsTop + kRowHeight * i;
        item.rowRect = QRect(m_shadowWidth, y, textWidth + 2 * kTextInset, kRowHeight);
        item.textRect = QRect(m_shadowWidth + kTextInset, y, textWidth, kRowHeight);
    }
    m_sizeDirty = false;
}

// An item added since the last calcMenuSize still has an empty rectangle and cannot be hit.
int CCustomMenu::ItemAt(const QPointF &pos) const
{
    const QPoint point = pos.toPoint();
    for (int id : m_itemIds) {
        if (m_items.value(id).rowRect.contains(point))
            return id;
    }
    return -1;
}

void CCustomMenu::mouseReleaseEvent(QMouseEvent *event)
{
    QDialog::mouseReleaseEvent(event);
    const int id = ItemAt(event->localPos());
    if (id == -1)
        return;
    // Emitted last and taken: a sign-out or close may end the window and this menu with it.
    event->accept();
    emit signalMenuClick(id);
}

void CCustomMenu::mouseMoveEvent(QMouseEvent *event)
{
    SetHoverId(ItemAt(event->localPos()));
    QDialog::mouseMoveEvent(event);
}

void CCustomMenu::leaveEvent(QEvent *event)
{
    SetHoverId(-1);
    QDialog::leaveEvent(event);
}

void CCustomMenu::SetHoverId(int id)
{
    // Moves within one row arrive in numbers; only a change of row is worth a repaint.
    if (id == m_hoverId)
        return;
    m_hoverId = id;
    update();
}

// The pointer triangle above the leading end of the rounded panel.
void CCustomMenu::PaintPanel(QPainter &painter) const
{
    // In a menu 192 wide the pointer's base runs from x 26 to 38 at y 14 with its tip at (32, 6);
    // right to left the tip is at x 160, its mirror image. Triangle and panel only touch along
    // that base. An overlap would become a hole, as a QPainterPath fills by the odd-even rule by
    // default.
    const int top = m_shadowHeight + kPointerHeight;
    const int x0 = LanguageManager::GetInstance()->IsRTL()
        ? width() - m_shadowWidth - kPointerInset - kPointerWidth
        : m_shadowWidth + kPointerInset;
    QPainterPath path;
    path.moveTo(x0, top);
    path.lineTo(x0 + kPointerWidth, top);
    path.lineTo(x0 + kPointerWidth / 2, m_shadowHeight);
    path.closeSubpath();
    path.addRoundedRect(QRect(m_shadowWidth, top, width() - 2 * m_shadowWidth,
                              height() - 2 * m_shadowHeight - kPointerHeight),
                        m_radius, m_radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_customBackgroundColor);
    painter.drawPath(path);
}

void CCustomMenu::paintEvent(QPaintEvent *)
{
    calcMenuSize();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    PaintPanel(painter);

    // The highlight goes over the panel and under the texts, which are drawn last.
    if (m_hoverId != -1) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_buttonHoverColor);
        painter.drawRect(m_items.value(m_hoverId).rowRect);
    }

    const Qt::Alignment alignment = Qt::AlignVCenter
        | (LanguageManager::GetInstance()->IsRTL() ? Qt::AlignRight : Qt::AlignLeft);
    painter.setPen(m_buttonForegroundColor);
    painter.setBrush(Qt::NoBrush);
    for (int id : qAsConst(m_itemIds)) {
        const STMenuItem &item = m_items[id];
        painter.drawText(item.textRect, int(alignment), item.text);
    }
}
