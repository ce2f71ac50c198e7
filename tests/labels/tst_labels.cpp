#include "CAntialliasingMovieLabel.h"
#include "CLoadingWidget.h"
#include "CPathConfig.h"
#include "CTipBubble.h"
#include "CWindowHarness.h"
#include "ElidedLabel.h"
#include "LanguageManager.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Forces a line break inside one run of text when Qt lays it out.
const QChar kLineBreak = QChar::LineSeparator;

// A text as the service sends it, in the language of the session.
QString Sample(const char *english, const char *chinese, const char *arabic)
{
    const QString language = LanguageManager::GetInstance()->GetLanguageName();
    return QString::fromUtf8(language == "Arabic"        ? arabic
                                 : language == "Chinese" ? chinese
                                                         : english);
}

QString LongOfferName()
{
    return Sample("Lifetime licence with every advanced feature, free updates and priority support "
                  "around the clock for three computers",
                  "终身许可，含全部高级功能、免费更新以及为三台电脑提供的全天候优先支持，"
                  "让您的每一台设备都始终保持最新",
                  "ترخيص مدى الحياة مع جميع الميزات المتقدمة والتحديثات المجانية والدعم الفني "
                  "على مدار الساعة لثلاثة أجهزة كمبيوتر");
}

// Heights are given as multiples of this, so the tests do not depend on the font. With a spacing
// of 20, a room of 2.5 lines is 50 pixels: two whole lines and half of one to spare, so rounding
// cannot cost the second line.
int LineSpacing()
{
    return QFontMetrics(QApplication::font()).lineSpacing();
}

// The columns from the first to the last dark pixel of the rows [top, bottom).
QPair<int, int> Ink(const QImage &image, int top, int bottom)
{
    // Rows without a dark pixel leave first at the width and last at -1, so a caller that asks for
    // last > first also finds out that nothing was drawn.
    int first = image.width();
    int last = -1;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Counts the darker half of the grey scale only, so the faint smoothed edges of
            // letters are left out.
            if (qGray(image.pixel(x, y)) < 128) {
                first = qMin(first, x);
                last = qMax(last, x);
            }
        }
    }
    return {first, last};
}

// Each style sheet a label takes, in order, as its style changes.
class CStyleSheetRecorder : public QObject
{
public:
    // The recorder is a child of the widget it watches and is deleted with it, so tests create it
    // with new and never delete it.
    explicit CStyleSheetRecorder(QWidget *widget)
        : QObject(widget)
    {
        widget->installEventFilter(this);
    }
    QStringList m_listSheets;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Setting a style sheet makes Qt send this event, and the widget already returns the new
        // sheet by then.
        if (event->type() == QEvent::StyleChange)
            m_listSheets.append(static_cast<QWidget *>(watched)->styleSheet());
        // Only listens: the event still reaches the widget, which must restyle itself.
        return false;
    }
};

// A folder of frame files (and a sub-folder, which is no frame).
bool MakeFrameFolder(const QString &path, const QStringList &names)
{
    // mkpath makes the missing folders on the way, so this creates the frame folder as well.
    if (!QDir().mkpath(path + "/sub"))
        return false;
    for (const QString &name : names) {
        QFile file(path + '/' + name);
        // The five bytes are no picture. The tests look at names, order and timing, so nothing has
        // to decode.
        if (!file.open(QIODevice::WriteOnly) || file.write("frame") != 5)
            return false;
    }
    return true;
}

// Must match the sheet the movie label sets character for character, spaces included. A change of
// its format there has to be made here too.
QString FrameSheet(const QString &folder, const QString &name)
{
    return QString("CAntialliasingMovieLabel { border-image: url(%1/%2);}").arg(folder, name);
}

// PNG loses neither colour nor alpha, so a frame read back can be compared pixel by pixel with
// what was drawn.
QByteArray Png(const QImage &image)
{
    QByteArray png;
    QBuffer writer(&png);
    writer.open(QIODevice::WriteOnly);
    image.save(&writer, "PNG");
    return png;
}

