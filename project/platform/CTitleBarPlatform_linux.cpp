#include "CTitleBarPlatform.h"

#include <QGuiApplication>
#include <QHash>
#include <QWindow>

#include <algorithm>

// There is no native title bar here: the window's title area is the Qt title strip. The calls
// only keep a record of what they would have done to each view's window.
namespace {

struct STRecord
{
    QHash<unsigned long long, QVector<CTitleBarPlatform::STCall>> calls;
    QHash<unsigned long long, CTitleBarPlatform::STWindowState> windows;
};

STRecord &Record()
{
    static STRecord record;
    return record;
}

// A view's records go with its window; a view that names no window keeps them.
void ForgetWithItsWindow(unsigned long long view)
{
    const QWindowList windows = QGuiApplication::allWindows();
    const auto window = std::find_if(windows.begin(), windows.end(), [view](QWindow *candidate) {
        return candidate->handle() && candidate->winId() == view;
    });
    if (window == windows.end())
        return;
    QObject::connect(*window, &QObject::destroyed, *window, [view] {
        Record().calls.remove(view);
        Record().windows.remove(view);
    });
}

CTitleBarPlatform::STWindowState &Window(const char *function, unsigned long long view,
                                         int topOffset, Qt::LayoutDirection direction, bool enable)
{
    if (!Record().calls.contains(view))
        ForgetWithItsWindow(view);
    Record().calls[view].append(
        {QString::fromLatin1(function), view, topOffset, direction, enable});
    return Record().windows[view];
}

void EnableButton(const char *function, unsigned long long view, int button, bool enable)
{
    // Button calls carry no offset or direction, so 0 and LeftToRight are recorded as fillers. The
    // button value is used directly as the array index and must be 0 to 2.
    Window(function, view, 0, Qt::LeftToRight, enable).buttonEnabled[button] = enable;
}

// The close button has no superview on this platform: a zero frame.
constexpr double kSuperviewHeight = 0;

} // namespace

void fixTitleBar(unsigned long long view, int topOffset, Qt::LayoutDirection direction)
{
    CTitleBarPlatform::STWindowState &window = Window(__func__, view, topOffset, direction, true);
    // With a superview height of 0 the planned accessory strip is the full 35 points.
    window.lastFix = CTitleBarPlatform::PlanFixTitleBar(kSuperviewHeight, topOffset, direction);
    window.styleMask = CTitleBarPlatform::FixedStyleMask(window.styleMask);
    // Constraints are added to those already there: two calls in a row leave twelve entries, while
    // changeTitleBtnDirection brings the buttons back to six.
    window.constraints += window.lastFix.constraints;
}

void changeTitleBtnDirection(unsigned long long view, int topOffset, Qt::LayoutDirection direction)
{
    CTitleBarPlatform::STWindowState &window = Window(__func__, view, topOffset, direction, true);
    window.constraints
        = CTitleBarPlatform::PlanChangeDirection(window.constraints, topOffset, direction);
}

void enableCloseBtn(unsigned long long view, bool enable)
{
    EnableButton(__func__, view, CTitleBarPlatform::Close, enable);
}

void enableZoomButton(unsigned long long view, bool enable)
{
    EnableButton(__func__, view, CTitleBarPlatform::Zoom, enable);
}

void enableMiniaturizeButton(unsigned long long view, bool enable)
{
    EnableButton(__func__, view, CTitleBarPlatform::Miniaturize, enable);
}

void enableResize(unsigned long long view, bool enable)
{
    CTitleBarPlatform::STWindowState &window = Window(__func__, view, 0, Qt::LeftToRight, enable);
    // Starts from the recorded mask, so enabling after fixTitleBar turns 0x8007 into 0x800F and
    // keeps the content view bit.
    window.styleMask = CTitleBarPlatform::ResizeStyleMask(window.styleMask, enable);
}

QVector<CTitleBarPlatform::STCall> CTitleBarPlatform::RecordedCalls(unsigned long long view)
{
    // value() gives an empty list for an unknown view without creating an entry, unlike the []
    // used when recording.
    return Record().calls.value(view);
}

CTitleBarPlatform::STWindowState CTitleBarPlatform::RecordedState(unsigned long long view)
{
    return Record().windows.value(view);
}

int CTitleBarPlatform::RecordedViews()
{
    return Record().calls.size();
}

void CTitleBarPlatform::ClearRecord()
{
    Record() = STRecord();
}
