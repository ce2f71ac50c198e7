/*
 * Works out title bar layout and style masks as plain values, without touching a window or keeping
 * state. A fix plan combines the accessory height with six button constraints, two for each
 * button. A change of direction filters an existing list and appends a freshly built six, so both
 * paths share the same placement rules.
 */
#include "CTitleBarPlatform.h"

#include <QtGlobal>

namespace {

// Distance of each button's leading edge from the leading side, in button order.
constexpr double kButtonInset[] = {14, 33, 53};

bool IsButton(int item)
{
    return item >= CTitleBarPlatform::Close && item <= CTitleBarPlatform::Zoom;
}

bool IsPlacementAttribute(int attribute)
{
    return attribute == CTitleBarPlatform::Left || attribute == CTitleBarPlatform::Right
        || attribute == CTitleBarPlatform::Top;
}

} // namespace

bool CTitleBarPlatform::STConstraint::operator==(const STConstraint &other) const
{
    // qFuzzyCompare is unreliable when one side is zero, and a top offset may well be 0; adding 1
    // to both constants avoids that case.
    return item == other.item && firstAttribute == other.firstAttribute
        && secondAttribute == other.secondAttribute && qFuzzyCompare(multiplier, other.multiplier)
        && qFuzzyCompare(constant + 1, other.constant + 1);
}

QVector<CTitleBarPlatform::STConstraint>
CTitleBarPlatform::ButtonConstraints(int topOffset, Qt::LayoutDirection direction)
{
    const bool rtl = direction == Qt::RightToLeft;
    const int side = rtl ? Right : Left;
    // Offsets grow rightwards, so insets from the right edge are negative: Close sits at Left +
    // 14, or at Right - 14 when the direction is right to left.
    const double factor = rtl ? -1 : 1;
    QVector<STConstraint> constraints;
    // The enum values double as indexes into kButtonInset, so Close to Zoom must stay contiguous
    // from 0.
    for (int button = Close; button <= Zoom; ++button) {
        constraints.append({button, side, side, 1.0, factor * kButtonInset[button]});
        constraints.append({button, Top, Top, 1.0, double(topOffset)});
    }
    return constraints;
}

double CTitleBarPlatform::AccessoryHeight(double superviewHeight)
{
    // A superview 22 points high needs a strip of 13; one of 40 needs none, and the clamp returns
    // 0.
    return qMax(0.0, TitleBarHeight - superviewHeight);
}

CTitleBarPlatform::STFixPlan CTitleBarPlatform::PlanFixTitleBar(double superviewHeight,
                                                                int topOffset,
                                                                Qt::LayoutDirection direction)
{
    STFixPlan plan;
    plan.accessoryHeight = AccessoryHeight(superviewHeight);
    plan.constraints = ButtonConstraints(topOffset, direction);
    return plan;
}

QVector<CTitleBarPlatform::STConstraint>
CTitleBarPlatform::PlanChangeDirection(const QVector<STConstraint> &existing, int topOffset,
                                       Qt::LayoutDirection direction)
{
    QVector<STConstraint> kept;
    for (const STConstraint &constraint : existing) {
        // Only constraints of the shape ButtonConstraints produces are dropped. One tying a
        // button's Left to the superview's Right, or using some other attribute, is kept.
        const bool placesButton = IsButton(constraint.item)
            && constraint.firstAttribute == constraint.secondAttribute
            && IsPlacementAttribute(constraint.firstAttribute);
        if (!placesButton)
            kept.append(constraint);
    }
    return kept + ButtonConstraints(topOffset, direction);
}

unsigned long long CTitleBarPlatform::FixedStyleMask(unsigned long long mask)
{
    // For example, 0xF becomes 0x8007: the content view bit is added and the resizable bit
    // cleared, the others staying as they were.
    return (mask | FullSizeContentViewMask) & ~ResizableMask;
}

unsigned long long CTitleBarPlatform::ResizeStyleMask(unsigned long long mask, bool enable)
{
    return enable ? mask | ResizableMask : mask & ~ResizableMask;
}