// The overlay's two labels over its parent: the one with the movie and the veil.
struct STOverlay
{
    // Both stay null until the overlay has been built, so tests check them before use. The labels
    // belong to the parent widget, not to this struct.
    QLabel *gif = nullptr;
    QLabel *veil = nullptr;
};

STOverlay FindOverlay(QWidget *parent)
{
    STOverlay overlay;
    // The movie is the only thing that tells the two apart. The parent must have no further label
    // as a direct child, or that one would overwrite one of the pointers.
    for (QLabel *label : parent->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        (label->movie() ? overlay.gif : overlay.veil) = label;
    return overlay;
}

// Neighbouring pixels differ everywhere, so the kind of scaling shows. Enlarged to 40 by 40, fast
// scaling would give plain blocks of 10 by 10, while smooth scaling blends greys between them.
QImage Checker()
{
    QImage image(4, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixelColor(x, y, (x + y) % 2 ? Qt::black : Qt::white);
    return image;
}

} // namespace

class TestLabels : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each row, but after the _data function, whose texts are therefore in the
    // language that was set before.
    void init() { CWindowHarness::SetLanguage("English"); }

    void elisionFollowsRoom_data();
    void elisionFollowsRoom();
    void textThatFitsAgainKeepsAllItsLines();
    void linesFollowAlignmentAndDirection_data();
    void linesFollowAlignmentAndDirection();

    void veilCoversParentWithGifCentred();
    void veilBuiltHiddenAndMovieStartedOnce();
    void veilFollowsParentOnlyWhileLoading();
    void loadingWithoutParentDoesNothing();

    void movieFramePaintedSmoothly_data();
    void movieFramePaintedSmoothly();
    void transparentFrameShowsWhatLiesBeneath();
    void frameIntervalNeverZero_data();
    void frameIntervalNeverZero();
    void folderFramesStepInOrder();
    void initDataStopsTheOldTimer();

    void bubbleGrowsToTextAndWrapsAtMaximum_data();
    void bubbleGrowsToTextAndWrapsAtMaximum();

    void screenshots_data();
    void screenshots();
};

// The last column counts the elisionChanged signals of a single repaint. By these rows a text that
// ends above the last visible line emits none, and one that reaches that line emits one whether it
// is cut or not: the two short lines emit 0 in a room of 3.5 lines and 1 in a room of 2.5.
void TestLabels::elisionFollowsRoom_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("roomLines");
    QTest::addColumn<bool>("elided");
    QTest::addColumn<int>("emitted");

    const QString twoLines = QString("First line") + kLineBreak + "Second line";
    QTest::newRow("fits on one line") << "Basic" << 2.5 << false << 0;
    QTest::newRow("ends before the last visible line") << twoLines << 3.5 << false << 0;
    QTest::newRow("ends on the last visible line") << twoLines << 2.5 << false << 1;
    QTest::newRow("second of two visible lines elided") << LongOfferName() << 2.5 << true << 1;
    QTest::newRow("only line elided") << LongOfferName() << 1.5 << true << 1;
}

void TestLabels::elisionFollowsRoom()
{
    QFETCH(QString, text);
    QFETCH(double, roomLines);
    QFETCH(bool, elided);
    QFETCH(int, emitted);

    ElidedLabel label(text);
    label.resize(200, int(roomLines * LineSpacing()));
    QVERIFY(CWindowHarness::ShowAndWait(&label));
    QTest::qWait(50);

    // Attached only after the first paints have passed, so the count belongs to the one repaint
    // below. The signal is expected even though the state is the same as before.
    QSignalSpy elision(&label, &ElidedLabel::elisionChanged);
    label.repaint();
    QCOMPARE(elision.count(), emitted);
    // Without a signal there are no arguments to read, and last() must not be called on an empty
    // list.
    if (emitted)
        QCOMPARE(elision.last().at(0).toBool(), elided);
    QCOMPARE(label.isElided(), elided);
    // Read by name through the meta-object, where a renamed property would fail at run time and
    // not when compiling.
    QCOMPARE(label.property("isElided").toBool(), elided);
    QCOMPARE(label.property("text").toString(), text);
    // The qualified call reaches the base class. ElidedLabel keeps the text to itself, so QLabel
    // has none that it could draw a second time.
    QVERIFY(label.QLabel::text().isEmpty());
}

