#include "CHostBundle.h"
#include "CPathConfig.h"

#include <QImage>
#include <QImageReader>
#include <QtTest>

// The images the library ships, read from the bundle as the widgets read them.
class TestImages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { CHostBundle::Init(); }
    void shippedImageReadsFromBundle_data();
    void shippedImageReadsFromBundle();
};

void TestImages::shippedImageReadsFromBundle_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("animated");

    QTest::newRow("loading.gif") << "loading.gif" << QSize(16, 16) << true;
    QTest::newRow("loading_info.gif") << "loading_info.gif" << QSize(40, 40) << true;
    QTest::newRow("loading_ex_big.gif") << "loading_ex_big.gif" << QSize(60, 60) << true;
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
    while (reader.read(&frame)) {
        QCOMPARE(frame.size(), size);
        QVERIFY(frame.hasAlphaChannel());
        ++frames;
    }
    QCOMPARE(frames, reader.imageCount());
    QVERIFY(animated ? frames > 1 : frames == 1);
}

QTEST_MAIN(TestImages)
#include "tst_images.moc"
