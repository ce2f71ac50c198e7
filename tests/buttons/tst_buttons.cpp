/*
 * Drives the coupon, GIF, tab and password-switch widgets through real windows, clicks, keys and
 * waits, and compares their text, geometry, state and signals with expected values. The countdown
 * tests start a button, let a polling helper record each text with its time, and then check the
 * sequence and the gaps between steps. Slots ending in _data supply rows that the slot of the same
 * name fetches and runs once per row. The language is shared state that is set again before each
 * run, and the screenshot test changes it before it builds its widgets.
 */
#include "CCouponButton.h"
#include "CGifButton.h"
#include "CPathConfig.h"
#include "CSelectButton.h"
#include "CWindowHarness.h"
#include "CustomButtonEdit.h"
#include "LanguageManager.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QTimer>
#include <QtTest>

namespace {

// The text is looked up at the moment of the call, so the language has to be set before a widget
// is filled with it.
QString Tr(const char *key)
{
    return LanguageManager::GetInstance()->GetValue(key);
}

struct STShown
{
    // Milliseconds since the watch began, not since the countdown started; the first entry has 0.
    qint64 ms;
    QString text;
};

// The texts a button shows, each with the time it appeared, until it is enabled again or the
// time runs out.
QList<STShown> WatchUntilEnabled(QPushButton *button, int timeoutMs)
{
    // On a timeout the list simply ends with the last text seen, so callers detect an unfinished
    // countdown by comparing the texts. A button that is already enabled is watched for one pass
    // only.
    QElapsedTimer clock;
    clock.start();
    // Recording the current text at once means that the list is never empty, so first() and last()
    // can be used on it without a check.
    QList<STShown> shown {{0, button->text()}};
    while (clock.elapsed() < timeoutMs) {
        // qWait() runs the event loop, which the button's steps need to go on; a plain sleep would
        // hold them back. The short wait also keeps the recorded times close to the real ones.
        QTest::qWait(10);
        if (button->text() != shown.last().text)
            shown.append({clock.elapsed(), button->text()});
        // Tested after the text, so that a resting text which arrives together with the enabling
        // is still recorded before the loop ends.
        if (button->isEnabled())
            break;
    }
    return shown;
}

QStringList Texts(const QList<STShown> &shown)
{
    QStringList texts;
    for (const STShown &step : shown)
        texts.append(step.text);
    return texts;
}

// Steps of the countdown come a second apart; a second chain would halve the gaps. Measured from
// the first step, so one step seen late cannot make the next look early.
void VerifyOneStepASecond(const QList<STShown> &shown)
{
    // Steps at 0, 1000, 2000 and 3000 ms pass the limits 900, 1800 and 2700. A step at 500 ms, as
    // a second chain would cause, fails the first limit. There is no upper limit, so a slow
    // machine does not fail the check.
    for (int i = 1; i < shown.size(); ++i) {
        const qint64 since = shown.at(i).ms - shown.first().ms;
        // A failure here marks the test as failed but by default returns only from this helper, so
        // the calling test goes on with its next line.
        QVERIFY2(since >= i * 900,
                 qPrintable(QString("%1 after %2 ms").arg(shown.at(i).text).arg(since)));
    }
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. It treats init() and the slots
// ending in _data specially and does not count them as tests.
class TestButtons : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and each data row, so a language set by one screenshots() row does not
    // carry over into the next run.
    void init() { CWindowHarness::SetLanguage("English"); }

    void countdownShowsEachSecondThenRestingText();
    void restartWithStepPendingKeepsOneChain();
    void setTextWhileCountingBecomesRestingText();
    void stopEndsCountdownAtNextStep();
    void gifShowsBesideText();

    void switchSitsInsideEdit_data();
    void switchSitsInsideEdit();
    void switchClickShowsAndHidesPassword();
    void passwordNeitherCopiedNorSelectedByKeyboard_data();
    void passwordNeitherCopiedNorSelectedByKeyboard();

    void underlineFollowsCheckAndWidthFixedOnFirstShow();

    void linkColourReplacesExactMarker_data();
    void linkColourReplacesExactMarker();
    void pressOnLabelsEmitsClick_data();
    void pressOnLabelsEmitsClick();

    void screenshots_data();
    void screenshots();
};

void TestButtons::countdownShowsEachSecondThenRestingText()
{
    QWidget host;
    auto *first = new CGifButton(3, &host);
    auto *second = new CGifButton(3, &host);
    first->setText("Send code");
    second->setText("Send code");
    QVERIFY(CWindowHarness::ShowAndWait(&host));

    // A second button started half a second later counts from its own full seconds.
    QTimer::singleShot(500, second, [second] { second->startTime(true); });
    first->startTime(true);
    // The full count has to show as soon as startTime() returns, before the event loop has run.
    QCOMPARE(first->text(), QString("3s"));
    QVERIFY(!first->isEnabled());

    const QList<STShown> shown = WatchUntilEnabled(first, 4500);
    QCOMPARE(Texts(shown), QStringList({"3s", "2s", "1s", "Send code"}));
    VerifyOneStepASecond(shown);
    QVERIFY(first->isEnabled());
    // The second button ends on its own time, half a second after the first.
    const QList<STShown> rest = WatchUntilEnabled(second, 2500);
    QCOMPARE(rest.last().text, QString("Send code"));
    // The second watch starts where the first ended, so the two last times add up to the time
    // since the first start: about 3000 + 500 = 3500 ms. If the second button ended together with
    // the first, the sum would stay near 3000 and miss the limit.
    QVERIFY2(shown.last().ms + rest.last().ms >= 3200,
             qPrintable(QString::number(shown.last().ms + rest.last().ms)));
}

void TestButtons::restartWithStepPendingKeepsOneChain()
{
    CGifButton button(3, nullptr);
    button.setText("Send code");
    QVERIFY(CWindowHarness::ShowAndWait(&button));

    button.startTime(true);
    QTest::qWait(500);
    // As a frame does when it enables the button and the user asks again.
    button.setEnabled(true);
    // The step from the first start is still about half a second away. If it stayed alive, "2s"
    // would appear some 500 ms after this restart and fail the 900 ms limit.
    button.startTime(true);
    const QList<STShown> shown = WatchUntilEnabled(&button, 5000);
    QCOMPARE(Texts(shown), QStringList({"3s", "2s", "1s", "Send code"}));
    VerifyOneStepASecond(shown);
}

void TestButtons::setTextWhileCountingBecomesRestingText()
{
    CGifButton button(2, nullptr);
    button.setText("Send code");
    QVERIFY(CWindowHarness::ShowAndWait(&button));

    button.startTime(true);
    button.setText("Resend");
    QCOMPARE(button.text(), QString("Resend"));
    // The new text covers "2s" at once, so the watch starts with "Resend". The next step still
    // writes "1s" over it, and the end brings back "Resend" rather than "Send code".
    QCOMPARE(Texts(WatchUntilEnabled(&button, 4000)), QStringList({"Resend", "1s", "Resend"}));
}

void TestButtons::stopEndsCountdownAtNextStep()
{
    CGifButton button(2, nullptr);
    button.setText("Send code");
    QVERIFY(CWindowHarness::ShowAndWait(&button));

    // Stopping an idle button changes nothing; the next start counts from the full seconds.
    button.startTime(false);
    QCOMPARE(button.text(), QString("Send code"));
    QVERIFY(button.isEnabled());
    button.startTime(true);
    QCOMPARE(button.text(), QString("2s"));

    button.startTime(false);
    // Stopping leaves the shown text alone; the button goes back to its resting text only when the
    // pending step comes due.
    QCOMPARE(button.text(), QString("2s"));
    const QList<STShown> shown = WatchUntilEnabled(&button, 3000);
    QCOMPARE(shown.last().text, QString("Send code"));
    QVERIFY(button.isEnabled());
    QVERIFY(shown.last().ms >= 900);
}

void TestButtons::gifShowsBesideText()
{
    CGifButton button(CPathConfig::GetImgPath() + "loading.gif", nullptr);
    button.setText("Login");
    button.resize(260, 38);
    QVERIFY(CWindowHarness::ShowAndWait(&button));

    auto *text = button.findChild<QLabel *>("button_text");
    QVERIFY(text);
    QCOMPARE(text->text(), QString("Login"));
    // The caption lives in a child label, and the push button's own text stays empty. Code that
    // reads text() on a button with a GIF therefore does not get the caption.
    QVERIFY(button.text().isEmpty());
    QLabel *gif = nullptr;
    // The GIF's label is recognised by its movie, as the caption label has none.
    for (QLabel *label : button.findChildren<QLabel *>())
        gif = label->movie() ? label : gif;
    QVERIFY(gif && gif->movie()->isValid());
    QVERIFY(gif->isHidden());
    QCOMPARE(gif->movie()->state(), QMovie::NotRunning);

    button.showGif(true);
    QVERIFY(gif->isVisible());
    QCOMPARE(gif->movie()->state(), QMovie::Running);
    QCOMPARE(gif->size(), QSize(16, 16));
    // Checks the frame as well as the label, because a 16 x 16 label alone could be cropping a
    // larger picture.
    QCOMPARE(gif->movie()->currentPixmap().size(), QSize(16, 16));
    // right() is the last pixel column inside the label, so the two may touch but not overlap: a
    // GIF at x 100 ends at 115, and the text may start at 116.
    QVERIFY(gif->geometry().right() < text->geometry().left());

    button.showGif(false);
    QVERIFY(gif->isHidden());
    QCOMPARE(gif->movie()->state(), QMovie::NotRunning);
}

void TestButtons::switchSitsInsideEdit_data()
{
    QTest::addColumn<bool>("left");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("x");

    // On the right, x is the width less the 18 px switch and a 10 px gap: 300 - 18 - 10 = 272, and
    // 200 - 18 - 10 = 172. On the left, x is the gap itself.
    QTest::newRow("right of a 300 px edit") << false << 300 << 272;
    QTest::newRow("right of a 200 px edit") << false << 200 << 172;
    QTest::newRow("left") << true << 300 << 10;
}

void TestButtons::switchSitsInsideEdit()
{
    QFETCH(bool, left);
    QFETCH(int, width);
    QFETCH(int, x);

    CustomButtonEdit edit(left);
    edit.resize(width, 38);
    QVERIFY(CWindowHarness::ShowAndWait(&edit));
    auto *button = edit.findChild<QPushButton *>("edit_switch");
    QVERIFY(button);
    // The y of 10 centres the switch in the edit: (38 - 18) / 2.
    QCOMPARE(button->geometry(), QRect(x, 10, 18, 18));
    // Without a focus policy, a click on the switch does not take the keyboard focus from the
    // edit.
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    // The margin is reserved on the switch's side only, which keeps typed text from running under
    // it.
    QCOMPARE(edit.textMargins(), left ? QMargins(19, 0, 0, 0) : QMargins(0, 0, 19, 0));
    QCOMPARE(edit.echoMode(), QLineEdit::Password);
}

void TestButtons::switchClickShowsAndHidesPassword()
{
    CustomButtonEdit edit(false);
    // Qt does not re-evaluate a property selector by itself when the property changes; the style
    // has to be applied again. Checking the painted colour besides the property therefore catches
    // a switch that changes state but keeps its old look.
    edit.setStyleSheet("#edit_switch{border:none;background:rgb(0,0,255);}"
                       "#edit_switch[show=\"true\"]{background:rgb(255,0,0);}");
    edit.resize(300, 38);
    QVERIFY(CWindowHarness::ShowAndWait(&edit));
    auto *button = edit.findChild<QPushButton *>("edit_switch");
    // The host's sheet draws its pictures over the test's colours; the state holds either way.
    const auto painted = [button](const QColor &colour) {
        // Pixel (9, 9) is the middle of the 18 x 18 switch, away from its edges.
        return CWindowHarness::IsHostStyled() || button->grab().toImage().pixelColor(9, 9) == colour;
    };
    QVERIFY(painted(QColor(0, 0, 255)));

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(edit.echoMode(), QLineEdit::Normal);
    QCOMPARE(button->property("show").toBool(), true);
    QVERIFY(painted(QColor(255, 0, 0)));

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(edit.echoMode(), QLineEdit::Password);
    QCOMPARE(button->property("show").toBool(), false);
    QVERIFY(painted(QColor(0, 0, 255)));
}

void TestButtons::passwordNeitherCopiedNorSelectedByKeyboard_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<bool>("selectFirst");

