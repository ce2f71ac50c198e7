/*
 * Checks the QR-code widget on two levels: the SVG text it builds from a code, and the pixels it
 * paints for statuses 0 to 3. The SVG cases read the text back into modules and also render it, so
 * both readings must agree with the encoder. The painting cases put the widget in a shown window,
 * feed it SVG or a status, wait until a paint has been delivered, then grab the window and probe
 * chosen pixels. Those probes share one geometry, a 150 px square holding the sample code with
 * border 4, so the size, the border and the probe points must change together.
 */
#include "CWindowHarness.h"

#include "LanguageManager.h"
#include "QRCodeWidget.h"

#include <qrcodegen/qrcodegen.hpp>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QtTest>

#include <climits>
#include <stdexcept>

using qrcodegen::QrCode;
// A module as (x, y); QPoint has no hash in Qt 5.
using Module = QPair<int, int>;

namespace {

const char *const kAddress = "https://example.test/a";
const int kSide = 150;
// (150 - 1) / 2 is 74 in integer division, so the probe on the circle is (74, 87), 13 px below the
// centre: less than the radius of 15, more than the arrow's half width of 10. The probe beside the
// circle is 30 px away, still inside the widget.
const int kCentre = (kSide - 1) / 2;
// Inside the refresh circle (radius 15) and clear of the arrow drawn over its middle 20 px.
const QPoint kOnCircle(kCentre, kCentre + 13);
const QPoint kOffCircle(kCentre, kCentre + 30);

QrCode SampleCode()
{
    return QrCode::encodeText(kAddress, QrCode::Ecc::LOW);
}

// The expected set for the SVG path, taken straight from the encoder. The border is added to both
// coordinates because the path counts from the corner of the quiet zone: with border 4, module (0,
// 0) becomes (4, 4).
QSet<Module> DarkModules(const QrCode &qr, int border)
{
    QSet<Module> dark;
    for (int y = 0; y < qr.getSize(); ++y)
        for (int x = 0; x < qr.getSize(); ++x)
            if (qr.getModule(x, y))
                dark.insert({x + border, y + border});
    return dark;
}

// Widget pixel of the middle of module (x, y) of the sample code drawn with border 4.
QPoint ModuleCentre(int x, int y)
{
    // The sample has 25 modules, and 8 more for both borders make 33 over 150 px, about 4.55 px
    // each. Adding 4.5 skips the border and half a module, so module (0, 0) is probed at pixel
    // (20, 20).
    const qreal module = qreal(kSide) / (SampleCode().getSize() + 8);
    return QPoint(int((x + 4.5) * module), int((y + 4.5) * module));
}

// Compares channel by channel and ignores alpha. The tolerance of 8 absorbs rounding yet keeps the
// greys of these tests apart: the frame is 230, the veiled module 242 and white 255, at least 12
// between neighbours.
bool Near(const QColor &actual, const QColor &expected, int tolerance = 8)
{
    return qAbs(actual.red() - expected.red()) <= tolerance
        && qAbs(actual.green() - expected.green()) <= tolerance
        && qAbs(actual.blue() - expected.blue()) <= tolerance;
}

// A macro and not a function, because QVERIFY2 leaves the function it stands in and reports that
// line: a failed probe thus ends the test itself. The image expression is evaluated once, so
// passing a fresh grab costs one grab, but the point is expanded several times and must have no
// side effects.
#define VERIFY_COLOUR(image, point, expected)                                                      \
    do {                                                                                           \
        const QColor actual_ = (image).pixelColor(point);                                          \
        QVERIFY2(Near(actual_, expected),                                                          \
                 qPrintable(QString("(%1, %2) is %3, expected %4")                                 \
                                .arg((point).x())                                                  \
                                .arg((point).y())                                                  \
                                .arg(actual_.name(), QColor(expected).name())));                   \
    } while (false)

// Counts the paints of a widget, so a test knows its last state reached the screen.
class CPaintCounter : public QObject
{
public:
    // The widget becomes the parent, so the counter is freed with it and needs no delete of its
    // own.
    explicit CPaintCounter(QWidget *widget)
        : QObject(widget)
    {
        widget->installEventFilter(this);
    }
    int Count() const { return m_nPaints; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_nPaints;
        // False passes the event on to the widget; true would swallow the paint that is being
        // counted.
        return false;
    }

private:
    int m_nPaints = 0;
};

// The widget at the size of the QR-code page, inside a shown window.
struct STShownWidget
{
    // The window is 40 px larger than the widget on both axes, which leaves a 20 px margin on each
    // side. The window owns the widget and the widget owns the counter, so destroying this struct
    // frees all three through the window, and the two raw pointers must not be deleted.
    STShownWidget()
    {
        window.resize(kSide + 40, kSide + 40);
        widget = new QRCodeWidget(QByteArray(), &window);
        widget->setGeometry(20, 20, kSide, kSide);
        paints = new CPaintCounter(widget);
    }

