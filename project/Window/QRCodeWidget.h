#pragma once
// The square picture of the QR-code sign-in page: the code as SVG, nothing loaded, expired under a
// white veil with a refresh button, or scanned. Owned by its page through the Qt parent.

#include "kxmember_export.h"

#include <QByteArray>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QWidget>

namespace qrcodegen {
class QrCode;
}

class KXMEMBER_EXPORT QRCodeWidget : public QWidget
{
    Q_OBJECT
public:
    QRCodeWidget(const QByteArray &svg, QWidget *parent);

    // An empty array sets status 0 and keeps whatever document was loaded before.
    void UpdateSvgData(const QByteArray &svg);
    // 0 no code, 1 code shown, 2 expired, 3 scanned.
    void SetStatus(int status);
    int GetStatus() const { return m_nStatus; }

    // The SVG document of the code with a quiet zone of border modules on every side.
    static QByteArray ToSvgString(const qrcodegen::QrCode &qr, int border);

signals:
    void signalClickNeedUpdate();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void PaintCode(QPainter &painter);
    void PaintRefreshButton(QPainter &painter, const QPoint &centre);

    QSvgRenderer m_renderer;
    // The refresh button's circle; empty until status 2 was painted once.
    QPainterPath m_refreshPath;
    bool m_bHovered = false;
    int m_nStatus = 0;
};
