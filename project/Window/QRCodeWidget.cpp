#include "QRCodeWidget.h"

#include "CPathConfig.h"

#include <qrcodegen/qrcodegen.hpp>

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <climits>
#include <stdexcept>

namespace {

enum : int
{
    StatusExpired = 2,
    StatusScanned = 3
};

const int kScannedSide = 150;
const int kButtonSide = 30;
const int kRedoSide = 20;
const qreal kFrameRadius = 10;

// A side of 30 around x = 99 starts at 99 - 15 = 84.
QRect CentredSquare(const QPoint &centre, int side)
{
    return QRect(centre.x() - side / 2, centre.y() - side / 2, side, side);
}

QPixmap Picture(const char *name)
{
    return QPixmap(CPathConfig::GetImgPath() + QLatin1String(name));
}

} // namespace

QRCodeWidget::QRCodeWidget(const QByteArray &svg, QWidget *parent)
    : QWidget(parent)
{
    // Hovering needs move events while no mouse button is pressed.
    setAttribute(Qt::WA_MouseTracking);
    UpdateSvgData(svg);
}

void QRCodeWidget::UpdateSvgData(const QByteArray &svg)
{
    if (svg.isEmpty()) {
        m_nStatus = 0;
    } else {
        m_renderer.load(svg);
        // A new code hides the refresh button, so the next expiry starts with the button in its
        // normal colour.
        m_bHovered = false;
        m_nStatus = 1;
    }
    update();
}

void QRCodeWidget::SetStatus(int status)
{
    m_nStatus = status;
    update();
}

QByteArray QRCodeWidget::ToSvgString(const qrcodegen::QrCode &qr, int border)
{
    if (border < 0)
        throw std::domain_error("Border must be non-negative");
    // The first test keeps border * 2 from overflowing in the second, which in turn keeps the sum
    // below within int. The order of the two matters.
    if (border > INT_MAX / 2 || border * 2 > INT_MAX - qr.getSize())
        throw std::overflow_error("Border too large");

    const int size = qr.getSize();
    // The viewBox counts modules, not pixels: a code of 21 modules with a border of 4 gives 29,
    // and the picture scales to any size.
    const QByteArray side = QByteArray::number(size + border * 2);
    QByteArray svg;
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
           "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" viewBox=\"0 0 " + side + " "
        + side + "\" stroke=\"none\">\n";
    svg += "\t<rect width=\"100%\" height=\"100%\" fill=\"#FFFFFF\"/>\n";
    svg += "\t<path d=\"";
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (!qr.getModule(x, y))
                continue;
            // Only module (0, 0) goes without a leading space. It belongs to a finder pattern and
            // is dark in a QR code, so it opens the path.
            if (x != 0 || y != 0)
                svg += ' ';
            // Each dark module becomes a closed unit square; with a border of 4, module (2, 0)
            // gives "M6,4h1v1h-1z".
            svg += 'M' + QByteArray::number(x + border) + ',' + QByteArray::number(y + border)
                + "h1v1h-1z";
        }
    }
    svg += "\" fill=\"#000000\"/>\n";
    svg += "</svg>\n";
    return svg;
}

void QRCodeWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (m_refreshPath.isEmpty() || !m_refreshPath.contains(event->pos())
        || m_nStatus != StatusExpired)
        return;
    // Emitted last and taken, so nothing reads this widget after it: the receiver may close the
    // dialog and free it.
    event->accept();
    emit signalClickNeedUpdate();
}

void QRCodeWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_refreshPath.isEmpty()) {
        const bool hovered = m_refreshPath.contains(event->pos());
        // Repaints only when the pointer crosses the circle's edge, not on every move.
        if (hovered != m_bHovered) {
            m_bHovered = hovered;
            update();
        }
    }
    QWidget::mouseMoveEvent(event);
}

void QRCodeWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Qt 5.15 ignores the high-quality hint and marks it deprecated; plain antialiasing is the
    // same.
    painter.setRenderHint(QPainter::Antialiasing);
    // The pictures are stretched to fixed squares, whatever their own size.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    const QPoint centre((width() - 1) / 2, (height() - 1) / 2);
    // The scanned picture replaces everything: neither code nor frame is drawn under it.
    if (m_nStatus == StatusScanned) {
        painter.drawPixmap(CentredSquare(centre, kScannedSide), Picture("scan_completed.png"));
        return;
    }
    PaintCode(painter);
    if (m_nStatus == StatusExpired)
        PaintRefreshButton(painter, centre);
}

void QRCodeWidget::PaintCode(QPainter &painter)
{
    // Without a valid document only the frame is drawn.
    if (m_renderer.isValid())
        m_renderer.render(&painter, QRectF(0, 0, width(), height()));

    painter.setPen(QPen(QColor("#E6E6E6"), 2, Qt::SolidLine));
    // The brush fills the frame drawn next, so the veil must come after the code. An alpha of 242
    // out of 255 leaves the code barely visible.
    painter.setBrush(m_nStatus == StatusExpired ? QBrush(QColor(255, 255, 255, 242)) : Qt::NoBrush);
    painter.drawRoundedRect(QRectF(0, 0, width(), height()), kFrameRadius, kFrameRadius);
}

void QRCodeWidget::PaintRefreshButton(QPainter &painter, const QPoint &centre)
{
    // Rebuilt at every paint, so that the clickable circle follows the widget's size.
    m_refreshPath = QPainterPath();
    m_refreshPath.addEllipse(CentredSquare(centre, kButtonSide));
    painter.setPen(Qt::NoPen);
    painter.fillPath(m_refreshPath, m_bHovered ? QColor(0, 0, 0, 127) : QColor("#FFFFFF"));
    painter.drawPixmap(CentredSquare(centre, kRedoSide), Picture("redo.png"));
}
