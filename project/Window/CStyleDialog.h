#pragma once
// Base of every window of the library: the style properties the host's style sheet sets for
// subclasses to read, and the native title bar fixed once, on the first paint.

#include "kxmember_export.h"

#include <QColor>
#include <QDialog>

class KXMEMBER_EXPORT CStyleDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QColor shadowColor READ shadowColor WRITE setShadowColor)
    Q_PROPERTY(QColor bkColor READ bkColor WRITE setBkColor)
    Q_PROPERTY(QColor linkColor MEMBER m_linkColor)
    Q_PROPERTY(QColor disabledLinkColor MEMBER m_disabledLinkColor)
    Q_PROPERTY(int radiusSize READ radiusSize WRITE setRadiusSize)
    Q_PROPERTY(int shadowWidth READ shadowWidth WRITE setShadowWidth)

public:
    explicit CStyleDialog(QWidget *parent = nullptr);

    QColor shadowColor() const { return m_shadowColor; }
    void setShadowColor(const QColor &color) { m_shadowColor = color; }
    QColor bkColor() const { return m_bkColor; }
    void setBkColor(const QColor &color) { m_bkColor = color; }
    QColor linkColor() const { return m_linkColor; }
    QColor disabledLinkColor() const { return m_disabledLinkColor; }
    int radiusSize() const { return m_radiusSize; }
    void setRadiusSize(int size) { m_radiusSize = size; }
    int shadowWidth() const { return m_shadowWidth; }
    void setShadowWidth(int width) { m_shadowWidth = width; }

    // The windows pass LanguageManager::GetLayoutDirection().
    void setLayoutDirection(Qt::LayoutDirection direction);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QColor m_shadowColor;
    QColor m_bkColor;
    QColor m_linkColor;
    QColor m_disabledLinkColor;
    int m_radiusSize = 0;
    int m_shadowWidth = 0;
    bool m_bTitleBarPending = true;
};