// A shorter text after an elided one: the label keeps room for every line it draws.
void TestLabels::textThatFitsAgainKeepsAllItsLines()
{
    ElidedLabel label;
    label.setText(LongOfferName());
    label.resize(200, int(2.5 * LineSpacing()));
    QVERIFY(CWindowHarness::ShowAndWait(&label));
    // The state is settled while painting, which the event loop may deliver late, so it is waited
    // for.
    QTRY_VERIFY_WITH_TIMEOUT(label.isElided(), 2000);
    // Two lines less one pixel is the least height accepted. With a font height of 20 that is 39.
    const int lineHeight = label.fontMetrics().height();
    QVERIFY(label.height() >= 2 * lineHeight - 1);

    label.setText(QString("First line") + kLineBreak + "Second line");
    // Paints at once, so the state and height read next are those of the new text.
    label.repaint();
    QVERIFY(!label.isElided());
    QVERIFY2(label.height() >= 2 * lineHeight - 1, qPrintable(QString::number(label.height())));
}

void TestLabels::linesFollowAlignmentAndDirection_data()
{
    QTest::addColumn<bool>("rtl");
    QTest::addColumn<int>("align");
    QTest::addColumn<QString>("side");

    QTest::newRow("left to right, left") << false << int(Qt::AlignLeft) << "left";
    QTest::newRow("left to right, centred") << false << int(Qt::AlignHCenter) << "centre";
    // AlignLeft stands for the leading edge, which lies on the right in a right-to-left layout, so
    // the ink is expected there.
    QTest::newRow("right to left, leading edge") << true << int(Qt::AlignLeft) << "right";
    QTest::newRow("right to left, centred") << true << int(Qt::AlignHCenter) << "centre";
}

// Both the lines drawn whole and the last visible line, which is drawn elided. Centring allows
// for the advance of a line separator, which the text layout counts in a right-to-left line.
void TestLabels::linesFollowAlignmentAndDirection()
{
    QFETCH(bool, rtl);
    QFETCH(int, align);
    QFETCH(QString, side);

    const QString text = rtl
        ? QString::fromUtf8("عرض خاص") + kLineBreak + QString::fromUtf8("اليوم")
        : QString("Special") + kLineBreak + "offer";
    ElidedLabel label(text);
    label.setAlignment(Qt::Alignment(align) | Qt::AlignTop);
    label.SetLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // Fixed colours keep the search for dark pixels independent of the platform's theme.
    label.setStyleSheet("background: white; color: black;");
    label.resize(240, int(2.5 * LineSpacing()));
    QVERIFY(CWindowHarness::ShowAndWait(&label));
    QTest::qWait(50);

    const QImage image = label.grab().toImage();
    for (int line = 0; line < 2; ++line) {
        // The middle of the line, clear of the descenders of the line above.
        const int top = line * LineSpacing();
        // Takes the middle half of the line. With a spacing of 20, the second line starts at row
        // 20 and rows 25 to 34 are searched.
        const auto [first, last] = Ink(image, top + LineSpacing() / 4, top + LineSpacing() * 3 / 4);
        QVERIFY(last > first);
        const int leftGap = first;
        // last is an index, hence the 1: in an image 240 wide with ink up to column 237, the gap
        // is 2.
        const int rightGap = image.width() - 1 - last;
        const QString where = QString("line %1: %2 | %3").arg(line).arg(leftGap).arg(rightGap);
        // Centred lines are judged by how far the two gaps differ, lines at an edge by the gap on
        // that side alone. The small allowance covers the space a letter keeps beside itself.
        if (side == "centre")
            QVERIFY2(qAbs(leftGap - rightGap) <= 8, qPrintable(where));
        else
            QVERIFY2((side == "left" ? leftGap : rightGap) <= 3, qPrintable(where));
    }
}