    // Copy and cut start with a selection, as without one even a plain edit would leave the
    // clipboard alone. Select all starts with none, so that a selection made by the keys would
    // show.
    QTest::newRow("copy") << QKeySequence(QKeySequence::Copy) << true;
    QTest::newRow("cut") << QKeySequence(QKeySequence::Cut) << true;
    QTest::newRow("select all") << QKeySequence(QKeySequence::SelectAll) << false;
}

// Shown, where a plain line edit would copy.
void TestButtons::passwordNeitherCopiedNorSelectedByKeyboard()
{
    QFETCH(QKeySequence, keys);
    QFETCH(bool, selectFirst);

    CustomButtonEdit edit(false);
    edit.resize(300, 38);
    QVERIFY(CWindowHarness::ShowAndWait(&edit));
    // QLineEdit itself refuses copy and cut in Password mode, so the text is revealed first;
    // otherwise the test would pass without the widget doing anything.
    QTest::mouseClick(edit.findChild<QPushButton *>("edit_switch"), Qt::LeftButton);
    QCOMPARE(edit.echoMode(), QLineEdit::Normal);
    QTest::keyClicks(&edit, "Secret7!");
    // Typing leaves the cursor at the end, so Shift+Home selects the whole text. Extending a
    // selection this way still works; it is the select-all key that must have no effect.
    if (selectFirst)
        QTest::keyClick(&edit, Qt::Key_Home, Qt::ShiftModifier);
    const QString selected = edit.selectedText();
    QCOMPARE(selected, selectFirst ? QString("Secret7!") : QString());
    // A known text in the clipboard makes an unwanted copy visible. It replaces whatever the
    // clipboard held before the test.
    QApplication::clipboard()->setText("before");

    QTest::keySequence(&edit, keys);
    QCOMPARE(QApplication::clipboard()->text(), QString("before"));
    // Matters for cut, which would also remove the selected text.
    QCOMPARE(edit.text(), QString("Secret7!"));
    QCOMPARE(edit.selectedText(), selected);
}

