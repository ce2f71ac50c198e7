/*
 * Checks check boxes, radio buttons and e-mail rows whose texts are long, blank or look like
 * markup, in left-to-right and right-to-left layouts. ButtonWindow and EmailRows build small
 * windows around the widgets and read the current language as they do, so each test sets the
 * language before creating one. Positions are worked out from font metrics and grabbed pixels, and
 * clicks are sent as mouse events, so the tests cover what a person sees and hits. The row tests
 * also pin the object names and the property by which style sheets reach the labels.
 */
#include "CCheckBox.h"
#include "CRadioButton.h"
#include "CSingleItem.h"
#include "CWindowHarness.h"
#include "LanguageManager.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A reason of the cancel questionnaire, as the service sends it, long enough for three lines.
QString ReasonText()
{
    // Follows the language set at the moment of the call; any language other than Arabic and
    // Chinese gets the English text.
    const QString language = LanguageManager::GetInstance()->GetLanguageName();
    if (language == "Arabic")
        return QString::fromUtf8("لم أعد بحاجة إلى الميزات المميزة، والسعر أعلى مما أريد أن أدفعه "
                                 "مقابل ما أستخدمه فعلاً كل شهر.");
    if (language == "Chinese")
        return QString::fromUtf8(
            "我不再需要这些高级功能，而且价格高于我每个月实际使用所愿意支付的金额，"
            "所以想先停一停。");
    return QString("I no longer need the premium features, and the price is more than I want "
                   "to pay for what I use every month.");
}

// A column of the questionnaire: the button fills the width and grows with its label.
struct ButtonWindow
{
    // Any kind other than "check box" builds a radio button. Direction and text are taken from the
    // current language here, and a later change of language does not reach the window.
    explicit ButtonWindow(const QString &kind)
    {
        window.setLayoutDirection(LanguageManager::GetInstance()->GetLayoutDirection());
        // The narrow fixed width is what forces the text onto three lines; a wider window would
        // take the ground from the tests that measure or click the third line.
        window.setFixedSize(260, 120);
        auto *layout = new QVBoxLayout(&window);
        if (kind == "check box") {
            auto *box = new CCheckBox(&window);
            box->setText(ReasonText());
            box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            button = box;
        } else {
            auto *radio = new CRadioButton(&window);
            radio->setText(ReasonText());
            button = radio;
        }
        layout->addWidget(button);
        // The stretch takes up the spare height, so the button keeps the height its label needs
        // instead of being pulled to the bottom.
        layout->addStretch();
        // Both button classes draw their text through a child label, which the tests measure.
        // Should a class have none, this stays null.
        label = button->findChild<QLabel *>();
    }

    // Owns the button and its label as child widgets, so the two plain pointers below are never
    // deleted by hand and are valid as long as the fixture.
    QWidget window;
    QAbstractButton *button = nullptr;
    QLabel *label = nullptr;
};

void AddLanguageRows()
{
    CWindowHarness::AddLanguageRows();
}

void AddKindRows()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("kind");
    // Crosses each language with both kinds, so three languages, for instance, give six rows. The
    // column names must match the QFETCH calls of the tests.
    for (const QString &language : CWindowHarness::Languages()) {
        for (const char *kind : {"check box", "radio button"})
            QTest::addRow("%s %s", qPrintable(language), kind) << language << kind;
    }
}

// Rows of the image that hold paint other than the background inside the columns [left, right).
QList<int> InkRows(const QImage &image, const QColor &background, int left, int right)
{
    // Goes from top to bottom and lists a row once, at its first differing pixel, so the result is
    // ascending and last() is the lowest painted row. The range must lie within the image, and the
    // colour has to match exactly to count as background.
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = left; x < right; ++x) {
            if (image.pixelColor(x, y) != background) {
                rows.append(y);
                break;
            }
        }
    }
    return rows;
}

// The row's title, translated by the row's owner.
QString Title()
{
    // Right-to-left stands for Arabic here; every other language gets the English title.
    return LanguageManager::GetInstance()->IsRTL() ? QString::fromUtf8("البريد الإلكتروني")
                                                   : QString("Email");
}

// The two e-mail rows of the change-of-e-mail dialog, grouped by their owner.
struct EmailRows
{
    EmailRows(const QString &account, const QString &notification)
    {
        window.setLayoutDirection(LanguageManager::GetInstance()->GetLayoutDirection());
        window.setStyleSheet("QLabel#label_single_item_info[emptyInfo=\"true\"] { color: #999999; }"
                             "CSingleItem { border: 1px solid #dddddd; border-radius: 4px; }");
        window.resize(340, 160);
        auto *layout = new QVBoxLayout(&window);
        // Fixes the order the tests use: row 0 is the account address, row 1 the notification
        // address.
        for (const QString &info : {account, notification}) {
            rows.append(new CSingleItem({Title(), info}, &window));
            // Radio buttons exclude each other by themselves only under a common parent. These sit
            // in separate rows, so the group is needed for one choice to clear the other.
            group.addButton(rows.last()->GetButton());
            layout->addWidget(rows.last());
        }
        layout->addStretch();
    }