void TestLabels::veilCoversParentWithGifCentred()
{
    QWidget parent;
    parent.resize(500, 300);
    auto *loading = new CLoadingWidget(1, &parent);
    QVERIFY(CWindowHarness::ShowAndWait(&parent));
    loading->Loading(true);

    // Searches all levels, so no further label may hide deeper down either.
    QCOMPARE(parent.findChildren<QLabel *>().size(), 2);
    const auto [gif, veil] = FindOverlay(&parent);
    QVERIFY(gif && veil);
    // The 1 given to the constructor shows up as a margin on every side: 500 by 300 less 2 each
    // way is 498 by 298, starting at (1, 1).
    QCOMPARE(veil->geometry(), QRect(1, 1, 498, 298));
    // Centred in the parent: (500 - 40) / 2 = 230 and (300 - 40) / 2 = 130.
    QCOMPARE(gif->geometry(), QRect(230, 130, 40, 40));
    QVERIFY(veil->isVisible() && gif->isVisible());
    QCOMPARE(gif->movie()->state(), QMovie::Running);
    QCOMPARE(gif->movie()->scaledSize(), QSize(40, 40));
    // The gif lies above the veil, not under it.
    QCOMPARE(parent.childAt(250, 150), gif);
    // childAt gives the topmost visible child. This point lies outside the gif's square, so the
    // veil must answer.
    QCOMPARE(parent.childAt(10, 10), veil);
}

void TestLabels::veilBuiltHiddenAndMovieStartedOnce()
{
    QWidget parent;
    parent.resize(300, 200);
    auto *loading = new CLoadingWidget(0, &parent);
    QVERIFY(CWindowHarness::ShowAndWait(&parent));

    // Starts with false, so the overlay can be looked at while it exists but has not been shown.
    loading->Loading(false);
    const auto [gif, veil] = FindOverlay(&parent);
    QVERIFY(gif && veil);
    QVERIFY(gif->isHidden() && veil->isHidden());
    QMovie *movie = gif->movie();
    QVERIFY(movie->isValid());
    QCOMPARE(movie->state(), QMovie::NotRunning);

    // Attached before the first start. The second Loading(true) must leave the running movie alone
    // and add no labels, since callers may ask twice.
    QSignalSpy started(movie, &QMovie::started);
    loading->Loading(true);
    loading->Loading(true);
    QCOMPARE(started.count(), 1);
    QCOMPARE(parent.findChildren<QLabel *>().size(), 2);
    loading->Loading(false);
    QCOMPARE(movie->state(), QMovie::NotRunning);
}

void TestLabels::veilFollowsParentOnlyWhileLoading()
{
    QWidget parent;
    parent.resize(500, 300);
    auto *loading = new CLoadingWidget(1, &parent);
    QVERIFY(CWindowHarness::ShowAndWait(&parent));
    loading->Loading(true);
    const auto [gif, veil] = FindOverlay(&parent);
    QVERIFY(gif && veil);

    parent.resize(600, 400);
    QTRY_COMPARE_WITH_TIMEOUT(veil->geometry(), QRect(1, 1, 598, 398), 2000);
    // Centred anew in 600 by 400: (600 - 40) / 2 = 280 and (400 - 40) / 2 = 180.
    QCOMPARE(gif->pos(), QPoint(280, 180));

    loading->Loading(false);
    parent.resize(500, 300);
    // Waits for the parent's new size first, so the unchanged veil below means it was left alone,
    // not that the resize is still on its way.
    QTRY_COMPARE_WITH_TIMEOUT(parent.size(), QSize(500, 300), 2000);
    QCOMPARE(veil->geometry(), QRect(1, 1, 598, 398));

    // Turning the overlay on measures the parent again, which makes up for the resize missed while
    // it was off.
    loading->Loading(true);
    QCOMPARE(veil->geometry(), QRect(1, 1, 498, 298));
    QCOMPARE(gif->pos(), QPoint(230, 130));
}

// With no parent there is nothing to cover. The three calls must return quietly and must not build
// labels inside the loading widget instead.
void TestLabels::loadingWithoutParentDoesNothing()
{
    CLoadingWidget loading(1, nullptr);
    loading.Loading(true);
    loading.AdjustWidgetSize();
    loading.Loading(false);
    QVERIFY(loading.children().isEmpty());
}

