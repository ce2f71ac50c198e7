/*
 * Makes log calls from one or many threads and reads KXMember.log back to check the lines. The
 * cases share that one log and don't clear it, so the later ones look at the last line or filter
 * for their own text. callsBeforeInitAreWrittenOnceTheLogIsNamed must run first, as it is the one
 * that calls InitLogA.
 */
#include "KXLog.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <thread>
#include <vector>

class TestLogging : public QObject
{
    Q_OBJECT

private slots:
    void callsBeforeInitAreWrittenOnceTheLogIsNamed();
    void composedTextIsLoggedAsItStands();
    void concurrentLinesStayWhole();
    void nullFunctionOrFileIsLoggedAsEmpty_data();
    void nullFunctionOrFileIsLoggedAsEmpty();

private:
    static QStringList LogLines();
};

QStringList TestLogging::LogLines()
{
    QFile file(QString::fromStdString(KXLogging::LogFolder()) + "/KXMember.log");
    // An unopened file counts as no lines, which lets the first case check that nothing was
    // written yet.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

void TestLogging::callsBeforeInitAreWrittenOnceTheLogIsNamed()
{
    // The thread has ended before the log is named, so its line must be held beyond the thread's
    // life. The macro sits in a lambda, hence the function name "operator()".
    std::thread([] { KXLOG("before init %d", 1); }).join();
    QVERIFY(LogLines().isEmpty());
    InitLogA("KXMember.log", nullptr);
    KXLOG("after init %d", 2);
    const QStringList lines = LogLines();
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).endsWith("before init 1"));
    QVERIFY(lines.at(0).contains("operator() (tst_logging.cpp:"));
    QVERIFY(lines.at(1).endsWith("after init 2"));
}

void TestLogging::composedTextIsLoggedAsItStands()
{
    // The "%s%n%d" would be read as conversions if this text were used as a format string.
    const QString text = QString("[request start] %1.").arg("https://a.test/x?q=%s%n%d&m=a%40b");
    KXLOG_TEXT(text);
    QVERIFY(LogLines().last().endsWith(text));
}

void TestLogging::concurrentLinesStayWhole()
{
    constexpr int kThreads = 16;
    constexpr int kLines = 200;
    const QString filler(300, 'x');
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &filler] {
            for (int i = 0; i < kLines; ++i)
                KXLOG("worker %d line %d %s end", t, i, filler.toLatin1().constData());
        });
    }
    for (auto &thread : threads)
        thread.join();

    const QRegularExpression whole(QString("worker (\\d+) line (\\d+) %1 end$").arg(filler));
    QSet<QString> seen;
    for (const QString &line : LogLines()) {
        if (!line.contains("worker "))
            continue;
        const auto match = whole.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line.left(120)));
        seen.insert(match.captured(1) + ':' + match.captured(2));
    }
    // 16 threads with 200 lines make 3200 distinct pairs. Counting a set keeps a doubled line from
    // hiding a lost one.
    QCOMPARE(seen.size(), kThreads * kLines);
}

void TestLogging::nullFunctionOrFileIsLoggedAsEmpty_data()
{
    QTest::addColumn<bool>("withFunction");
    QTest::addColumn<bool>("withFile");
    QTest::newRow("no function") << false << true;
    QTest::newRow("no file") << true << false;
    QTest::newRow("neither") << false << false;
}

void TestLogging::nullFunctionOrFileIsLoggedAsEmpty()
{
    QFETCH(bool, withFunction);
    QFETCH(bool, withFile);
    // The row's name in the text ties the last line to this row.
    const QByteArray text = QByteArray("host line ") + QTest::currentDataTag();
    LogHandlerA(withFunction ? "HostFunction" : nullptr, withFile ? "/host/src/host.cpp" : nullptr,
                7, 1, "%s", text.constData());
    const QString last = LogLines().last();
    QVERIFY(last.endsWith(QString::fromLatin1(text)));
    QCOMPARE(last.contains("HostFunction"), withFunction);
    QCOMPARE(last.contains("host.cpp"), withFile);
}

QTEST_GUILESS_MAIN(TestLogging)
#include "tst_logging.moc"