    bool Show() { return CWindowHarness::ShowAndWait(&window); }

    // Sets the status and waits until the window painted it.
    bool ShowStatus(int status)
    {
        // Read before the status is set, so a paint counts whether it comes at once or later from
        // the event loop. The result is false when no paint arrives within two seconds, so even
        // setting the status the widget already has must lead to a paint.
        const int before = paints->Count();
        widget->SetStatus(status);
        return QTest::qWaitFor([&] { return paints->Count() > before; }, 2000);
    }

    // Qt drops a move to where the pointer already is, so it first leaves for a corner.
    void Hover(const QPoint &position)
    {
        QTest::mouseMove(widget, QPoint(1, 1));
        QTest::mouseMove(widget, position);
    }

    // Cuts the widget's rectangle out of the window, so image coordinates equal widget coordinates
    // as long as one image pixel stands for one widget pixel. Grabbing delivers paint events too
    // and raises the counter: do not grab between reading the count and waiting for it to grow.
    QImage Image() { return window.grab(widget->geometry()).toImage(); }
    QColor Background() const { return window.palette().color(QPalette::Window); }

    QWidget window;
    QRCodeWidget *widget = nullptr;
    CPaintCounter *paints = nullptr;
};

} // namespace

// QtTest runs the private slots as test functions, and a slot ending in _data supplies the rows
// for the one named before the suffix. The init slot runs before each row, so the language that
// the last case sets does not carry over.
class TestQRCode : public QObject
{
    Q_OBJECT

private slots:
    void init() { CWindowHarness::SetLanguage("English"); }

    void svgDocumentFramesThePath();
    void svgPathHoldsEveryDarkModule_data();
    void svgPathHoldsEveryDarkModule();
    void svgBorderOutOfRangeThrows_data();
    void svgBorderOutOfRangeThrows();

    void emptyWidgetPaintsOnlyTheFrame();
    void codeIsPaintedInsideTheFrame();
    void expiredCodeIsVeiledUnderRefreshButton();
    void scannedShowsOnlyThePicture();
    void emptyArrayKeepsTheOldCode();
    void newCodeDropsTheHover();
    void releaseOnCircleSignalsOnlyWhenExpired_data();
    void releaseOnCircleSignalsOnlyWhenExpired();
    void refreshWhoseReceiverEndsTheWindow();

    void grabStatuses_data();
    void grabStatuses();
};

