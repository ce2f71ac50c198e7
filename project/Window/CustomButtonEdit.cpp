/*
 * Puts a checkable button inside a line edit and ties its checked state to the echo mode. A click
 * calls SlotShowTextLineEdit with the new state, a resize places the button again, and key presses
 * pass a filter before the line edit sees them.
 */
#include "CustomButtonEdit.h"

#include "CWidgetSupport.h"

#include <QKeyEvent>
#include <QPushButton>

namespace {

const int kSwitchSide = 18;
const int kSwitchInset = 10;

} // namespace

CustomButtonEdit::CustomButtonEdit(bool bLeft, QWidget *parent)
    : QLineEdit(parent)
    , m_pSwitchButton(new QPushButton(this))
    , m_bLeft(bLeft)
{
    m_pSwitchButton->setObjectName("edit_switch");
    m_pSwitchButton->setCheckable(true);
    m_pSwitchButton->setFixedSize(kSwitchSide, kSwitchSide);
    // Without a cursor of its own the switch would inherit the edit's text cursor.
    m_pSwitchButton->setCursor(Qt::ArrowCursor);
    m_pSwitchButton->setFocusPolicy(Qt::NoFocus);
    connect(m_pSwitchButton, &QPushButton::clicked, this, &CustomButtonEdit::SlotShowTextLineEdit);

    // Keeps 19 px (the switch's 18 and 1 more) free of text on the switch's side.
    const int room = kSwitchSide + 1;
    setTextMargins(bLeft ? room : 0, 0, bLeft ? 0 : room, 0);
    SlotShowTextLineEdit(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

void CustomButtonEdit::SlotShowTextLineEdit(bool show)
{
    setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
    CWidgetSupport::PolishStyle(m_pSwitchButton, {{"show", show}});
}

void CustomButtonEdit::keyPressEvent(QKeyEvent *event)
{
    // Cut would copy the shown password as well.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)
        || event->matches(QKeySequence::SelectAll)) {
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CustomButtonEdit::resizeEvent(QResizeEvent *event)
{
    // On the right, an edit 200 wide puts the switch at 200 - 10 - 18 = 172.
    const int x = m_bLeft ? kSwitchInset : width() - kSwitchInset - m_pSwitchButton->width();
    m_pSwitchButton->move(x, kSwitchInset);
    QLineEdit::resizeEvent(event);
}
