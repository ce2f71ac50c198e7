#pragma once
// Where CWidgetSupport::MoveWindow puts a window, worked out over plain rectangles so any
// arrangement of screens can be checked.

#include "kxmember_export.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>

namespace KXWindowPlacement {

// The first screen whose geometry holds the point, else the primary one.
KXMEMBER_EXPORT int ScreenContaining(const QVector<QRect> &screens, const QPoint &point,
                                     int primary);
// With two or more screens the one sharing the largest area with the rectangle (the earlier
// one on equal areas), else the primary one.
KXMEMBER_EXPORT int ScreenMostCovering(const QVector<QRect> &screens, const QRect &rect,
                                       int primary);
// Top-left of a window of that size centred on the area (integer halves).
KXMEMBER_EXPORT QPoint CentredOn(const QRect &area, const QSize &size);
// The top-left moved so that the window lies inside the area; its top-left edge wins when the
// window is larger than the area.
KXMEMBER_EXPORT QPoint ClampedInto(const QPoint &topLeft, const QSize &size, const QRect &area);

} // namespace KXWindowPlacement