void TestLabels::movieFramePaintedSmoothly_data()
{
    QTest::addColumn<bool>("scaled");
    QTest::newRow("scaled contents") << true;
    QTest::newRow("unscaled") << false;
}

void TestLabels::movieFramePaintedSmoothly()
{
    QFETCH(bool, scaled);

    // The buffer points at this array and the movie reads from the buffer, so they are declared in
    // this order and destroyed in reverse.
    QByteArray png = Png(Checker());
    QBuffer device(&png);
    QMovie movie(&device);
    // Loads the frame without starting the movie, so the picture cannot change between the grab
    // and the comparison.
    QVERIFY(movie.jumpToFrame(0));

    CAntialliasingMovieLabel label;
    label.setScaledContents(scaled);
    label.setMovie(&movie);
    label.resize(40, 40);
    QVERIFY(CWindowHarness::ShowAndWait(&label));

    // QImage counts two images of different formats as unequal even when their pixels agree, so
    // both sides are converted.
    const QImage shown = label.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage frame = movie.currentPixmap().toImage();
    const QImage expected
        = (scaled ? frame.scaled(40, 40, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : frame)
              .convertToFormat(QImage::Format_ARGB32);
    // Compares only the area the frame should fill: the whole label when scaled, its top left 4 by
    // 4 pixels when not.
    QCOMPARE(shown.copy(expected.rect()), expected);
}

void TestLabels::transparentFrameShowsWhatLiesBeneath()
{
    QImage half(4, 4, QImage::Format_ARGB32);
    half.fill(Qt::transparent);
    // Only the last of four columns is opaque. Scaled to 40 pixels it covers columns 30 to 39 of
    // the label.
    for (int y = 0; y < 4; ++y)
        half.setPixelColor(3, y, Qt::red);
    QByteArray png = Png(half);
    QBuffer device(&png);
    QMovie movie(&device);
    QVERIFY(movie.jumpToFrame(0));

    QWidget title;
    title.setStyleSheet("background: rgb(0, 128, 0);");
    title.resize(60, 60);
    auto *label = new CAntialliasingMovieLabel(&title);
    label->setStyleSheet("background: transparent;");
    label->setScaledContents(true);
    label->setMovie(&movie);
    label->setGeometry(10, 10, 40, 40);
    QVERIFY(CWindowHarness::ShowAndWait(&title));

    const QImage shown = title.grab().toImage();
    // The label starts at x = 10. Pixel 15 is its column 5, in the transparent part, so the
    // title's green must show; pixel 48 is its column 38, well inside the red.
    QCOMPARE(shown.pixelColor(15, 30), QColor(0, 128, 0));
    QCOMPARE(shown.pixelColor(48, 30), QColor(Qt::red));
}

void TestLabels::frameIntervalNeverZero_data()
{
    QTest::addColumn<int>("cycle");
    QTest::addColumn<int>("interval");

    // The cycle is shared out in whole milliseconds: 90 / 3 = 30, while 2 / 3 gives 0 and is
    // raised to 1. A QTimer with interval 0 fires whenever the event loop is idle and would keep
    // the processor busy.
    QTest::newRow("cycle shared by three frames") << 90 << 30;
    QTest::newRow("cycle shorter than the frames") << 2 << 1;
    QTest::newRow("no cycle") << 0 << 1;
}

void TestLabels::frameIntervalNeverZero()
{
    QFETCH(int, cycle);
    QFETCH(int, interval);

    QTemporaryDir dir;
    QVERIFY(MakeFrameFolder(dir.path(), {"a.png", "b.png", "c.png"}));
    CAntialliasingMovieLabel label;
    label.SetPngDirPath(dir.path(), cycle);
    // Found as a child object, so the label must stay the timer's parent for this test to work.
    auto *timer = label.findChild<QTimer *>();
    QVERIFY(timer);
    QCOMPARE(timer->interval(), interval);
}

void TestLabels::folderFramesStepInOrder()
{
    QTemporaryDir dir;
    const QString first = dir.path() + "/first";
    const QString second = dir.path() + "/second";
    QVERIFY(MakeFrameFolder(first, {"a.png", "b.png", "c.png"}));
    QVERIFY(MakeFrameFolder(second, {"x.png", "y.png"}));

    CAntialliasingMovieLabel label;
    auto *recorder = new CStyleSheetRecorder(&label);
    label.SetPngDirPath(first, 300);
    // A second folder replaces the first one's frames.
    label.SetPngDirPath(second, 100);
    label.StartGifTimer();
    // Three sheets are enough to see both frames and the return to the first.
    QTRY_VERIFY_WITH_TIMEOUT(recorder->m_listSheets.size() >= 3, 3000);
    label.StopGifTimer();
    // More steps may have come before the timer stopped, so only the first three are compared. A
    // frame left over from the first folder, or the sub-folder taken as a frame, would break this
    // order.
    QCOMPARE(recorder->m_listSheets.mid(0, 3),
             QStringList({FrameSheet(second, "x.png"), FrameSheet(second, "y.png"),
                          FrameSheet(second, "x.png")}));
}

void TestLabels::initDataStopsTheOldTimer()
{
    QTemporaryDir dir;
    QVERIFY(MakeFrameFolder(dir.path(), {"a.png", "b.png"}));

    CAntialliasingMovieLabel label;
    auto *recorder = new CStyleSheetRecorder(&label);
    label.SetPngDirPath(dir.path(), 40);
    label.StartGifTimer();
    QTRY_VERIFY_WITH_TIMEOUT(!recorder->m_listSheets.isEmpty(), 3000);

    label.InitData();
    label.SetPngDirPath(dir.path(), 40);
    // Forgets the frames shown so far. Two frames share 40 milliseconds, so a timer still running
    // would step every 20 and leave about ten sheets in the 200 that follow.
    recorder->m_listSheets.clear();
    // Not started again: no frame may move.
    QTest::qWait(200);
    QVERIFY2(recorder->m_listSheets.isEmpty(), qPrintable(recorder->m_listSheets.join('\n')));
    label.StartGifTimer();
    QTRY_VERIFY_WITH_TIMEOUT(!recorder->m_listSheets.isEmpty(), 3000);
    // Begins with the first frame again, not where the old timer stopped.
    QCOMPARE(recorder->m_listSheets.first(), FrameSheet(dir.path(), "a.png"));
}

void TestLabels::bubbleGrowsToTextAndWrapsAtMaximum_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rtl");
    QTest::addColumn<bool>("wraps");

    const int maximum = 184;
    const QFontMetrics metrics(QApplication::font());
    // A text wider than the label's room but not than the bubble.
    QString between = "Valid for new members";
    // Grows the text until it is wider than 174 pixels but not wider than 184. One letter must
    // therefore add no more than 10 pixels, which the check after the loop confirms for the font
    // in use.
    while (metrics.horizontalAdvance(between) <= maximum - 10)
        between += 'x';
    QVERIFY(metrics.horizontalAdvance(between) <= maximum);

    QTest::newRow("narrow text on one line") << "Valid for 30 days" << false << false;
    QTest::newRow("narrow right-to-left text on one line")
        << QString::fromUtf8("صالح لمدة 30 يومًا") << true << false;
    // Catches a bubble that compares the text with its own width and forgets the padding: the text
    // would fit in 184 pixels but not in the 174 left for the label.
    QTest::newRow("text wider than the room inside the padding") << between << false << true;
    QTest::newRow("long text wraps") << LongOfferName() << false << true;
}