void TestQRCode::svgDocumentFramesThePath()
{
    const QrCode qr = SampleCode();
    // The literal viewBox below rests on this size: 25 + 2 * 4 = 33. A longer text in the sample
    // could need a larger code and would break both the literal and this check.
    QCOMPARE(qr.getSize(), 25);
    const QList<QByteArray> lines = QRCodeWidget::ToSvgString(qr, 4).split('\n');

    QCOMPARE(lines.size(), 7); // six lines, each ended by a line feed
    QCOMPARE(lines.at(0), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    QCOMPARE(lines.at(1),
             QByteArray("<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
                        "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">"));
    QCOMPARE(lines.at(2),
             QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" "
                        "viewBox=\"0 0 33 33\" stroke=\"none\">"));
    QCOMPARE(lines.at(3), QByteArray("\t<rect width=\"100%\" height=\"100%\" fill=\"#FFFFFF\"/>"));
    // The corner module is dark in every QR code, so the path starts at the border itself, (4, 4).
    // The trailing space shows that another sub-path follows.
    QVERIFY(lines.at(4).startsWith("\t<path d=\"M4,4h1v1h-1z "));
    QVERIFY(lines.at(4).endsWith("\" fill=\"#000000\"/>"));
    QCOMPARE(lines.at(5), QByteArray("</svg>"));
    QVERIFY(lines.at(6).isEmpty());
}

void TestQRCode::svgPathHoldsEveryDarkModule_data()
{
    QTest::addColumn<int>("border");
    QTest::newRow("border 0") << 0;
    QTest::newRow("border 4") << 4;
}

// Sub-paths one space apart, row by row, and the rendered document reads as the same modules.
void TestQRCode::svgPathHoldsEveryDarkModule()
{
    QFETCH(int, border);
    const QrCode qr = SampleCode();
    const QByteArray svg = QRCodeWidget::ToSvgString(qr, border);
    const int side = qr.getSize() + 2 * border;
    // QByteArray has no arg(), but its replace() changes both marks at once: border 0 expects "0 0
    // 25 25" and border 4 expects "0 0 33 33".
    QVERIFY(
        svg.contains(QByteArray("viewBox=\"0 0 %1 %1\"").replace("%1", QByteArray::number(side))));

    const QRegularExpression pathAttribute("<path d=\"([^\"]*)\"");
    const QString path = pathAttribute.match(QString::fromUtf8(svg)).captured(1);
    QVERIFY(path.startsWith(QString("M%1,%1h1v1h-1z").arg(border)));
    // Accepts plain decimal numbers without leading zeros. Splitting keeps empty parts, so a
    // doubled or trailing space yields an empty part that fails here.
    const QRegularExpression subPath("^M(0|[1-9][0-9]*),(0|[1-9][0-9]*)h1v1h-1z$");
    QSet<Module> written;
    // Starts before any module so that the first one passes the order check. Because each module
    // must come strictly after the previous one, a duplicate fails there and cannot hide in the
    // set compared below.
    QPoint previous(-1, -1);
    for (const QString &part : path.split(' ')) {
        const QRegularExpressionMatch match = subPath.match(part);
        QVERIFY2(match.hasMatch(), qPrintable(part));
        const QPoint module(match.captured(1).toInt(), match.captured(2).toInt());
        QVERIFY2(module.y() > previous.y()
                     || (module.y() == previous.y() && module.x() > previous.x()),
                 qPrintable(part));
        written.insert({module.x(), module.y()});
        previous = module;
    }
    QCOMPARE(written, DarkModules(qr, border));

    QSvgRenderer renderer(svg);
    QVERIFY(renderer.isValid());
    const int scale = 4;
    QImage image(side * scale, side * scale, QImage::Format_RGB32);
    // Red matches neither expected colour, so a pixel that the document leaves unpainted fails
    // whichever module it belongs to.
    image.fill(Qt::red);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, image.width(), image.height()));
    painter.end();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Samples well inside the module, away from its smoothed edges: module 4 covers pixels
            // 16 to 19 and is read at 18.
            const QPoint centre(x * scale + scale / 2, y * scale + scale / 2);
            VERIFY_COLOUR(image, centre, written.contains({x, y}) ? Qt::black : Qt::white);
        }
}

