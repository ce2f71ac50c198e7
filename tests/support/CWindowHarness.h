#pragma once
// What every window test shares: the offscreen platform with mouse events by the window-system
// route, the Fusion style, DejaVu Sans at a fixed pixel size, the language set before widgets are
// built, and a grab of each state to <build>/screenshots/<test>/<state>.<language>.png for a
// reviewer (never compared).
//
// scripts/screenshots widens a run through the environment: KX_WINDOW_LANGUAGES (a comma-separated
// list of the language rows, English and Arabic when unset), KX_SCREENSHOT_DIR (the screenshot
// folder in place of <build>/screenshots) and KX_WINDOW_STYLE=host (the example host's style sheet
// on the application before any widget is made, as the host applies it; grabs are then named
// <state>.<language>.styled.png).

// QtTest picks the route of its mouse functions when they are compiled: with this macro they go
// through the window system, so a move carries the held buttons and a drag is seen.
#ifdef QTESTMOUSE_H
#error "Include CWindowHarness.h before QtTest"
#endif
#ifndef QTEST_QPA_MOUSE_HANDLING
#define QTEST_QPA_MOUSE_HANDLING
#endif

#include <QRect>
#include <QString>
#include <QStringList>

class QLabel;
class QWidget;

class CWindowHarness
{
public:
    static constexpr int FontPixelSize = 13;

    // Before the application object exists: the offscreen platform.
    static void PrepareEnvironment();
    // After the application object exists: the bundle's paths, the style and the font. False (and
    // a warning) when the font file is missing, so sizes never silently depend on the machine.
    // The example host's style sheet also applied when KX_WINDOW_STYLE is "host".
    static bool Init();

    // Puts the example host's style sheet on the application, as the host does before it makes
    // a window; the sheet comes from the host's resource file, which this library compiles in so
    // the images it names resolve too. False when the resource is missing. Grabs are then named
    // <state>.<language>.styled.png.
    static bool ApplyHostStyleSheet();
    // The example host's style sheet from its resource file; empty when the resource is missing.
    static QString HostStyleSheet();
    // A test's own application style sheet, standing in for a host's. Not applied under
    // KX_WINDOW_STYLE: the grabs show the host's sheet, not the test's over it.
    static void SetTestStyleSheet(const QString &sheet);
    // Whether the host's sheet is on the application.
    static bool IsHostStyled();

    // Loads the language table; call before building the widgets under test.
    static void SetLanguage(const QString &language);
    // The languages of KX_WINDOW_LANGUAGES (English and Arabic by default), for a data function
    // that crosses them with rows of its own.
    static QStringList Languages();
    // The rows of a data function (initTestCase_data() or a case's own) that runs its cases once
    // in each language of KX_WINDOW_LANGUAGES (English and Arabic by default), in a column
    // "language".
    static void AddLanguageRows();
    // In init() of a test whose initTestCase_data() has those rows: loads the current row's.
    static void SetRowLanguage();

    // Shows the window, activates it and waits until it is exposed.
    static bool ShowAndWait(QWidget *window);

    // Grabs the widget to the test's screenshot folder; the file's path, empty on failure.
    static QString Grab(QWidget *widget, const QString &state);

    // Where the widget paints anything but its background (the colour at its top-left corner),
    // in its own coordinates; null when it paints nothing else.
    static QRect InkRect(QWidget *widget);

    // Whether the label's lines of text all start at one leading edge (within a pixel): none
    // indented. A text on one line passes; one that shows nothing does not.
    static bool LinesShareLeadingEdge(QLabel *label);
    // Whether the label's text sits at its leading edge (the right in a right-to-left layout):
    // nearer to it than to the other edge.
    static bool TextAtLeadingEdge(QLabel *label);

    // The visible word-wrapped labels under root that lose a line: shorter than their text at
    // their width, or cut by a parent. As "object name: text".
    static QStringList CutLabels(QWidget *root);

    // Clicks across the label, as a person looking for its link would, until a link reacts;
    // whether one did. The link may close the dialog with the label.
    static bool ClickAnyLink(QLabel *label);

private:
    static bool s_hostStyled;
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
