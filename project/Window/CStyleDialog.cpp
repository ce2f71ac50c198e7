/*
 * Sets the window flags at construction and leaves the native title bar until painting, when the
 * window has its handle.
 */
#include "CStyleDialog.h"

#include "CTitleBarPlatform.h"

namespace {

// The traffic-light buttons' distance from the top of the title bar.
constexpr int kTitleButtonTop = 13;

} // namespace

CStyleDialog::CStyleDialog(QWidget *parent)
    : QDialog(parent)
{
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    // CustomizeWindowHint drops the default hints, so just the title and the close button are
    // requested.
    setParent(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint
                  | Qt::WindowCloseButtonHint);
}

void CStyleDialog::setLayoutDirection(Qt::LayoutDirection direction)
{
    QDialog::setLayoutDirection(direction);
}

void CStyleDialog::paintEvent(QPaintEvent *event)
{
    if (m_bTitleBarPending) {
        // Cleared before the call so that a nested paint cannot repeat it. A layout direction set
        // after this first paint does not reach the title bar.
        m_bTitleBarPending = false;
        fixTitleBar(winId(), kTitleButtonTop, layoutDirection());
    }
    QDialog::paintEvent(event);
}

void CStyleDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
}