    QLabel *InfoLabel(int row) const
    {
        return rows.at(row)->findChild<QLabel *>("label_single_item_info");
    }

    // Declared before the group and therefore destroyed after it, so the group lets go of its
    // buttons while they still exist.
    QWidget window;
    QButtonGroup group;
    QList<CSingleItem *> rows;
};

} // namespace

class TestCheckBoxes : public QObject
{
    Q_OBJECT

private slots:
    void indicatorSitsBesideTheFirstLine_data();
    void indicatorSitsBesideTheFirstLine();
    void clickOnTheThirdLineToggles_data();
    void clickOnTheThirdLineToggles();
    void checkBoxLabelTakesTheCheckBoxColour_data();
    void checkBoxLabelTakesTheCheckBoxColour();
    void rowShowsTrimmedInfoOrNotSet_data();
    void rowShowsTrimmedInfoOrNotSet();
    void rowsAreChosenByTheirButtons_data();
    void rowsAreChosenByTheirButtons();
};

void TestCheckBoxes::indicatorSitsBesideTheFirstLine_data()
{
    AddKindRows();
}

void TestCheckBoxes::indicatorSitsBesideTheFirstLine()
{
    QFETCH(QString, language);
    QFETCH(QString, kind);
    CWindowHarness::SetLanguage(language);
    ButtonWindow fixture(kind);
    QVERIFY(fixture.label);
    QVERIFY(CWindowHarness::ShowAndWait(&fixture.window));

    const int lineSpacing = fixture.label->fontMetrics().lineSpacing();
    // Guards the premise of the test: with fewer than three lines there would be no difference
    // between an indicator at the first line and one centred on the text.
    QVERIFY2(fixture.label->height() >= 3 * lineSpacing,
             qPrintable(QString::number(fixture.label->height())));
    // Only the button's own text is the label's; the check box keeps none of its own.
    QCOMPARE(fixture.button->text(), kind == "check box" ? QString() : ReasonText());

    // The room before the label holds only the indicator, within the first line.
    const QImage image = fixture.button->grab().toImage();
    // What the label leaves free is the indicator's strip. With a button of 240 pixels and a label
    // of 216, it is 24 wide: columns 0 to 23, or 216 to 239 in Arabic, where it lies on the right.
    const int room = fixture.button->width() - fixture.label->width();
    const bool rtl = language == "Arabic";
    const QList<int> rows = InkRows(image, fixture.window.palette().color(QPalette::Window),
                                    rtl ? image.width() - room : 0, rtl ? image.width() : room);
    QVERIFY(!rows.isEmpty());
    // The lowest painted row must lie within the first line, with two pixels to spare. At a line
    // spacing of 16, an indicator reaching below row 18 fails, as one centred on three lines
    // would.
    QVERIFY2(rows.last() <= lineSpacing + 2, qPrintable(QString::number(rows.last())));
    CWindowHarness::Grab(&fixture.window, kind == "check box" ? "check_box" : "radio_button");
}

void TestCheckBoxes::clickOnTheThirdLineToggles_data()
{
    AddKindRows();
}

void TestCheckBoxes::clickOnTheThirdLineToggles()
{
    QFETCH(QString, language);
    QFETCH(QString, kind);
    CWindowHarness::SetLanguage(language);
    ButtonWindow fixture(kind);
    QVERIFY(CWindowHarness::ShowAndWait(&fixture.window));
    QSignalSpy toggled(fixture.button, &QAbstractButton::toggled);

    const int lineSpacing = fixture.label->fontMetrics().lineSpacing();
    // The middle of the third line: at a line spacing of 16 this is 32 + 8 = 40, within the band
    // from 32 to 48. The mouse event takes positions in the button's coordinates, hence the
    // mapping from the label.
    const QPoint thirdLine(fixture.label->width() / 2, 2 * lineSpacing + lineSpacing / 2);
    QTest::mouseClick(fixture.button, Qt::LeftButton, {},
                      fixture.label->mapTo(fixture.button, thirdLine));

    // Exactly one change: if label and button both reacted to the click, the second change would
    // undo the first.
    QCOMPARE(toggled.count(), 1);
    QVERIFY(fixture.button->isChecked());
    CWindowHarness::Grab(&fixture.window,
                         kind == "check box" ? "check_box_checked" : "radio_button_checked");
}

void TestCheckBoxes::checkBoxLabelTakesTheCheckBoxColour_data()
{
    AddLanguageRows();
}

