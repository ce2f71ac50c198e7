/*
 * Opens CUIMessageBox over a parent window and checks what its buttons report, how it grows with
 * its text, how it is dragged, and that the mask over the parent goes away with it. Nearly every
 * test sets the language, shows a MemberWindow, opens a box on it and then clicks, drags or
 * deletes. A box closed by a button deletes itself, so tests follow it with a QPointer and wait
 * with a timeout. One test searches the whole application for masks, so the others must not leave
 * any behind.
 */
#include "CUIMessageBox.h"
#include "CWindowHarness.h"
#include "LanguageManager.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {

// The English text is the lookup key and the language is that of the moment of the call, so
// SetLanguage must come before any expected text is computed.
QString Tr(const char *key)
{
    return LanguageManager::GetInstance()->GetValue(key);
}

QString ShortMessage()
{
    return Tr("Are you sure you want to log out?");
}

// The cancellation warning: two or more lines in the 260 px label.
QString LongMessage()
{
    return Tr("After canceling the subscription window, you will not be able to enjoy the "
              "membership benefits and VIP services provided by the product from the next cycle.");
}

void AddLanguageRows()
{
    CWindowHarness::AddLanguageRows();
}

// The member window that opens the box, with a line of content under the mask.
struct MemberWindow
{
    MemberWindow()
    {
        // Held through a QPointer so that a test may delete the window itself. The destructor then
        // deletes a null pointer, which does nothing.
        window = new QWidget;
        window->setLayoutDirection(LanguageManager::GetInstance()->GetLayoutDirection());
        window->resize(480, 320);
        auto *content = new QLabel(ShortMessage(), window);
        content->setGeometry(20, 20, 440, 40);
    }
    ~MemberWindow() { delete window; }

    // open() returns at once with the box modal, so the test can go on to send it events. The
    // window owns the box. The result is null when the box is not exposed in time, which callers
    // check.
    CUIMessageBox *Open(const QString &text)
    {
        auto *box = new CUIMessageBox(text, window);
        box->open();
        return QTest::qWaitForWindowExposed(box) ? box : nullptr;
    }

    // Null both when no mask is up and when the window has been deleted, so a null result alone
    // does not tell the two apart.
    QLabel *Mask() const { return window ? window->findChild<QLabel *>("label_gray") : nullptr; }

    QPointer<QWidget> window;
};

QPushButton *Button(QWidget *box, const char *name)
{
    return box->findChild<QPushButton *>(name);
}

} // namespace

class TestMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void buttonsCloseTheBoxAndItsMask_data();
    void buttonsCloseTheBoxAndItsMask();
    void longMessageWrapsAndGrowsTheBox_data();
    void longMessageWrapsAndGrowsTheBox();
    void boxWithoutParentShowsNoMask_data();
    void boxWithoutParentShowsNoMask();
    void maskGoesWithTheBox_data();
    void maskGoesWithTheBox();
    void titleStripDragsTheBox();
};

void TestMessageBox::buttonsCloseTheBoxAndItsMask_data()
{
    QTest::addColumn<QString>("language");
    // A false value also switches the test to the long message, so that the Yes-only box is tried
    // with wrapped text.
    QTest::addColumn<bool>("cancelShown");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("connectAgain");

    for (const QString &language : CWindowHarness::Languages()) {
        QTest::addRow("%s, Yes", qPrintable(language))
            << language << true << "button_sure" << int(QDialog::Accepted) << false;
        QTest::addRow("%s, Cancel", qPrintable(language))
            << language << true << "button_cancel" << int(QDialog::Rejected) << false;
        QTest::addRow("%s, Yes only", qPrintable(language))
            << language << false << "button_sure" << int(QDialog::Accepted) << false;
    }
    QTest::newRow("connected twice, Yes")
        << "English" << true << "button_sure" << int(QDialog::Accepted) << true;
    QTest::newRow("connected twice, Cancel")
        << "English" << true << "button_cancel" << int(QDialog::Rejected) << true;
}

void TestMessageBox::buttonsCloseTheBoxAndItsMask()
{
    QFETCH(QString, language);
    QFETCH(bool, cancelShown);
    QFETCH(QString, button);
    QFETCH(int, result);
    QFETCH(bool, connectAgain);

    CWindowHarness::SetLanguage(language);
    MemberWindow member;
    QVERIFY(CWindowHarness::ShowAndWait(member.window));
    auto *box = new CUIMessageBox(cancelShown ? ShortMessage() : LongMessage(), member.window);
    if (!cancelShown)
        box->SetBtnVisible(false, false);
    // With the signals connected a second time, one click must still finish the box just once,
    // which the count of 1 below checks.
    if (connectAgain)
        box->InitConnect();
    // The guard turns null when the box deletes itself, and the spy keeps its records after that,
    // so the result can still be read once the box is gone.
    QPointer<CUIMessageBox> guard(box);
    QSignalSpy finished(box, &QDialog::finished);
    box->open();
    QVERIFY(QTest::qWaitForWindowExposed(box));

    QCOMPARE(Button(box, "button_cancel")->text(), Tr("Cancel"));
    QCOMPARE(Button(box, "button_sure")->text(), Tr("Yes"));
    QCOMPARE(Button(box, "button_cancel")->isVisible(), cancelShown);
    QVERIFY(Button(box, "button_sure")->isVisible());
    QCOMPARE(box->layoutDirection(), LanguageManager::GetInstance()->GetLayoutDirection());
    QLabel *mask = member.Mask();
    QVERIFY(mask && mask->isVisible());
    QCOMPARE(mask->geometry(), member.window->rect());
    CWindowHarness::Grab(box, cancelShown ? "message_box" : "message_box_yes_only");
    CWindowHarness::Grab(member.window, cancelShown ? "masked_window" : "masked_window_yes_only");

    QPushButton *target = Button(box, qPrintable(button));
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    // The deletion may come after the click has returned, so the event loop has to run. From here
    // on box and target are dangling and must not be used.
    QTRY_VERIFY_WITH_TIMEOUT(!guard, 2000);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toInt(), result);
    QVERIFY(!member.Mask());
}