void TestButtons::underlineFollowsCheckAndWidthFixedOnFirstShow()
{
    QWidget host;
    auto *row = new QHBoxLayout(&host);
    auto *tab = new CSelectButton(&host);
    tab->setText("Rights and Interests");
    tab->setFixedHeight(35);
    row->addWidget(tab);
    auto *line = tab->findChild<QLabel *>("label_btn_line");
    QVERIFY(line);
    QVERIFY(tab->isCheckable());

    QVERIFY(CWindowHarness::ShowAndWait(&host));
    // The font is read after the show, when styles have been applied. The expected width uses the
    // bold weight plus 20 px although the tab is still unchecked.
    QFont bold = tab->font();
    bold.setWeight(QFont::Bold);
    const int width = QFontMetrics(bold).horizontalAdvance("Rights and Interests") + 20;
    QCOMPARE(tab->width(), width);
    QVERIFY(line->isHidden());

    QTest::mouseClick(tab, Qt::LeftButton);
    QVERIFY(tab->isChecked());
    QVERIFY(line->isVisible());
    // The line fills the bottom 3 px of the 35 px tab, hence y = 35 - 3 = 32, over its full width.
    QCOMPARE(line->geometry(), QRect(0, 32, width, 3));
    QTest::mouseClick(tab, Qt::LeftButton);
    QVERIFY(line->isHidden());

    // Later shows keep the first width.
    tab->setText("Get Benefits and more");
    // Hiding first makes the next call a real second show, with a different text in place that
    // would give another width.
    host.hide();
    QVERIFY(CWindowHarness::ShowAndWait(&host));
    QCOMPARE(tab->width(), width);
}

