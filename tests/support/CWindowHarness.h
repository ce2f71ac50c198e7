#pragma once
// What every window test shares: the offscreen platform with mouse events by the window-system
// route, the Fusion style, DejaVu Sans at a fixed pixel size, the language set before widgets are
// built, and a grab of each state to <build>/screenshots/<test>/<state>.<language>.png for a
// reviewer (never compared).

#include <QString>

class QWidget;

class CWindowHarness
{
public:
    static constexpr int FontPixelSize = 13;

    // Before the application object exists: the platform and the mouse route. Qt 5.15's
    // widget-level mouse functions send no held button with a move, so a drag is only seen when
    // QTest goes through the window system.
    static void PrepareEnvironment();
    // After the application object exists: the bundle's paths, the style and the font. False (and
    // a warning) when the font file is missing, so sizes never silently depend on the machine.
    static bool Init();

    // Loads the language table; call before building the widgets under test.
    static void SetLanguage(const QString &language);

    // Shows the window, activates it and waits until it is exposed.
    static bool ShowAndWait(QWidget *window);

    // Grabs the widget to the test's screenshot folder; the file's path, empty on failure.
    static QString Grab(QWidget *widget, const QString &state);
};

// main() of a window test: the harness around QTest::qExec.
#define KX_WINDOW_TEST_MAIN(TestObject)                                                            \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        CWindowHarness::PrepareEnvironment();                                                      \
        QApplication app(argc, argv);                                                              \
        if (!CWindowHarness::Init())                                                               \
            return 1;                                                                              \
        TestObject tc;                                                                             \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