void TestMessageBox::longMessageWrapsAndGrowsTheBox_data()
{
    AddLanguageRows();
}

void TestMessageBox::longMessageWrapsAndGrowsTheBox()
{
    QFETCH(QString, language);
    CWindowHarness::SetLanguage(language);
    MemberWindow member;
    QVERIFY(CWindowHarness::ShowAndWait(member.window));

    CUIMessageBox *shortBox = member.Open(ShortMessage());
    QVERIFY(shortBox);
    const QSize shortSize = shortBox->size();
    // Deleted before the next box opens, so that two modal boxes and their masks do not overlap.
    // The size was copied beforehand.
    delete shortBox;
    CUIMessageBox *longBox = member.Open(LongMessage());
    QVERIFY(longBox);
    auto *label = longBox->findChild<QLabel *>("label_title");
    CWindowHarness::Grab(longBox, "message_box_long");

    // The widths are the same for both texts, so a longer message can gain room just in height.
    // With a line spacing of 16, for example, the label needs at least 32 px and the box at least
    // 16 px more than the short one.
    QCOMPARE(shortSize.width(), 340);
    QCOMPARE(longBox->width(), 340);
    QCOMPARE(label->width(), 260);
    QCOMPARE(label->text(), LongMessage());
    QVERIFY2(label->height() >= 2 * label->fontMetrics().lineSpacing(),
             qPrintable(QString::number(label->height())));
    QVERIFY(longBox->height() >= shortSize.height() + label->fontMetrics().lineSpacing());
    delete longBox;
}

void TestMessageBox::boxWithoutParentShowsNoMask_data()
{
    AddLanguageRows();
}

void TestMessageBox::boxWithoutParentShowsNoMask()
{
    QFETCH(QString, language);
    CWindowHarness::SetLanguage(language);
    // No parent owns this box, so its own deletion after the click is what frees it.
    QPointer<CUIMessageBox> box = new CUIMessageBox(ShortMessage(), nullptr);
    box->open();
    QVERIFY(QTest::qWaitForWindowExposed(box));

    // With no parent window to search, the check goes over all widgets of the application. A mask
    // left by an earlier test would fail it too.
    for (QWidget *widget : QApplication::allWidgets())
        QVERIFY(widget->objectName() != "label_gray");
    CWindowHarness::Grab(box, "message_box_without_parent");
    QTest::mouseClick(Button(box, "button_sure"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!box, 2000);
}

void TestMessageBox::maskGoesWithTheBox_data()
{
    QTest::addColumn<bool>("deleteParent"); // else the box alone is deleted

    QTest::newRow("box deleted") << false;
    QTest::newRow("window deleted while the box is open") << true;
}

void TestMessageBox::maskGoesWithTheBox()
{
    QFETCH(bool, deleteParent);
    CWindowHarness::SetLanguage("English");
    MemberWindow member;
    QVERIFY(CWindowHarness::ShowAndWait(member.window));
    QPointer<CUIMessageBox> box = member.Open(ShortMessage());
    QVERIFY(box);
    QPointer<QLabel> mask = member.Mask();
    QVERIFY(mask && mask->isVisible());

    // Deleting the window takes the box along as its child; deleting the box alone must remove the
    // mask while the window stays. The checks follow without a turn of the event loop, so a mask
    // removed by deleteLater would fail them.
    if (deleteParent)
        delete member.window;
    else
        delete box;

    QVERIFY(!box);
    QVERIFY(!mask);
}

void TestMessageBox::titleStripDragsTheBox()
{
    CWindowHarness::SetLanguage("English");
    MemberWindow member;
    QVERIFY(CWindowHarness::ShowAndWait(member.window));
    CUIMessageBox *box = member.Open(ShortMessage());
    QVERIFY(box);
    auto *title = box->findChild<QWidget *>("widgetTitle");
    QVERIFY(title);
    // Read after the box is exposed, since being shown can still change its position.
    const QPoint start = box->pos();

    // Once the box has followed the pointer, the pointer is back over the pressed point.
    QTest::mousePress(title, Qt::LeftButton, {}, QPoint(100, 10));
    // The pointer moves 130 - 100 = 30 px right and 30 - 10 = 20 px down, the same offset the box
    // must show.
    QTest::mouseMove(title, QPoint(130, 30));
    QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(100, 10));

    QTRY_COMPARE_WITH_TIMEOUT(box->pos(), start + QPoint(30, 20), 2000);
    delete box;
}

KX_WINDOW_TEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