void TestCheckBoxes::checkBoxLabelTakesTheCheckBoxColour()
{
    QFETCH(QString, language);
    CWindowHarness::SetLanguage(language);
    ButtonWindow fixture("check box");
    // The rule names the check box only, so the label shows the colour only if it is passed on to
    // it. That may happen after the window is shown, which is why the check below retries.
    fixture.window.setStyleSheet("QCheckBox { color: #8a2be2; }");
    QVERIFY(CWindowHarness::ShowAndWait(&fixture.window));

    QTRY_COMPARE_WITH_TIMEOUT(fixture.label->palette().color(QPalette::WindowText),
                              QColor("#8a2be2"), 2000);
    QCOMPARE(fixture.label->objectName(), QString("label_checkBox_content"));
    CWindowHarness::Grab(&fixture.window, "check_box_coloured");
}

void TestCheckBoxes::rowShowsTrimmedInfoOrNotSet_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("shown"); // empty: the translation of "Not set"
    QTest::addColumn<QString>("notSet");

    // The expected placeholder is written out rather than fetched through the translation, so a
    // lost translation is noticed too.
    const QList<QPair<const char *, QString>> languages {{"English", "Not set"},
                                                         {"Arabic", QString::fromUtf8("غير محدد")}};
    for (const auto &language : languages) {
        const char *name = language.first;
        QTest::addRow("%s, address", name) << name << "member@example.com"
                                           << "member@example.com" << language.second;
        QTest::addRow("%s, address in blanks", name) << name << " \tmember@example.com  "
                                                     << "member@example.com" << language.second;
        // An address from the member record that looks like markup stays as it is.
        QTest::addRow("%s, markup", name) << name << "<b>lea</b>@example.org"
                                          << "<b>lea</b>@example.org" << language.second;
        QTest::addRow("%s, blanks only", name) << name << "  \t " << QString() << language.second;
        QTest::addRow("%s, empty", name) << name << QString() << QString() << language.second;
    }
}

void TestCheckBoxes::rowShowsTrimmedInfoOrNotSet()
{
    QFETCH(QString, language);
    QFETCH(QString, info);
    QFETCH(QString, shown);
    QFETCH(QString, notSet);

    CWindowHarness::SetLanguage(language);
    // Created without a parent and never shown; texts and properties are ready right after
    // construction.
    CSingleItem item({"Notification Email", info}, nullptr);
    auto *label = item.findChild<QLabel *>("label_single_item_info");
    QVERIFY(label);
    QCOMPARE(label->text(), shown.isEmpty() ? notSet : shown);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    // Style sheets use this property to grey the placeholder, as the one in EmailRows does. It
    // must be true for a text of blanks as well, not only for an empty one.
    QCOMPARE(label->property("emptyInfo").toBool(), shown.isEmpty());
    // Gives the trimmed address, and an empty text when there is none, so the translated
    // placeholder can never be taken for an address.
    QCOMPARE(item.GetContent(), shown);
    QCOMPARE(item.findChild<QLabel *>("label_single_item_tip")->text(),
             QString("Notification Email"));
}

void TestCheckBoxes::rowsAreChosenByTheirButtons_data()
{
    AddLanguageRows();
}

void TestCheckBoxes::rowsAreChosenByTheirButtons()
{
    QFETCH(QString, language);
    CWindowHarness::SetLanguage(language);
    // The second address is blank on purpose: its row shows the placeholder, and its button can
    // still be chosen in this fixture.
    EmailRows fixture("member@example.com", "  ");
    fixture.rows.first()->SetSelected(true);
    QVERIFY(CWindowHarness::ShowAndWait(&fixture.window));
    CWindowHarness::Grab(&fixture.window, "email_rows_first");

    // The button stands at the trailing end of its row, centred on it.
    QRadioButton *second = fixture.rows.at(1)->GetButton();
    QCOMPARE(second->objectName(), QString("button_single_item_select"));
    const bool rtl = language == "Arabic";
    // The trailing end is on the right of the address in left-to-right layouts and on its left in
    // Arabic.
    QVERIFY(rtl ? second->x() < fixture.InfoLabel(1)->x()
                : second->x() > fixture.InfoLabel(1)->x());
    // One pixel of tolerance, because both the centre and half the height are rounded to whole
    // pixels.
    QVERIFY(qAbs(second->geometry().center().y() - fixture.rows.at(1)->height() / 2) <= 1);

    QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
    QVERIFY(second->isChecked());
    // The first row was selected through SetSelected, so this shows that a choice made in code
    // also gives way to a click within the group.
    QVERIFY(!fixture.rows.first()->GetButton()->isChecked());
    CWindowHarness::Grab(&fixture.window, "email_rows_second");
}

KX_WINDOW_TEST_MAIN(TestCheckBoxes)
#include "tst_checkboxes.moc"
