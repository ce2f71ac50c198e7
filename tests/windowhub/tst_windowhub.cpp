#include "CWindowHarness.h"

#include "CMaskLabel.h"
#include "CStyleDialog.h"
#include "CWidgetSupport.h"
#include "LanguageManager.h"

#include <QApplication>
#include <QPointer>
#include <QtTest>

#include <memory>
#include <new>
#include <type_traits>

namespace {

// A dialog of the kind that masks its parent: the hub watches it.
std::unique_ptr<CStyleDialog> WatchedDialog(QWidget *parent)
{
    auto dialog = std::make_unique<CStyleDialog>(parent);
    dialog->installEventFilter(CWidgetSupport::Instance());
    dialog->resize(160, 100);
    return dialog;
}

QList<CMaskLabel *> MasksOf(QWidget *parent)
{
    return parent->findChildren<CMaskLabel *>(QString(), Qt::FindDirectChildrenOnly);
}

int MaskCount()
{
    int count = 0;
    for (QWidget *widget : QApplication::allWidgets())
        count += qobject_cast<CMaskLabel *>(widget) ? 1 : 0;
    return count;
}

std::unique_ptr<QWidget> ParentWindow()
{
    auto parent = std::make_unique<QWidget>();
    parent->setLayoutDirection(LanguageManager::GetInstance()->GetLayoutDirection());
    parent->resize(400, 300);
    return parent;
}

// Room for one parent window, so that a second one is built at the very address of the first:
// the hub must not take it for the one that died.
struct STParentSlot
{
    ~STParentSlot() { Destroy(); }

    QWidget *Build()
    {
        parent = new (&storage) QWidget;
        parent->resize(400, 300);
        return parent;
    }
    void Destroy()
    {
        if (parent)
            parent->~QWidget();
        parent = nullptr;
    }

    std::aligned_storage_t<sizeof(QWidget), alignof(QWidget)> storage;
    QWidget *parent = nullptr;
};

} // namespace

class TestWindowHub : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void init();
    void cleanup();

    void twoDialogsOnOneParentShareOneMask();
    void dialogWithoutParentIsNotMasked();
    void deletedDialogLiftsItsMask();
    void parentDestroyedWithItsDialogShownIsForgotten();
};

void TestWindowHub::initTestCase_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "English";
    QTest::newRow("Arabic") << "Arabic";
}

void TestWindowHub::init()
{
    QFETCH_GLOBAL(QString, language);
    CWindowHarness::SetLanguage(language);
}

void TestWindowHub::cleanup()
{
    QTRY_COMPARE(MaskCount(), 0);
}

void TestWindowHub::twoDialogsOnOneParentShareOneMask()
{
    const std::unique_ptr<QWidget> parent = ParentWindow();
    QVERIFY(CWindowHarness::ShowAndWait(parent.get()));
    const std::unique_ptr<CStyleDialog> first = WatchedDialog(parent.get());
    const std::unique_ptr<CStyleDialog> second = WatchedDialog(parent.get());

    QVERIFY(CWindowHarness::ShowAndWait(first.get()));
    QVERIFY(CWindowHarness::ShowAndWait(second.get()));
    QCOMPARE(MasksOf(parent.get()).size(), 1);
    CMaskLabel *mask = MasksOf(parent.get()).first();
    QCOMPARE(mask->objectName(), QString("label_gray"));
    QCOMPARE(mask->geometry(), QRect(QPoint(0, 0), parent->size()));
    QVERIFY(mask->isVisible());
    QVERIFY(mask->styleSheet().contains("rgba(100, 100, 100, 50%)"));
    CWindowHarness::Grab(parent.get(), "mask");

    // Hiding either dialog lifts the shared mask; the parent is masked again on the next show.
    second->hide();
    QTRY_VERIFY(MasksOf(parent.get()).isEmpty());
    first->hide();
    second->show();
    QCOMPARE(MasksOf(parent.get()).size(), 1);
    second->hide();
    QTRY_VERIFY(MasksOf(parent.get()).isEmpty());
}

void TestWindowHub::dialogWithoutParentIsNotMasked()
{
    const std::unique_ptr<CStyleDialog> dialog = WatchedDialog(nullptr);
    QVERIFY(CWindowHarness::ShowAndWait(dialog.get()));
    QCOMPARE(MaskCount(), 0);
}

void TestWindowHub::deletedDialogLiftsItsMask()
{
    const std::unique_ptr<QWidget> parent = ParentWindow();
    QVERIFY(CWindowHarness::ShowAndWait(parent.get()));
    QPointer<CStyleDialog> dialog = WatchedDialog(parent.get()).release();
    QVERIFY(CWindowHarness::ShowAndWait(dialog));
    QCOMPARE(MasksOf(parent.get()).size(), 1);

    delete dialog;
    QTRY_VERIFY(MasksOf(parent.get()).isEmpty());
    const std::unique_ptr<CStyleDialog> next = WatchedDialog(parent.get());
    QVERIFY(CWindowHarness::ShowAndWait(next.get()));
    QCOMPARE(MasksOf(parent.get()).size(), 1);
    next->hide();
}

void TestWindowHub::parentDestroyedWithItsDialogShownIsForgotten()
{
    STParentSlot slot;
    QVERIFY(CWindowHarness::ShowAndWait(slot.Build()));
    QPointer<CStyleDialog> dialog = WatchedDialog(slot.parent).release();
    QVERIFY(CWindowHarness::ShowAndWait(dialog));
    QCOMPARE(MasksOf(slot.parent).size(), 1);

    QWidget *const formerAddress = slot.parent;
    slot.Destroy();
    QVERIFY(!dialog);
    QCOMPARE(slot.Build(), formerAddress);
    QVERIFY(CWindowHarness::ShowAndWait(slot.parent));
    const std::unique_ptr<CStyleDialog> next = WatchedDialog(slot.parent);
    QVERIFY(CWindowHarness::ShowAndWait(next.get()));
    QCOMPARE(MasksOf(slot.parent).size(), 1);
    next->hide();
    QTRY_VERIFY(MasksOf(slot.parent).isEmpty());
}

KX_WINDOW_TEST_MAIN(TestWindowHub)
#include "tst_windowhub.moc"