void TestQRCode::svgBorderOutOfRangeThrows_data()
{
    QTest::addColumn<int>("border");
    QTest::addColumn<bool>("overflow");
    QTest::addColumn<QString>("message");

    // The rows sit on the edges of the valid range. INT_MAX / 2 + 1 overflows as soon as it is
    // doubled. INT_MAX / 2 doubles to INT_MAX - 1, which leaves room for one module where the
    // sample needs 25.
    QTest::newRow("negative") << -1 << false << "Border must be non-negative";
    QTest::newRow("above half the largest int") << INT_MAX / 2 + 1 << true << "Border too large";
    QTest::newRow("twice leaves no room for the code") << INT_MAX / 2 << true << "Border too large";
}

void TestQRCode::svgBorderOutOfRangeThrows()
{
    QFETCH(int, border);
    QFETCH(bool, overflow);
    QFETCH(QString, message);

    // The two exception types come from different branches of the standard hierarchy,
    // runtime_error and logic_error, so neither handler can take the other's exception. Each
    // handler also checks the row's flag, so the right message with the wrong type still fails.
    try {
        QRCodeWidget::ToSvgString(SampleCode(), border);
        QFAIL("no exception");
    } catch (const std::overflow_error &error) {
        QVERIFY(overflow);
        QCOMPARE(QString(error.what()), message);
    } catch (const std::domain_error &error) {
        QVERIFY(!overflow);
        QCOMPARE(QString(error.what()), message);
    }
}

void TestQRCode::emptyWidgetPaintsOnlyTheFrame()
{
    STShownWidget shown;
    QVERIFY(shown.Show());
    QCOMPARE(shown.widget->GetStatus(), 0);

    const QImage image = shown.Image();
    VERIFY_COLOUR(image, QPoint(0, kCentre), QColor("#E6E6E6"));
    VERIFY_COLOUR(image, QPoint(kCentre, 0), QColor("#E6E6E6"));
    VERIFY_COLOUR(image, ModuleCentre(0, 0), shown.Background());
    VERIFY_COLOUR(image, QPoint(kCentre, kCentre), shown.Background());
}

void TestQRCode::codeIsPaintedInsideTheFrame()
{
    STShownWidget shown;
    shown.widget->UpdateSvgData(QRCodeWidget::ToSvgString(SampleCode(), 4));
    QVERIFY(shown.Show());
    QCOMPARE(shown.widget->GetStatus(), 1);

    const QImage image = shown.Image();
    VERIFY_COLOUR(image, QPoint(0, kCentre), QColor("#E6E6E6"));
    // With border 4 the quiet zone is about 18 px wide, so pixel 8 lies in it, past the frame at
    // pixel 0.
    VERIFY_COLOUR(image, QPoint(8, kCentre), Qt::white); // quiet zone
    VERIFY_COLOUR(image, ModuleCentre(0, 0), Qt::black);
    // The finder pattern in the corner has a dark outer ring with a light ring inside it, so (0,
    // 0) and (1, 1) give one black and one white probe a single module apart.
    VERIFY_COLOUR(image, ModuleCentre(1, 1), Qt::white);
}

// The veil lets the code show through faintly; the circle is white, dark while hovered.
void TestQRCode::expiredCodeIsVeiledUnderRefreshButton()
{
    STShownWidget shown;
    shown.widget->UpdateSvgData(QRCodeWidget::ToSvgString(SampleCode(), 4));
    QVERIFY(shown.Show());
    QVERIFY(shown.ShowStatus(2));

    QImage image = shown.Image();
    VERIFY_COLOUR(image, QPoint(0, kCentre), QColor("#E6E6E6"));
    // 242 is what black becomes when white covers about 95 percent of it: 0.95 * 255 is roughly
    // 242. Plain white differs by 13 and would fail, so this also proves that the code is still
    // there.
    VERIFY_COLOUR(image, ModuleCentre(0, 0), QColor(242, 242, 242));
    VERIFY_COLOUR(image, kOnCircle, Qt::white);
    QVERIFY(image.pixelColor(kCentre - 6, kCentre).lightness() < 128); // the arrow's ring

    shown.Hover(kOnCircle);
    // The hover look arrives with a later paint, so the probe grabs again until the circle has
    // darkened. The veiled module is then read once more, because hovering must change the circle
    // and nothing else.
    QTRY_VERIFY(shown.Image().pixelColor(kOnCircle).lightness() < 140);
    image = shown.Image();
    VERIFY_COLOUR(image, ModuleCentre(0, 0), QColor(242, 242, 242));

    // The pointer stays inside the widget here, so the circle must turn white because of the
    // position and not because the pointer left.
    shown.Hover(kOffCircle);
    QTRY_VERIFY(Near(shown.Image().pixelColor(kOnCircle), Qt::white));
}