void TestLabels::bubbleGrowsToTextAndWrapsAtMaximum()
{
    QFETCH(QString, text);
    QFETCH(bool, rtl);
    QFETCH(bool, wraps);

    const int maximum = 184;
    CTipBubble bubble(nullptr, "tipbubble_addDesTip");
    bubble.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    bubble.setMaximumWidth(maximum);
    bubble.SetWordWarp(true);
    bubble.SetText(text);
    QVERIFY(CWindowHarness::ShowAndWait(&bubble));

    auto *label = bubble.findChild<QLabel *>("label_text");
    QVERIFY(label);
    QCOMPARE(bubble.objectName(), QString("tipbubble_addDesTip"));
    QVERIFY(bubble.width() <= maximum);
    const int lineHeight = label->fontMetrics().height();
    // The sizes follow the bubble's own padding, which a host's sheet may change.
    if (wraps && !CWindowHarness::IsHostStyled()) {
        QCOMPARE(label->width(), maximum - 10);
        QVERIFY(label->height() > lineHeight * 3 / 2);
    } else if (!CWindowHarness::IsHostStyled()) {
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(text));
        QVERIFY(label->height() < lineHeight * 3 / 2);
    }
    // Every line has room: the label is as tall as its text needs at its width.
    QVERIFY(label->height() >= label->heightForWidth(label->width()));
    QVERIFY(label->geometry().right() < bubble.width() - 4);
}

