/*
 * Lays the text out line by line inside paintEvent, draws the lines that fit and elides the last
 * of them. The first paint event fixes the height limit, which later paints use instead of the
 * current height. When the elided state flips, the paint also sets the label's height to the lines
 * it drew.
 */
#include "ElidedLabel.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

ElidedLabel::ElidedLabel(QWidget *parent)
    : QLabel(parent)
{ }

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
    , m_strText(text)
{ }

void ElidedLabel::setText(const QString &text)
{
    m_strText = text;
    QLabel::setText(text);
    update();
}

void ElidedLabel::SetLayoutDirection(Qt::LayoutDirection direction)
{
    m_direction = direction;
    update();
}

bool ElidedLabel::event(QEvent *event)
{
    // Captured before the first paint is handled, since that paint may already shrink the label;
    // measuring again later would let fewer and fewer lines fit.
    if (event->type() == QEvent::Paint && !m_bHeightCaptured) {
        m_bHeightCaptured = true;
        m_nMaxHeight = height();
    }
    return QLabel::event(event);
}

// Right to left adds the right edge, except to a centred label, which stays centred.
Qt::Alignment ElidedLabel::LayoutAlignment() const
{
    const Qt::Alignment align = alignment();
    if (m_direction == Qt::RightToLeft && !(align & Qt::AlignHCenter))
        return align | Qt::AlignRight;
    return align;
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setLayoutDirection(m_direction);
    const QFontMetrics metrics = painter.fontMetrics();
    const int lineSpacing = metrics.lineSpacing();
    const int available = m_nMaxHeight < 1 ? height() : m_nMaxHeight;

    QTextLayout layout(m_strText, painter.font());
    QTextOption option(LayoutAlignment());
    option.setTextDirection(m_direction);
    layout.setTextOption(option);
    layout.beginLayout();

    bool elided = false;
    int drawn = 0;
    for (int y = 0;; y += lineSpacing) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width());
        ++drawn;
        // True while one more line fits below this one. With a spacing of 20 and 50 available, the
        // line at 0 passes (40) and the line at 20 does not (60), so two lines are drawn.
        if (y + 2 * lineSpacing <= available) {
            line.draw(&painter, QPoint(0, y));
            continue;
        }
        // Takes all the remaining text, not just this line's, so that the ellipsis appears when
        // more follows; a remainder that fits the width comes back unchanged.
        const QString last
            = metrics.elidedText(m_strText.mid(line.textStart()), Qt::ElideRight, width());
        const int room = width() - metrics.horizontalAdvance(last);
        const Qt::Alignment align = option.alignment();
        // This line is drawn without the layout, so its alignment is worked out here: 40 px of
        // room indent it by 20 when centred, 40 on the right and 0 on the left.
        const int indent = align & Qt::AlignHCenter ? room / 2 : align & Qt::AlignRight ? room : 0;
        painter.drawText(QPoint(indent, y + metrics.ascent()), last);
        elided = layout.createLine().isValid();
        emit elisionChanged(elided);
        break;
    }
    layout.endLayout();

    if (elided == m_bElided)
        return;
    m_bElided = elided;
    // Shrink to the lines drawn (the line probed past the last one is not drawn).
    if (layout.lineCount() >= 2)
        setFixedHeight(int(layout.lineAt(0).height() * drawn));
}