void TestQRCode::scannedShowsOnlyThePicture()
{
    STShownWidget shown;
    shown.widget->UpdateSvgData(QRCodeWidget::ToSvgString(SampleCode(), 4));
    QVERIFY(shown.Show());
    QVERIFY(shown.ShowStatus(3));

    const QImage image = shown.Image();
    VERIFY_COLOUR(image, QPoint(0, kCentre), shown.Background()); // no frame
    VERIFY_COLOUR(image, QPoint(kCentre, kCentre), QColor("#2DB84D")); // the picture's badge
    // The badge is round: the corners of its 150 px square show neither code nor frame.
    VERIFY_COLOUR(image, ModuleCentre(0, 0), shown.Background());
    // Pixel (144, 144) is far out in the opposite corner. The probe above at (20, 20) is closer:
    // 54 px from the centre on both axes, about 76 px in all, just beyond a radius of 75.
    VERIFY_COLOUR(image, QPoint(kSide - 6, kSide - 6), shown.Background());
}

void TestQRCode::emptyArrayKeepsTheOldCode()
{
    STShownWidget shown;
    shown.widget->UpdateSvgData(QRCodeWidget::ToSvgString(SampleCode(), 4));
    QVERIFY(shown.Show());

    const int before = shown.paints->Count();
    shown.widget->UpdateSvgData(QByteArray());
    // Status 0 therefore does not imply an empty picture: here the status is reset while the code
    // drawn before remains, unlike in a widget that never had one.
    QCOMPARE(shown.widget->GetStatus(), 0);
    QTRY_VERIFY(shown.paints->Count() > before);
    const QImage image = shown.Image();
    VERIFY_COLOUR(image, QPoint(0, kCentre), QColor("#E6E6E6"));
    VERIFY_COLOUR(image, ModuleCentre(0, 0), Qt::black);
}

// A hover left over from the expired code is not carried to the next one.
void TestQRCode::newCodeDropsTheHover()
{
    STShownWidget shown;
    const QByteArray svg = QRCodeWidget::ToSvgString(SampleCode(), 4);
    shown.widget->UpdateSvgData(svg);
    QVERIFY(shown.Show());
    QVERIFY(shown.ShowStatus(2));
    shown.Hover(kOnCircle);
    QTRY_VERIFY(shown.Image().pixelColor(kOnCircle).lightness() < 140);

    shown.widget->UpdateSvgData(svg);
    QCOMPARE(shown.widget->GetStatus(), 1);
    // The pointer has not moved since the hover, so nothing but the new code can have reset the
    // circle. The probe after this is made once, without retries: the first expired paint must
    // already be white.
    QVERIFY(shown.ShowStatus(2));
    VERIFY_COLOUR(shown.Image(), kOnCircle, Qt::white);
}

void TestQRCode::releaseOnCircleSignalsOnlyWhenExpired_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<int>("emitted");

    // Position and status vary separately: three positions while expired, then the circle in each
    // other status. The centre row makes sure the arrow does not cut a hole into the clickable
    // area.
    QTest::newRow("expired, on the circle") << 2 << kOnCircle << 1;
    QTest::newRow("expired, on the arrow") << 2 << QPoint(kCentre, kCentre) << 1;
    QTest::newRow("expired, beside the circle") << 2 << kOffCircle << 0;
    QTest::newRow("nothing loaded, on the circle") << 0 << kOnCircle << 0;
    QTest::newRow("code shown, on the circle") << 1 << kOnCircle << 0;
    QTest::newRow("scanned, on the circle") << 3 << kOnCircle << 0;
}