void TestButtons::linkColourReplacesExactMarker_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    const QString link = "You have <a style='color:%1' href='#'>2 coupons</a>";
    // The style sheet says #FF8800, but the expected text has lower case, the form in which
    // QColor::name() writes a colour.
    QTest::newRow("marker") << link.arg("#3EBAFA") << link.arg("#ff8800");
    QTest::newRow("two markers") << "<font color=#3EBAFA>2</font> of <font color=#3EBAFA>5</font>"
                                 << "<font color=#ff8800>2</font> of <font color=#ff8800>5</font>";
    // The match is case-sensitive, so the same colour written differently stays as it is.
    QTest::newRow("lower case is no marker") << link.arg("#3ebafa") << link.arg("#3ebafa");
    QTest::newRow("no marker") << "You have 2 coupons"
                               << "You have 2 coupons";
}

// The colour comes from the host's style sheet, also when the text is set before the first show.
void TestButtons::linkColourReplacesExactMarker()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);

    QWidget host;
    host.setStyleSheet("CCouponButton{qproperty-linkColor:#FF8800;}");
    auto *coupon = new CCouponButton(&host);
    coupon->setText(text);
    // The host is not shown in this test. Qt normally applies qproperty- values when a widget is
    // polished, just before its first show, so here the colour must already have been fetched by
    // the time the text is read.
    QCOMPARE(coupon->findChild<QLabel *>("label_couponText")->text(), shown);
    QCOMPARE(coupon->property("linkColor").value<QColor>(), QColor("#ff8800"));
}

