#pragma once
// The clickable coupon notice of the member window's title: an image and a rich text whose links
// take the style sheet's link colour.

#include "kxmember_export.h"

#include <QColor>
#include <QFrame>

class QLabel;

class KXMEMBER_EXPORT CCouponButton : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QColor linkColor READ GetLinkColor WRITE SetLinkColor)
public:
    explicit CCouponButton(QWidget *parent = nullptr);

    // Every "#3EBAFA" of the rich text becomes the link colour.
    void setText(const QString &text);

    QColor GetLinkColor() const { return m_linkColor; }
    void SetLinkColor(const QColor &color) { m_linkColor = color; }

signals:
    void SignalCouponClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_pImageLabel = nullptr;
    QLabel *m_pTextLabel = nullptr;
    QColor m_linkColor;
};
