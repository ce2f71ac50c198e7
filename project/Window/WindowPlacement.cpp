/*
 * Pure geometry without any widget or screen access: two functions choose a screen index and two
 * compute a top-left corner. The caller supplies the rectangles and the primary index, which is
 * returned unchecked.
 */
#include "WindowPlacement.h"

#include <QtGlobal>

namespace KXWindowPlacement {

namespace {

qint64 Area(const QRect &rect)
{
    // Rectangles that do not meet intersect in an empty one, which counts as 0. The product is
    // taken in 64 bits so that large sides cannot overflow.
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

} // namespace

int ScreenContaining(const QVector<QRect> &screens, const QPoint &point, int primary)
{
    for (int i = 0; i < screens.size(); ++i) {
        if (screens[i].contains(point))
            return i;
    }
    return primary;
}

int ScreenMostCovering(const QVector<QRect> &screens, const QRect &rect, int primary)
{
    if (screens.size() < 2)
        return primary;
    int best = 0;
    for (int i = 1; i < screens.size(); ++i) {
        // A rectangle that touches no screen leaves index 0, not the primary one.
        if (Area(screens[i] & rect) > Area(screens[best] & rect))
            best = i;
    }
    return best;
}

QPoint CentredOn(const QRect &area, const QSize &size)
{
    return {area.x() + (area.width() - size.width()) / 2,
            area.y() + (area.height() - size.height()) / 2};
}

QPoint ClampedInto(const QPoint &topLeft, const QSize &size, const QRect &area)
{
    // In an area from 0 with width 1920, a window 400 wide at 1800 moves to 1920 - 400 = 1520. The
    // outer qMax comes last, so the left edge wins.
    const int x = qMax(area.left(), qMin(topLeft.x(), area.x() + area.width() - size.width()));
    const int y = qMax(area.top(), qMin(topLeft.y(), area.y() + area.height() - size.height()));
    return {x, y};
}

} // namespace KXWindowPlacement
