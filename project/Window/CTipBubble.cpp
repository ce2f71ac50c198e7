/*
 * Sizes a text label inside a padded frame the first time it is shown. The text is measured
 * unwrapped and compared with the room the maximum width leaves, so the text and the maximum width
 * should be set before that show. SetText still works afterwards, but the label keeps the width
 * limits chosen then.
 */
#include "CTipBubble.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QtMath>

namespace {

const int kPadding = 5;

// The width the label lays its text out in: rounded up, since a pixel short wraps the last word.
int TextWidth(const QLabel *label)
{
    QTextLayout layout(label->text(), label->font());
    layout.beginLayout();
    qreal width = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The line is given the largest width a widget can have, so the text does not wrap and its
        // natural width can be read.
        line.setLineWidth(QWIDGETSIZE_MAX);
        width = qMax(width, line.naturalTextWidth());
    }
    layout.endLayout();
    return qCeil(width);
}

} // namespace

CTipBubble::CTipBubble(QWidget *parent, const QString &objectName)
    : QFrame(parent)
    , m_pTextLabel(new QLabel(this))
    , m_pLayout(new QVBoxLayout(this))
{
    m_pTextLabel->setObjectName("label_text");
    m_pTextLabel->setMinimumWidth(34);
    m_pLayout->setSpacing(0);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->addWidget(m_pTextLabel);
    // The margin of 5 matches the shadow's blur radius; without it the shadow would be clipped at
    // the bubble's edge.
    setContentsMargins(kPadding, kPadding, kPadding, kPadding);

    auto *shadow = new QGraphicsDropShadowEffect(m_pTextLabel);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 50));
    shadow->setBlurRadius(5);
    m_pTextLabel->setGraphicsEffect(shadow);
    setObjectName(objectName);
}

void CTipBubble::SetText(const QString &text)
{
    m_pTextLabel->setText(text);
    adjustSize();
}

void CTipBubble::SetWordWarp(const bool &wrap)
{
    m_pTextLabel->setWordWrap(wrap);
}

void CTipBubble::showEvent(QShowEvent *event)
{
    if (!m_bSized) {
        m_bSized = true;
        // The label's room inside the bubble's padding: at most the maximum width less it.
        const QMargins padding = contentsMargins();
        const int room = maximumWidth() - padding.left() - padding.right();
        const int textWidth = TextWidth(m_pTextLabel);
        // With a maximum width of 200 the room is 190: a text of 250 is fixed at 190 and wraps,
        // one of 120 just gets 120 as its minimum. Without a maximum set, the room is practically
        // unlimited.
        if (textWidth > room) {
            m_pTextLabel->setFixedWidth(room);
            m_pTextLabel->setWordWrap(true);
        } else {
            m_pTextLabel->setMinimumWidth(textWidth);
        }
        adjustSize();
    }
    QFrame::showEvent(event);
}