void TestButtons::pressOnLabelsEmitsClick_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("clicks");

    QTest::newRow("image") << "label_couponImage" << 1;
    QTest::newRow("text") << "label_couponText" << 1;
    // An empty target stands for the coupon itself, where a click beside the labels must emit
    // nothing.
    QTest::newRow("margin") << QString() << 0;
}

void TestButtons::pressOnLabelsEmitsClick()
{
    QFETCH(QString, target);
    QFETCH(int, clicks);

    CCouponButton coupon;
    coupon.setText("You have 2 coupons");
    coupon.resize(300, 64);
    QVERIFY(CWindowHarness::ShowAndWait(&coupon));
    QCOMPARE(coupon.findChild<QLabel *>("label_couponImage")->size(), QSize(42, 42));

    QSignalSpy clicked(&coupon, &CCouponButton::SignalCouponClicked);
    // The cast gives both branches the common type QWidget *, which the conditional operator
    // needs.
    QWidget *widget
        = target.isEmpty() ? static_cast<QWidget *>(&coupon) : coupon.findChild<QLabel *>(target);
    // For the margin, (5, 32) is near the left edge and halfway down the 64 px height.
    // mouseClick() sends a press and a release, so a count of 1 also shows that the pair does not
    // emit twice.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier,
                      target.isEmpty() ? QPoint(5, 32) : QPoint(widget->width() / 2, 5));
    QCOMPARE(clicked.count(), clicks);
}

void TestButtons::screenshots_data()
{
    // The rows must carry a "language" column, which screenshots() fetches by that name.
    CWindowHarness::AddLanguageRows();
}

