/*
 * Keeps an underline label in a layout inside the button and ties its visibility to the checked
 * state.
 */
#include "CSelectButton.h"

#include <QEvent>
#include <QFontMetrics>
#include <QVBoxLayout>

namespace {

const int kLineHeight = 3;
const int kTextPadding = 20;

} // namespace

CSelectButton::CSelectButton(QWidget *parent)
    : QToolButton(parent)
    , m_lineLabel(this)
{
    setCheckable(true);
    m_lineLabel.setObjectName("label_btn_line");
    m_lineLabel.setFixedHeight(kLineHeight);
    m_lineLabel.hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(&m_lineLabel);

    // The toggled signal covers clicks and setChecked alike, so the underline follows both.
    connect(this, &QToolButton::toggled, this, &CSelectButton::SetLineLabelShow);
}

void CSelectButton::SetLineLabelShow(bool show)
{
    m_lineLabel.setVisible(show);
}

bool CSelectButton::event(QEvent *event)
{
    const bool handled = QToolButton::event(event);
    // Measured once: a later text or font change keeps this width. Reserving the bold width stops
    // the button from resizing when its text turns bold; 50 pixels of text give 70.
    if (event->type() == QEvent::Show && m_bFixWidth) {
        m_bFixWidth = false;
        QFont bold = font();
        if (bold.weight() < 58)
            bold.setWeight(QFont::Bold);
        setFixedWidth(QFontMetrics(bold).horizontalAdvance(text()) + kTextPadding);
    }
    return handled;
}