void TestLabels::screenshots_data()
{
    CWindowHarness::AddLanguageRows();
}

void TestLabels::screenshots()
{
    QFETCH(QString, language);
    CWindowHarness::SetLanguage(language);
    LanguageManager *languages = LanguageManager::GetInstance();

    struct STElided
    {
        const char *state;
        QString text;
        Qt::Alignment align;
    };
    const STElided elided[] = {
        {"elided.fits", Sample("Basic plan", "基础版", "الخطة الأساسية"),
         languages->GetLabelAlignment()},
        {"elided.cut", LongOfferName(), languages->GetLabelAlignment()},
        {"elided.centred", LongOfferName(), Qt::AlignHCenter | Qt::AlignTop},
    };
    for (const STElided &row : elided) {
        ElidedLabel label(row.text);
        label.setAlignment(row.align);
        label.SetLayoutDirection(languages->GetLayoutDirection());
        label.setStyleSheet("background: white;");
        label.resize(200, int(2.5 * LineSpacing()));
        QVERIFY(CWindowHarness::ShowAndWait(&label));
        QTest::qWait(50);
        QVERIFY(!CWindowHarness::Grab(&label, row.state).isEmpty());
    }

    QWidget busy;
    busy.setLayoutDirection(languages->GetLayoutDirection());
    busy.resize(500, 300);
    busy.setObjectName("busy");
    busy.setStyleSheet("#busy{background:#2F6FB2;} QLabel{color:white;}");
    auto *column = new QVBoxLayout(&busy);
    auto *offer = new QLabel(LongOfferName(), &busy);
    offer->setWordWrap(true);
    column->addWidget(offer);
    column->addWidget(new QPushButton(Sample("Refresh", "刷新", "تحديث"), &busy));
    auto *loading = new CLoadingWidget(1, &busy);
    QVERIFY(CWindowHarness::ShowAndWait(&busy));
    QVERIFY(!CWindowHarness::Grab(&busy, "loading.idle").isEmpty());
    loading->Loading(true);
    QVERIFY(!CWindowHarness::Grab(&busy, "loading.busy").isEmpty());

    for (const QString &state : {QString("bubble.short"), QString("bubble.long")}) {
        CTipBubble bubble(nullptr, "tipbubble_addDesTip");
        bubble.setLayoutDirection(languages->GetLayoutDirection());
        bubble.setMaximumWidth(184);
        bubble.SetWordWarp(true);
        bubble.SetText(state.endsWith("short")
                           ? Sample("Valid for 30 days", "30 天内有效", "صالح لمدة 30 يومًا")
                           : LongOfferName());
        QVERIFY(CWindowHarness::ShowAndWait(&bubble));
        QVERIFY(!CWindowHarness::Grab(&bubble, state).isEmpty());
    }

    QWidget title;
    title.setObjectName("title");
    title.setStyleSheet("#title{background:#FFF6E5;}");
    title.resize(100, 100);
    auto *photo = new CAntialliasingMovieLabel(&title);
    QMovie spinner(CPathConfig::GetImgPath() + "loading_info.gif");
    photo->setScaledContents(true);
    photo->setMovie(&spinner);
    photo->setGeometry(10, 10, 80, 80);
    spinner.start();
    QVERIFY(CWindowHarness::ShowAndWait(&title));
    QVERIFY(!CWindowHarness::Grab(&title, "movie.scaled").isEmpty());
}

KX_WINDOW_TEST_MAIN(TestLabels)
#include "tst_labels.moc"