void TestButtons::screenshots()
{
    QFETCH(QString, language);
    // Comes before the widgets are built, because their texts, alignment and direction are read
    // once below and not refreshed.
    CWindowHarness::SetLanguage(language);
    LanguageManager *languages = LanguageManager::GetInstance();

    // A host's style sheet, so that each state can be told apart.
    QWidget host;
    host.setObjectName("host");
    host.setLayoutDirection(languages->GetLayoutDirection());
    host.setStyleSheet("#host{background:white;}"
                       "CGifButton#button_Login{background:#3EBAFA;border-radius:4px;}"
                       "#button_text{color:white;background:transparent;}"
                       "#label_btn_line{background:#3EBAFA;}"
                       "CustomButtonEdit{padding:0 10px;}"
                       "#edit_switch{border:none;background:#C8CED6;border-radius:9px;}"
                       "#edit_switch[show=\"true\"]{background:#3EBAFA;}"
                       "#label_couponImage{background:#FFD27A;border-radius:21px;}"
                       "CCouponButton{background:#FFF6E5;qproperty-linkColor:#E8590C;}");
    auto *column = new QVBoxLayout(&host);

    auto *login = new CGifButton(CPathConfig::GetImgPath() + "loading.gif", &host);
    login->setObjectName("button_Login");
    login->setFixedSize(260, 38);
    login->setText(Tr("Login"));
    column->addWidget(login);

    auto *send = new CGifButton(60, &host);
    send->setObjectName("button_get");
    send->setFixedSize(90, 36);
    send->setText(Tr("Send vertification code"));
    column->addWidget(send);

    // In a right-to-left language the flag is true, which places the switch on the left, as the
    // mirrored layout needs.
    auto *password = new CustomButtonEdit(languages->IsRTL(), &host);
    password->setAlignment(languages->GetLabelAlignment());
    password->setFixedHeight(38);
    password->setPlaceholderText(Tr("*Password"));
    column->addWidget(password);
    auto *shown = new CustomButtonEdit(languages->IsRTL(), &host);
    shown->setAlignment(languages->GetLabelAlignment());
    shown->setFixedHeight(38);
    shown->setText("Secret7!");
    column->addWidget(shown);

    auto *tabs = new QHBoxLayout;
    auto *benefits = new CSelectButton(&host);
    benefits->setText(Tr("Rights and Interests"));
    auto *offers = new CSelectButton(&host);
    offers->setText(Tr("Get Benefits"));
    for (CSelectButton *tab : {benefits, offers}) {
        tab->setFixedHeight(35);
        tabs->addWidget(tab);
    }
    // The stretch takes up the spare width, so the tabs stay together at the leading side.
    tabs->addStretch();
    column->addLayout(tabs);

    // The count is written with the exact marker #3EBAFA, so it appears in the sheet's link colour
    // #E8590C.
    auto *coupon = new CCouponButton(&host);
    coupon->setFixedHeight(64);
    // As the member window shows the notice: the table's row, its count in the link colour.
    coupon->setText(Tr("You have received N coupon(s).").arg("<font color=#3EBAFA>2</font>"));
    column->addWidget(coupon);

    QVERIFY(CWindowHarness::ShowAndWait(&host));
    QVERIFY(!CWindowHarness::Grab(&host, "buttons.rest").isEmpty());

    // From here each kind of button but the coupon is put into its other state, so that one second
    // picture shows them together: password revealed, GIF running, countdown begun and tab
    // underlined.
    QTest::mouseClick(shown->findChild<QPushButton *>("edit_switch"), Qt::LeftButton);
    login->showGif(true);
    send->startTime(true);
    QTest::mouseClick(benefits, Qt::LeftButton);
    QVERIFY(!CWindowHarness::Grab(&host, "buttons.busy").isEmpty());
    send->startTime(false);
}

// TestButtons declares Q_OBJECT in a .cpp file, so its generated moc code has to be included after
// the class; without it the build fails.
KX_WINDOW_TEST_MAIN(TestButtons)
#include "tst_buttons.moc"
