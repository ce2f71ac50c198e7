/*
 * Checks the shipped images in two ways: decoded through QImageReader against a table of sizes and
 * animation, and byte for byte against a fresh drawing. The drawing is made once, by the Python
 * script that initTestCase runs into a temporary folder, so a script that fails stops the run
 * before any image is looked at. Both tests take the same rows and find the shipped file through
 * CPathConfig, after the bundle is set up.
 */
#include "CHostBundle.h"
#include "CPathConfig.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so callers must rule
// that out themselves.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The images the library ships, read from the bundle as the widgets read them, and drawn again by
// the script that drew them.
class TestImages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void shippedImageReadsFromBundle_data();
    void shippedImageReadsFromBundle();
    void shippedImageIsTheScriptsDrawing_data() { shippedImageReadsFromBundle_data(); }
    void shippedImageIsTheScriptsDrawing();

private:
    // Lives as long as the test object, so the drawings stay until the last row has been compared.
    QTemporaryDir m_drawn;
};

void TestImages::initTestCase()
{
    CHostBundle::Init();
    QVERIFY(m_drawn.isValid());
    QProcess script;
    script.start("python3", {KX_DRAW_IMAGES_SCRIPT, m_drawn.path()});
    QVERIFY(script.waitForFinished(60000));
    // The exit code means nothing after a crash, so the exit status is asked as well.
    QVERIFY2(script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0,
             script.readAllStandardError().constData());
}

void TestImages::shippedImageReadsFromBundle_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("animated");

    QTest::newRow("loading.gif") << "loading.gif" << QSize(16, 16) << true;
    QTest::newRow("loading_info.gif") << "loading_info.gif" << QSize(40, 40) << true;
    QTest::newRow("redo.png") << "redo.png" << QSize(40, 40) << false;
    QTest::newRow("scan_completed.png") << "scan_completed.png" << QSize(300, 300) << false;
    QTest::newRow("loading_ex_big.gif") << "loading_ex_big.gif" << QSize(60, 60) << true;
    QTest::newRow("refresh.gif") << "refresh.gif" << QSize(24, 24) << true;
    QTest::newRow("loading_ex.gif") << "loading_ex.gif" << QSize(16, 16) << true;
}

void TestImages::shippedImageReadsFromBundle()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(bool, animated);

    QImageReader reader(CPathConfig::GetImgPath() + name);
    QVERIFY2(reader.canRead(), qPrintable(reader.errorString()));
    QCOMPARE(reader.size(), size);
    QCOMPARE(reader.supportsAnimation(), animated);

    int frames = 0;
    QImage frame;
    // read() moves on by one frame and fails after the last, which ends the loop.
    while (reader.read(&frame)) {
        QCOMPARE(frame.size(), size);
        QVERIFY(frame.hasAlphaChannel());
        ++frames;
    }
    // A still image's reader may report no count at all.
    if (animated)
        QCOMPARE(frames, reader.imageCount());
    QVERIFY(animated ? frames > 1 : frames == 1);
}

void TestImages::shippedImageIsTheScriptsDrawing()
{
    QFETCH(QString, name);

    const QByteArray shipped = ReadAll(CPathConfig::GetImgPath() + name);
    // Without this, two files that cannot be read would compare as equal.
    QVERIFY(!shipped.isEmpty());
    QCOMPARE(ReadAll(m_drawn.filePath(name)), shipped);
}

QTEST_MAIN(TestImages)
#include "tst_images.moc"
