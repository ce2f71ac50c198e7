#pragma once
// The native title bar of a window: made transparent and 35 points high, its three standard
// buttons pinned at fixed places. Every call is worked out by the pure plan functions below; on
// macOS an executor sends a plan to the window, on Linux each call and plan is only recorded
// (for tests) and no window is touched.

#include "kxmember_export.h"

#include <QString>
#include <QVector>
#include <Qt>

// The view is a window's winId(). Exported for the host; the library itself only calls
// fixTitleBar.
KXMEMBER_EXPORT void fixTitleBar(unsigned long long view, int topOffset,
                                 Qt::LayoutDirection direction);
KXMEMBER_EXPORT void changeTitleBtnDirection(unsigned long long view, int topOffset,
                                             Qt::LayoutDirection direction);
KXMEMBER_EXPORT void enableCloseBtn(unsigned long long view, bool enable);
KXMEMBER_EXPORT void enableZoomButton(unsigned long long view, bool enable);
KXMEMBER_EXPORT void enableResize(unsigned long long view, bool enable);
KXMEMBER_EXPORT void enableMiniaturizeButton(unsigned long long view, bool enable);

class KXMEMBER_EXPORT CTitleBarPlatform
{
public:
    // Standard window buttons and layout attributes, numbered as the platform numbers them.
    enum ENButton
    {
        Close = 0,
        Miniaturize = 1,
        Zoom = 2,
        OtherView = -1
    };
    enum ENAttribute
    {
        Left = 1,
        Right = 2,
        Top = 3
    };

    static constexpr unsigned long long FullSizeContentViewMask = 0x8000;
    static constexpr unsigned long long ResizableMask = 8;
    static constexpr double TitleBarHeight = 35;

    // "item.firstAttribute = superview.secondAttribute * multiplier + constant"; item is a
    // standard button or OtherView.
    struct STConstraint
    {
        int item;
        int firstAttribute;
        int secondAttribute;
        double multiplier;
        double constant;

        bool operator==(const STConstraint &other) const;
    };

    struct STFixPlan
    {
        bool movable = true;
        int titleVisibility = 1; // hidden
        bool titlebarAppearsTransparent = true;
        bool showsBaselineSeparator = false;
        double accessoryHeight = 0;
        QVector<STConstraint> constraints;
    };

    // Each button's leading edge (14, 33 and 53 points in from the leading side) and top.
    static QVector<STConstraint> ButtonConstraints(int topOffset, Qt::LayoutDirection direction);
    // The accessory strip that grows the title bar to its full height; never negative.
    static double AccessoryHeight(double superviewHeight);
    static STFixPlan PlanFixTitleBar(double superviewHeight, int topOffset,
                                     Qt::LayoutDirection direction);
    // The superview's constraints after a change of direction: the buttons' own placement
    // constraints give way to the six of the new direction; those of other views stay.
    static QVector<STConstraint> PlanChangeDirection(const QVector<STConstraint> &existing,
                                                     int topOffset, Qt::LayoutDirection direction);
    // Full-size content view on, then not resizable.
    static unsigned long long FixedStyleMask(unsigned long long mask);
    static unsigned long long ResizeStyleMask(unsigned long long mask, bool enable);

    // What the Linux layer recorded: one call per free function, and the state of each view's
    // window as the plans left it (a window starts titled, closable, minimisable and resizable).
    struct STCall
    {
        QString function;
        unsigned long long view;
        int topOffset;
        Qt::LayoutDirection direction;
        bool enable;
    };
    struct STWindowState
    {
        unsigned long long styleMask = 0xF;
        bool buttonEnabled[3] = {true, true, true};
        STFixPlan lastFix;
        QVector<STConstraint> constraints;
    };
    static QVector<STCall> RecordedCalls(unsigned long long view);
    static STWindowState RecordedState(unsigned long long view);
    // How many views have records; those of a window go when the window is destroyed.
    static int RecordedViews();
    static void ClearRecord();
};
