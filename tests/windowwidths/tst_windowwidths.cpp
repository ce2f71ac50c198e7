/*
 * Checks the table of control widths held by the CWindowSizeManager singleton, through lookups by
 * control and mode bits. The cases share that one instance and depend on their order: the first
 * needs the table still empty and then calls Init, which fills it for the rest. Width does the
 * casts, so the tables can use plain numbers, including values that no entry has.
 */
#include "CWindowSizeManager.h"

#include <QtTest>

namespace {

int Width(unsigned int control, unsigned int mode)
{
    return CWindowSizeManager::GetInstance()->GetControlWidth(UIDisplayControl(control),
                                                              TableDisplayMode(mode));
}

// Every control of the table, and one that is not in it.
const unsigned int kControls[]
    = {0x10000000, 0x11000000, 0x11100000, 0x11200000, 0x12000000, 0x13000000,
       0x14000000, 0x15000000, 0x15100000, 0x15200000, 0x16000000};

} // namespace

class TestWindowWidths : public QObject
{
    Q_OBJECT

private slots:
    // Runs first: the table is empty until Init.
    void everyLookupBeforeInitIsZero();
    void lookupsTakeTheFirstStoredModeSharingABit_data();
    void lookupsTakeTheFirstStoredModeSharingABit();
    void modeZeroAndUnknownControlsGiveZero();
    void secondInitWritesTheSameTable();
};

// The closing Init is part of the sequence, not of the check; the lookups in later cases rely on
// it.
void TestWindowWidths::everyLookupBeforeInitIsZero()
{
    for (unsigned int control : kControls) {
        for (unsigned int mode : {1u, 2u, 3u})
            QCOMPARE(Width(control, mode), 0);
    }
    CWindowSizeManager::GetInstance()->Init();
}

// Modes are bit sets: 3 shares a bit with both 1 and 2. For the main column, mode 3 meets the
// entry for 1 first and gives 480, not 970.
void TestWindowWidths::lookupsTakeTheFirstStoredModeSharingABit_data()
{
    QTest::addColumn<unsigned int>("control");
    QTest::addColumn<int>("mode3");
    QTest::addColumn<int>("mode1");
    QTest::addColumn<int>("mode2");

    QTest::newRow("window content") << 0x10000000u << 1000 << 1000 << 1000;
    QTest::newRow("leading margin") << 0x11000000u << 20 << 20 << 20;
    QTest::newRow("list trailing margin") << 0x11100000u << 10 << 10 << 10;
    QTest::newRow("trailing margin") << 0x11200000u << 20 << 20 << 20;
    QTest::newRow("column spacing") << 0x12000000u << 20 << 20 << 20;
    QTest::newRow("inner margin") << 0x15100000u << 10 << 10 << 10;
    // Stored under modes 1 and 2: mode 3 finds mode 1 first; a stored zero is a width.
    QTest::newRow("fixed column") << 0x13000000u << 470 << 470 << 0;
    QTest::newRow("main column") << 0x14000000u << 480 << 480 << 970;
    QTest::newRow("offers column") << 0x15000000u << 480 << 480 << 970;
    QTest::newRow("offers inner width") << 0x15200000u << 460 << 460 << 950;
}

void TestWindowWidths::lookupsTakeTheFirstStoredModeSharingABit()
{
    QFETCH(unsigned int, control);
    QFETCH(int, mode3);
    QFETCH(int, mode1);
    QFETCH(int, mode2);
    QCOMPARE(Width(control, 3), mode3);
    QCOMPARE(Width(control, 1), mode1);
    QCOMPARE(Width(control, 2), mode2);
}

// A miss gives 0, the same value as the stored zero of 0x13000000 under mode 2, so callers cannot
// tell the two apart.
void TestWindowWidths::modeZeroAndUnknownControlsGiveZero()
{
    for (unsigned int control : kControls)
        QCOMPARE(Width(control, 0), 0);
    QCOMPARE(Width(0x16000000, 3), 0);
    // A mode bit that no stored mode has.
    QCOMPARE(Width(0x13000000, 4), 0);
}

void TestWindowWidths::secondInitWritesTheSameTable()
{
    CWindowSizeManager::GetInstance()->Init();
    // Lookups after UnInit still give the widths, so it must not empty the table.
    CWindowSizeManager::GetInstance()->UnInit();
    QCOMPARE(Width(0x15200000, 2), 950);
    QCOMPARE(Width(0x14000000, 1), 480);
}

// Needs no GUI application, as the cases create no widgets.
QTEST_GUILESS_MAIN(TestWindowWidths)
#include "tst_windowwidths.moc"