// Every row first paints the expired look, so the circle exists in every status.
void TestQRCode::releaseOnCircleSignalsOnlyWhenExpired()
{
    QFETCH(int, status);
    QFETCH(QPoint, position);
    QFETCH(int, emitted);

    STShownWidget shown;
    shown.widget->UpdateSvgData(QRCodeWidget::ToSvgString(SampleCode(), 4));
    QVERIFY(shown.Show());
    QVERIFY(shown.ShowStatus(2));
    // For the expired rows this repeats the status already set, which must still produce a paint
    // or the wait fails.
    QVERIFY(shown.ShowStatus(status));

    QSignalSpy clicked(shown.widget, &QRCodeWidget::signalClickNeedUpdate);
    QTest::mouseClick(shown.widget, Qt::LeftButton, Qt::NoModifier, position);
    // Gives a late or second signal time to arrive, since the count must match exactly, including
    // zero.
    QTest::qWait(50);
    QCOMPARE(clicked.count(), emitted);
}

// The refresh may close the sign-in dialog, and free this widget with it, inside the signal: the
// release handler touches nothing of the widget after it.
void TestQRCode::refreshWhoseReceiverEndsTheWindow()
{
    // On the heap because the receiver below deletes it during the click; a local variable would
    // be destroyed a second time at the end of the test.
    auto *shown = new STShownWidget;
    shown->widget->UpdateSvgData(QRCodeWidget::ToSvgString(SampleCode(), 4));
    QVERIFY(shown->Show());
    QVERIFY(shown->ShowStatus(2));
    const QPointer<QRCodeWidget> widget(shown->widget);
    // Connected before the deleting receiver, and direct connections run in the order they were
    // made, so the signal is recorded before the widget goes.
    QSignalSpy clicked(widget.data(), &QRCodeWidget::signalClickNeedUpdate);
    connect(widget, &QRCodeWidget::signalClickNeedUpdate, &shown->window,
            [shown] { delete shown; });

    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, kOnCircle);
    // Checked without waiting: the deletion has to happen inside the click itself, while the
    // widget's release handler is still on the stack.
    QVERIFY(!widget);
    QCOMPARE(clicked.count(), 1);
}

void TestQRCode::grabStatuses_data()
{
    CWindowHarness::AddLanguageRows();
}

void TestQRCode::grabStatuses()
{
    QFETCH(QString, language);
    // Replaces the English set by init and must come before the window is built, so that the
    // widget is created under the row's language.
    CWindowHarness::SetLanguage(language);

    STShownWidget shown;
    shown.window.setLayoutDirection(LanguageManager::GetInstance()->GetLayoutDirection());
    QVERIFY(shown.Show());
    QVERIFY(!CWindowHarness::Grab(shown.widget, "status0_empty").isEmpty());

    shown.widget->UpdateSvgData(QRCodeWidget::ToSvgString(SampleCode(), 4));
    // Loading the code has already set status 1; it is set again here for the wait, so that the
    // picture is taken after a paint.
    QVERIFY(shown.ShowStatus(1));
    QVERIFY(!CWindowHarness::Grab(shown.widget, "status1_code").isEmpty());

    QVERIFY(shown.ShowStatus(2));
    QVERIFY(!CWindowHarness::Grab(shown.widget, "status2_expired").isEmpty());
    shown.Hover(kOnCircle);
    QTRY_VERIFY(shown.Image().pixelColor(kOnCircle).lightness() < 140);
    QVERIFY(!CWindowHarness::Grab(shown.widget, "status2_expired_hovered").isEmpty());

    QVERIFY(shown.ShowStatus(3));
    QVERIFY(!CWindowHarness::Grab(shown.widget, "status3_scanned").isEmpty());
}

KX_WINDOW_TEST_MAIN(TestQRCode)
#include "tst_qrcode.moc"
