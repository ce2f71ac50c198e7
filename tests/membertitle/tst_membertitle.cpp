// For QPixmapCache::totalUsed, which Qt exports for its own tests.
#define Q_TEST_QPIXMAPCACHE

#include "CWindowHarness.h"

#include "CCustomMenu.h"
#include "CMemberTitle.h"
#include "CPathConfig.h"
#include "CWindowSizeManager.h"
#include "LanguageManager.h"
#include "STCacheMemberInfo.h"
#include "STMemberInfo.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPixmapCache>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// Set on the window as its linkColor property and looked up again in the label's HTML through
// name(), which gives lower-case "#ff7a00". HostStyle and couponNoticeShowsTheText spell the same
// value out, so a new colour has to be changed there too.
const QColor kWindowLinkColor("#ff7a00");

// The key is the English text itself, looked up in whichever language is set at the time of the
// call.
QString Tr(const char *key)
{
    return LanguageManager::GetInstance()->GetValue(key);
}

// Reads the direction at call time, so call it after the TitleWindow that sets the language has
// been built; before that, it answers for the previous test's language. The literals go through
// fromUtf8 because the Arabic ones are UTF-8 bytes.
QString Sample(const char *english, const char *arabic)
{
    return QString::fromUtf8(LanguageManager::GetInstance()->IsRTL() ? arabic : english);
}

// The host's look, as its style sheet gives it: the library sets only names and properties.
QString HostStyle()
{
    // The selectors match on object names and properties, so a renamed child silently loses its
    // look here. The string holds a single %1, filled with the image folder; another percent sign
    // followed by a digit would be taken by arg() as a placeholder too.
    return QString("QWidget#memberWindow { background: #ffffff; }"
                   "CMemberTitle#memberTitle { background: #eaf6fe; }"
                   "QLabel#label_email, QLabel#label_guest { color: #202020; font-size: 16px; }"
                   "QPushButton#button_head { border: none; border-radius: 26px;"
                   " background: #c9d6e3; }"
                   "QPushButton#button_head[is_default=\"false\"] { background: transparent; }"
                   "QPushButton#button_refresh { border: none; image: url(%1refresh.gif); }"
                   "QLabel#label_member { border-radius: 9px; background: #f5b400; }"
                   "QLabel#label_member:disabled { background: #c0c7cf; }"
                   "QPushButton#button_member { border: none; color: #3ebafa; }"
                   "QPushButton#guide_btn { border: 2px solid #3ebafa; border-radius: 10px;"
                   " background: #ffffff; }"
                   "CCouponButton#button_coupon { background: #ffffff; border-radius: 8px;"
                   " qproperty-linkColor: #ff7a00; }"
                   "QLabel#label_couponImage { background: #ffb03a; border-radius: 6px; }"
                   "QLabel#label_couponText { color: #202020; }"
                   "CCustomMenu { qproperty-customBackgroundColor: #fafafa;"
                   " qproperty-buttonForegroundColor: #202020;"
                   " qproperty-buttonHoverColor: #d8effd; }")
        .arg(CPathConfig::GetImgPath());
}

// The token is what makes this a signed-in member: tests clear it to get the visitor view while
// the name and the VIP flag stay filled in.
STMemberInfo Member(const QString &name, bool productVip)
{
    STMemberInfo info;
    info.token = "token-7f3a";
    info.email = "anna@example.com";
    info.member_name = name;
    info.is_product_vip = productVip;
    return info;
}

STGuestInfo Guest()
{
    STGuestInfo guest;
    guest.guest_id = "G-20931";
    return guest;
}

// A 300 x 200 photo: red left half, blue right half.
QImage Photo()
{
    // The pixels of a new QImage are uninitialised, hence the fill before painting. The QPainter
    // is a temporary that ends with its own statement, so painting is finished before the image is
    // returned.
    QImage photo(300, 200, QImage::Format_ARGB32);
    photo.fill(Qt::red);
    QPainter(&photo).fillRect(150, 0, 150, 200, Qt::blue);
    return photo;
}

// The member window as the title sees it: its parent, holder of the account menu and of the
// link colour, laid out from the language's direction.
struct TitleWindow
{
    // The language is set before the title is built.
    explicit TitleWindow(const QString &language = "English")
    {
        // First of all steps: the layout direction two lines below, and the texts the tests
        // expect, are read from the language manager after this call.
        CWindowHarness::SetLanguage(language);
        window.setObjectName("memberWindow");
        window.setLayoutDirection(LanguageManager::GetInstance()->GetLayoutDirection());
        // The colour and the style sheet are in place before the title is created, so the title
        // can find both from its constructor onwards.
        window.setProperty("linkColor", kWindowLinkColor);
        window.setStyleSheet(HostStyle());
        window.resize(1000, 260);
        title = new CMemberTitle(&window);
        // With the window 260 px high, this leaves 124 px below the title. The tests use that
        // strip for the open menu and, at y = 230, as a resting place for the pointer.
        title->setFixedHeight(136);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(title);
        // The stretch takes the spare height, which keeps the title at the top edge of the window.
        layout->addStretch();
        // Searched from the window, not the title, since the menu hangs on the window. The result
        // is null if the title has created no menu by now, and the menu tests use it without a
        // check.
        menu = window.findChild<CCustomMenu *>();
    }

    // The result has to be checked by the caller, with QVERIFY, because QVERIFY returns only from
    // the function it stands in.
    bool Show() { return CWindowHarness::ShowAndWait(&window); }

    // Needs both the object name and the type to match and gives null otherwise. It searches below
    // the title only, so it does not reach children that belong to the window alone.
    template<typename T> T *Find(const char *name) const { return title->findChild<T *>(name); }

    // Screen coordinates, as QCursor::setPos expects them.
    QPoint GlobalCentre(QWidget *widget) const
    {
        return widget->mapToGlobal(widget->rect().center());
    }

    // Held by value and parent of the title: leaving the test's scope destroys the window and,
    // with it, its children. The two pointers below own nothing.
    QWidget window;
    CMemberTitle *title = nullptr;
    CCustomMenu *menu = nullptr;
};

// Every signal of the title, to check that one click gives exactly one of them.
struct TitleSignals
{
    // Counting starts here, so tests build this after their set-up calls and after Show. SIGNAL()
    // puts a one-character code before the signature, which mid(1) cuts off: "2signalClickGuide()"
    // is stored as "signalClickGuide()", the form the data rows use.
    explicit TitleSignals(CMemberTitle *title)
    {
        for (const char *signal : {SIGNAL(signalCilckClose()), SIGNAL(signalCilckLogOut()),
                                   SIGNAL(signalCilckMember()), SIGNAL(signalClickCoupon()),
                                   SIGNAL(signalClickRefresh()), SIGNAL(signalClickLabel(QString)),
                                   SIGNAL(signalClickGuide()), SIGNAL(signalClickMyAccount())})
            spies.emplace_back(QByteArray(signal).mid(1),
                               std::make_unique<QSignalSpy>(title, signal));
    }

    // The signals emitted so far, each as often as it was.
    QStringList Emitted() const
    {
        // The order is that of the constructor's list, not the order of emission. A signal emitted
        // twice appears twice, so comparing with a one-element list rejects both a repeat and a
        // stray second signal.
        QStringList emitted;
        for (const auto &spy : spies) {
            for (int i = 0; i < spy.second->count(); ++i)
                emitted.append(QString::fromLatin1(spy.first));
        }
        return emitted;
    }

    // The signature must match the stored text exactly, argument types included. qFatal ends the
    // program, which is why no return follows the loop. The reference lives only as long as this
    // object.
    const QSignalSpy &Of(const char *signature) const
    {
        for (const auto &spy : spies) {
            if (spy.first == signature)
                return *spy.second;
        }
        qFatal("no spy on %s", signature);
    }

    // QSignalSpy is a QObject and cannot be copied or moved, so the vector holds it through a
    // pointer.
    std::vector<std::pair<QByteArray, std::unique_ptr<QSignalSpy>>> spies;
};

// One row for each value of a flag.
void AddFlagRows(const char *column, const char *whenSet, const char *whenClear)
{
    // The column name has to equal the name of the variable the test fetches with QFETCH, as
    // QFETCH looks the column up by it.
    QTest::addColumn<bool>(column);
    QTest::newRow(whenSet) << true;
    QTest::newRow(whenClear) << false;
}

void AddLanguageRows()
{
    CWindowHarness::AddLanguageRows();
}

// Where along the label's middle line the pointer hovers the link to that target; (-1, -1) when
// no place does.
QPoint LinkPoint(QLabel *label, const QString &target)
{
    // The label must be shown and laid out, since the search works by real mouse moves. QLabel
    // emits linkHovered with the link's target on entering it and with an empty string on leaving,
    // so the last emission tells what lies under the pointer now.
    QSignalSpy hovered(label, &QLabel::linkHovered);
    const int y = label->height() / 2;
    for (int x = 0; x < label->width(); x += 2) {
        QTest::mouseMove(label, QPoint(x, y));
        // The hit is the link's first sampled column, so the answer lies 4 px further on, inside
        // the link and not on its edge: entered at x = 40, it returns x = 44.
        if (!hovered.isEmpty() && hovered.last().at(0).toString() == target)
            return QPoint(x + 4, y);
    }
    return QPoint(-1, -1);
}

} // namespace

// Qt Test runs the private slots in the order declared and feeds each test from the slot of the
// same name ending in _data. Each test builds its own TitleWindow, but the language, the pointer
// position and the pixmap cache belong to the process and carry over from one test to the next, so
// a test must set what it depends on. As the class is declared in a .cpp file, the moc output is
// included at the end.
class TestMemberTitle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void memberInfoChoosesViewAndLevel_data();
    void memberInfoChoosesViewAndLevel();
    void serviceTextsShowAsPlainText_data();
    void serviceTextsShowAsPlainText();
    void longGreetingIsElidedAtFirstPaintShortOneWhole_data();
    void longGreetingIsElidedAtFirstPaintShortOneWhole();
    void headPhotoBecomesRoundIcon_data();
    void headPhotoBecomesRoundIcon();
    void headPhotoIsRoundedOnceForEveryOpening();
    void refreshAnimationIsOneMovie_data();
    void refreshAnimationIsOneMovie();
    void clickGivesItsOneSignal_data();
    void clickGivesItsOneSignal();
    void signInLinkReportsItsTarget_data();
    void signInLinkReportsItsTarget();
    void accountMenuFollowsThePointer_data();
    void accountMenuFollowsThePointer();
    void accountMenuItemEmitsAndHides_data();
    void accountMenuItemEmitsAndHides();
    void visitorGetsNoAccountMenu_data();
    void visitorGetsNoAccountMenu();
    void couponNoticeShowsTheText_data();
    void couponNoticeShowsTheText();
    void dragOverTheTitleMovesTheWindow_data();
    void dragOverTheTitleMovesTheWindow();
};

void TestMemberTitle::initTestCase()
{
    // Runs once before all tests, so the size manager is initialised before the first title
    // exists.
    CWindowSizeManager::GetInstance()->Init();
}

// All four combinations, because the token alone decides the view and the VIP flag alone decides
// the level: a visitor with the flag set still gets the VIP level.
void TestMemberTitle::memberInfoChoosesViewAndLevel_data()
{
    QTest::addColumn<bool>("token");
    QTest::addColumn<bool>("productVip");

    QTest::newRow("member, VIP") << true << true;
    QTest::newRow("member, regular") << true << false;
    QTest::newRow("visitor, VIP flag") << false << true;
    QTest::newRow("visitor") << false << false;
}

void TestMemberTitle::memberInfoChoosesViewAndLevel()
{
    QFETCH(bool, token);
    QFETCH(bool, productVip);

    TitleWindow fixture;
    STMemberInfo info = Member("Anna", productVip);
    if (!token)
        info.token.clear();
    // From the other view, so that each switch is seen.
    STMemberInfo before = Member("Bo", !productVip);
    // Both flags end up opposite to the row's. For "member, VIP" the title first gets Bo, a
    // visitor without VIP, and then Anna, a member with it; a setter that only ever switched one
    // way would fail in some row.
    if (token)
        before.token.clear();
    fixture.title->SetMemberInfo(before);
    fixture.title->SetMemberInfo(info);
    QVERIFY(fixture.Show());

    auto *greeting = fixture.Find<QLabel>("label_email");
    auto *guest = fixture.Find<QLabel>("label_guest");
    auto *head = fixture.Find<QPushButton>("button_head");
    auto *badge = fixture.Find<QLabel>("label_member");
    // isVisible() is true only when every ancestor is shown as well, so these checks have to come
    // after Show.
    QCOMPARE(greeting->isVisible(), token);
    QCOMPARE(guest->isVisible(), !token);
    QCOMPARE(head->isChecked(), token);
    QCOMPARE(head->isEnabled(), token);
    QCOMPARE(head->cursor().shape(), token ? Qt::PointingHandCursor : Qt::ArrowCursor);

    // Asked relative to its parent, so the answer does not depend on whether the surrounding part
    // is shown in the visitor view.
    QVERIFY(badge->isVisibleTo(badge->parentWidget()));
    QCOMPARE(badge->isEnabled(), productVip);
    QCOMPARE(fixture.Find<QPushButton>("button_member")->text(),
             productVip ? QString("VIP member") : QString("Regular member"));
    // The greeting is filled in for a visitor too, although its label is hidden then.
    QCOMPARE(greeting->text(), QString("Hi, Anna"));
}

void TestMemberTitle::serviceTextsShowAsPlainText_data()
{
    AddFlagRows("member", "member name", "guest id");
}

// A name with markup shows its characters, as typed into the account.
void TestMemberTitle::serviceTextsShowAsPlainText()
{
    QFETCH(bool, member);

    TitleWindow fixture;
    const QString markup = "<b>Bo</b> <img src=x>";
    STMemberInfo info = Member(markup, false);
    STGuestInfo guestInfo;
    guestInfo.guest_id = markup;
    // Without the token the guest label is the one on show, so the row tests the label a user
    // would see.
    if (!member)
        info.token.clear();
    fixture.title->SetMemberInfo(info);
    fixture.title->SetGuestInfo(guestInfo);
    QVERIFY(fixture.Show());

    auto *label = fixture.Find<QLabel>(member ? "label_email" : "label_guest");
    QCOMPARE(label->text(), "Hi, " + markup);
    // text() returns the raw string whether or not the label reads it as HTML, so the comparison
    // above cannot tell the two apart. The width can: as rich text the tags would vanish and the
    // label would ask for less room than the full string needs.
    QVERIFY(label->sizeHint().width() >= label->fontMetrics().horizontalAdvance("Hi, " + markup));
}

void TestMemberTitle::longGreetingIsElidedAtFirstPaintShortOneWhole_data()
{
    AddLanguageRows();
}

void TestMemberTitle::longGreetingIsElidedAtFirstPaintShortOneWhole()
{
    QFETCH(QString, language);
    TitleWindow fixture(language);
    auto *greeting = fixture.Find<QLabel>("label_email");
    QCOMPARE(greeting->maximumWidth(), 600);

    // 23 characters six times over, 138 in all, to overrun the 600 px limit.
    const QString longName = QString("Maximiliane-Wilhelmina ").repeated(6);
    fixture.title->SetMemberInfo(Member(longName, true));
    // The text is still whole here: shortening waits for the first paint, and the window has not
    // been shown yet.
    QCOMPARE(greeting->text(), Tr("Hi, ") + longName);
    QVERIFY(fixture.Show());
    // Polled, because the paint that shortens the text may come after Show returns. U+2026 is the
    // ellipsis character.
    QTRY_VERIFY_WITH_TIMEOUT(greeting->text().endsWith(QChar(0x2026)), 2000);
    QVERIFY(greeting->text().startsWith(Tr("Hi, ") + "Maximiliane"));
    QVERIFY(greeting->fontMetrics().horizontalAdvance(greeting->text()) <= 600);
    CWindowHarness::Grab(&fixture.window, "member_long_name");

    fixture.title->SetMemberInfo(Member("Anna", true));
    // A fixed wait, not a polled check: the text is right at once, and the point is that later
    // paints leave it alone. A polled check would pass before they had run.
    QTest::qWait(100);
    QCOMPARE(greeting->text(), Tr("Hi, ") + "Anna");
}

void TestMemberTitle::headPhotoBecomesRoundIcon_data()
{
    AddFlagRows("photo", "300 x 200 photo", "null image");
}

void TestMemberTitle::headPhotoBecomesRoundIcon()
{
    QFETCH(bool, photo);

    TitleWindow fixture;
    auto *head = fixture.Find<QPushButton>("button_head");
    // A new title starts with the default look, before any photo is set.
    QCOMPARE(head->property("is_default").toBool(), true);
    // From the other state, so that each change is seen.
    fixture.title->SetHeadPhoto(photo ? QImage() : Photo());
    fixture.title->SetHeadPhoto(photo ? Photo() : QImage());

    QCOMPARE(head->property("is_default").toBool(), !photo);
    QCOMPARE(head->icon().isNull(), !photo);
    // A null pixmap comes back as null, so no empty round picture is made from a missing photo.
    QVERIFY(CMemberTitle::PixmapToRound(QPixmap(), 52).isNull());
    // The null image leaves no icon, so there are no pixels to look at.
    if (!photo)
        return;

    QCOMPARE(head->iconSize(), QSize(52, 52));
    // Asked for at its full size, so the positions below are pixels of the round copy itself.
    const QImage round = head->icon().pixmap(52, 52).toImage();
    QCOMPARE(round.size(), QSize(52, 52));
    // The corners of the square lie outside the circle and must be fully transparent.
    for (const QPoint corner : {QPoint(0, 0), QPoint(51, 0), QPoint(0, 51), QPoint(51, 51)})
        QCOMPARE(round.pixelColor(corner).alpha(), 0);
    // The whole photo, squeezed into the square: its halves meet in the middle.
    QCOMPARE(round.pixelColor(13, 26), QColor(Qt::red));
    // The colour border at x = 150 of 300 lands at x = 26 of 52, so column 13 is well inside the
    // red half and column 38 well inside the blue one.
    QCOMPARE(round.pixelColor(38, 26), QColor(Qt::blue));
    // 24 px above the centre of a circle with radius 26, so just inside its top: the photo reaches
    // the upper rim without a blank band.
    QCOMPARE(round.pixelColor(26, 2).alpha(), 255);
}

// Every opening of the member window builds a new title and sets the photo twice (the cached one,
// then the downloaded one): the round copy is reused, so the icon finds its pixmap under the key
// it filed before and the host's pixmap cache does not grow with the openings.
void TestMemberTitle::headPhotoIsRoundedOnceForEveryOpening()
{
    // One image for all openings, so every title is handed the same photo and not an equal-looking
    // new one.
    const QImage photo = Photo();
    QVector<qint64> keys;
    QVector<int> usedKb;
    for (int opening = 0; opening < 4; ++opening) {
        TitleWindow fixture;
        fixture.title->SetHeadPhoto(photo);
        fixture.title->SetHeadPhoto(photo);
        QVERIFY(fixture.Show());
        // Forces a complete paint, so that whatever painting puts into the pixmap cache is there
        // before the total is read.
        fixture.window.grab();
        auto *head = fixture.Find<QPushButton>("button_head");
        // Equal cache keys mean the same pixmap data; a copy rounded afresh would have another key
        // even with identical pixels.
        keys.append(head->icon().pixmap(head->iconSize()).cacheKey());
        usedKb.append(QPixmapCache::totalUsed());
    }
    QCOMPARE(keys, QVector<qint64>(keys.size(), keys.first()));
    // The first opening may fill the style's own caches.
    QCOMPARE(usedKb.last(), usedKb.at(1));
}

void TestMemberTitle::refreshAnimationIsOneMovie_data()
{
    AddLanguageRows();
}

void TestMemberTitle::refreshAnimationIsOneMovie()
{
    QFETCH(QString, language);
    TitleWindow fixture(language);
    fixture.title->SetMemberInfo(Member("Anna", true));
    QVERIFY(fixture.Show());
    auto *button = fixture.Find<QPushButton>("button_refresh");
    auto *animation = fixture.Find<QLabel>("label_refresh");
    QVERIFY(button->isVisible());
    QVERIFY(!animation->isVisible());

    fixture.title->SetRefreshBtnEnable(false);
    // Repeated on purpose: a second call while the animation is running must not create a second
    // movie.
    fixture.title->SetRefreshBtnEnable(false);
    const QList<QMovie *> movies = fixture.title->findChildren<QMovie *>();
    QCOMPARE(movies.size(), 1);
    QMovie *movie = movies.first();
    QCOMPARE(animation->movie(), movie);
    // Holds only if the animation's file can be found and read, so the image folder must be
    // available to the test.
    QVERIFY(movie->isValid());
    QVERIFY(movie->frameCount() > 1);
    QCOMPARE(movie->frameRect().size(), QSize(24, 24));
    QCOMPARE(movie->state(), QMovie::Running);
    QVERIFY(!button->isVisible());
    QVERIFY(animation->isVisible());
    // Running is only a state; a frame number above 0 proves that the animation really advances.
    QTRY_VERIFY_WITH_TIMEOUT(movie->currentFrameNumber() > 0, 2000);
    CWindowHarness::Grab(fixture.title, "refreshing");

    fixture.title->SetRefreshBtnEnable(true);
    // The movie is stopped but kept for the next refresh, and that is why the pointer taken above
    // can still be used.
    QCOMPARE(fixture.title->findChildren<QMovie *>().size(), 1);
    QCOMPARE(movie->state(), QMovie::NotRunning);
    QVERIFY(button->isVisible());
    QVERIFY(!animation->isVisible());
}

void TestMemberTitle::clickGivesItsOneSignal_data()
{
    // Object name of the child to click. The signal column must spell the signature exactly as
    // TitleSignals stores it.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("signal"); // empty: none

    QTest::newRow("level button") << "button_member"
                                  << "signalCilckMember()";
    QTest::newRow("refresh button") << "button_refresh"
                                    << "signalClickRefresh()";
    QTest::newRow("guide button") << "guide_btn"
                                  << "signalClickGuide()";
    QTest::newRow("coupon text") << "label_couponText"
                                 << "signalClickCoupon()";
    QTest::newRow("coupon image") << "label_couponImage"
                                  << "signalClickCoupon()";
    QTest::newRow("close button") << "btn_close"
                                  << "signalCilckClose()";
    QTest::newRow("head photo") << "button_head" << QString();
}

void TestMemberTitle::clickGivesItsOneSignal()
{
    QFETCH(QString, name);
    QFETCH(QString, signal);

    TitleWindow fixture;
    fixture.title->SetMemberInfo(Member("Anna", true));
    // The coupon text and the close button are set in every row, so that all the targets are
    // visible whichever one the row clicks.
    fixture.title->SetCouponText("You have received 2 coupons.");
    fixture.title->ShowCloseButton();
    QVERIFY(fixture.Show());
    TitleSignals spies(fixture.title);

    // Looked up as a plain QWidget because the rows mix buttons and labels.
    auto *target = fixture.title->findChild<QWidget *>(name);
    QVERIFY(target && target->isVisible());
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());

    // Comparing the whole list checks the expected signal, its single emission and the silence of
    // all others in one step.
    QCOMPARE(spies.Emitted(), signal.isEmpty() ? QStringList() : QStringList {signal});
    // The close button closes the window first; nothing else does.
    QCOMPARE(fixture.window.isVisible(), name != "btn_close");
    // A click never unchecks the photo.
    QVERIFY(fixture.Find<QPushButton>("button_head")->isChecked());
}

void TestMemberTitle::signInLinkReportsItsTarget_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("target");

    QTest::newRow("English, log in") << "English"
                                     << "login";
    QTest::newRow("English, sign up") << "English"
                                      << "register";
    QTest::newRow("Arabic, log in") << "Arabic"
                                    << "login";
    QTest::newRow("Arabic, sign up") << "Arabic"
                                     << "register";
}

void TestMemberTitle::signInLinkReportsItsTarget()
{
    QFETCH(QString, language);
    QFETCH(QString, target);

    TitleWindow fixture(language);
    // An info with nothing filled in has no token, which puts the title in its visitor view with
    // the sign-in links.
    fixture.title->SetMemberInfo(STMemberInfo());
    fixture.title->SetGuestInfo(Guest());
    QVERIFY(fixture.Show());
    TitleSignals spies(fixture.title);

    auto *link = fixture.Find<QLabel>("label_login");
    // The window's link colour, not the table's placeholder.
    QVERIFY(link->text().contains(kWindowLinkColor.name()));
    // The comparison is case-sensitive, so the placeholder is looked for in the upper-case
    // spelling used in the texts.
    QVERIFY(!link->text().contains("#3EBAFA"));

    const QPoint point = LinkPoint(link, target);
    // LinkPoint returns x = -1 when the pointer never met the link; without this check the click
    // would miss the label.
    QVERIFY(point.x() >= 0);
    QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, point);
    // The spies were in place before LinkPoint moved the pointer, so this also shows that hovering
    // a link emits nothing from the title.
    QCOMPARE(spies.Emitted(), QStringList {"signalClickLabel(QString)"});
    QCOMPARE(spies.Of("signalClickLabel(QString)").first().at(0).toString(), target);
}

void TestMemberTitle::accountMenuFollowsThePointer_data()
{
    AddLanguageRows();
}

void TestMemberTitle::accountMenuFollowsThePointer()
{
    QFETCH(QString, language);

    TitleWindow fixture(language);
    fixture.title->SetMemberInfo(Member(Sample("Anna", "ليلى"), true));
    fixture.title->SetHeadPhoto(Photo());
    QVERIFY(fixture.Show());
    QCOMPARE(fixture.Find<QPushButton>("guide_btn")->property("rtl").toBool(),
             language == "Arabic");
    // Parks the pointer below the title, away from photo and menu, because an earlier test may
    // have left it anywhere.
    QCursor::setPos(fixture.window.mapToGlobal(QPoint(500, 230)));
    QTest::qWait(50);
    QVERIFY(!fixture.menu->isVisible());

    auto *head = fixture.Find<QPushButton>("button_head");
    // In window coordinates, the same system as the menu's geometry(), so the two can be compared
    // directly.
    const QRect headZone(head->mapTo(&fixture.window, QPoint(0, 0)), head->size());
    // Onto the photo and at once down into the menu, before the menu has painted.
    QCursor::setPos(fixture.GlobalCentre(head));
    QCursor::setPos(fixture.window.mapToGlobal(headZone.bottomLeft() + QPoint(26, 40)));
    QTRY_VERIFY_WITH_TIMEOUT(fixture.menu->isVisible(), 2000);
    // The menu must stay open with the pointer in it; the wait gives a late hide the time to show
    // up.
    QTest::qWait(100);
    QVERIFY(fixture.menu->isVisible());

    // Under the photo, its pointer over the photo's centre, inside the window.
    const QRect menu = fixture.menu->geometry();
    // QRect::bottom() is the last row inside the rectangle, so + 1 puts the menu directly under
    // the photo, with no gap for the pointer to fall into.
    QCOMPARE(menu.top(), headZone.bottom() + 1);
    // Left to right, the menu starts 6 px before the photo: photo at 24, menu at 18. Right to left
    // it is placed from the photo's other side: with right() at 975 and a menu 180 wide, 975 + 1 +
    // 10 - 180 - 6 = 800, so the menu ends at 980, 4 px past the photo's edge at 976.
    const int x
        = language == "Arabic" ? headZone.right() + 1 + 10 - menu.width() - 6 : headZone.left() - 6;
    QCOMPARE(menu.left(), x);
    QVERIFY(fixture.window.rect().contains(menu));
    CWindowHarness::Grab(&fixture.window, "menu");

    // Out of both: hidden. Back onto the photo: shown again.
    QCursor::setPos(fixture.window.mapToGlobal(QPoint(500, 230)));
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.menu->isVisible(), 2000);
    QCursor::setPos(fixture.GlobalCentre(head));
    QTRY_VERIFY_WITH_TIMEOUT(fixture.menu->isVisible(), 2000);
    // Reopening must give the same place; an offset that added up with each opening would show
    // here.
    QCOMPARE(fixture.menu->geometry(), menu);
    // Out through the menu's far end.
    QCursor::setPos(fixture.window.mapToGlobal(menu.center()));
    QTest::qWait(50);
    QVERIFY(fixture.menu->isVisible());
    QCursor::setPos(fixture.window.mapToGlobal(QPoint(menu.center().x(), menu.bottom() + 10)));
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.menu->isVisible(), 2000);
}

void TestMemberTitle::accountMenuItemEmitsAndHides_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("signal");

    // The rows keep their order in both languages, since only the horizontal direction is
    // mirrored.
    QTest::newRow("English, My Account") << "English" << 0 << "signalClickMyAccount()";
    QTest::newRow("English, Log out") << "English" << 1 << "signalCilckLogOut()";
    QTest::newRow("Arabic, My Account") << "Arabic" << 0 << "signalClickMyAccount()";
    QTest::newRow("Arabic, Log out") << "Arabic" << 1 << "signalCilckLogOut()";
}

void TestMemberTitle::accountMenuItemEmitsAndHides()
{
    QFETCH(QString, language);
    QFETCH(int, row);
    QFETCH(QString, signal);

    TitleWindow fixture(language);
    fixture.title->SetMemberInfo(Member(Sample("Anna", "ليلى"), false));
    QVERIFY(fixture.Show());
    TitleSignals spies(fixture.title);

    QCursor::setPos(fixture.GlobalCentre(fixture.Find<QPushButton>("button_head")));
    QTRY_VERIFY_WITH_TIMEOUT(fixture.menu->isVisible(), 2000);
    // Rows of 32 px below the menu's shadow (6) and pointer room (20).
    const QPoint rowPoint(fixture.menu->width() / 2, 6 + 20 + 32 * row + 16);
    // The real pointer goes to the row as well, because the menu follows it and would close if it
    // stayed behind outside.
    QCursor::setPos(fixture.menu->mapToGlobal(rowPoint));
    QTest::qWait(50);
    QVERIFY(fixture.menu->isVisible());
    QTest::mouseClick(fixture.menu, Qt::LeftButton, Qt::NoModifier, rowPoint);

    // Checked without waiting: the signal and the hiding both have to happen within the click.
    QCOMPARE(spies.Emitted(), QStringList {signal});
    QVERIFY(!fixture.menu->isVisible());
}

void TestMemberTitle::visitorGetsNoAccountMenu_data()
{
    AddLanguageRows();
}

void TestMemberTitle::visitorGetsNoAccountMenu()
{
    QFETCH(QString, language);

    TitleWindow fixture(language);
    // Signed out after having been a member.
    fixture.title->SetMemberInfo(Member("Anna", true));
    fixture.title->SetMemberInfo(STMemberInfo());
    fixture.title->SetGuestInfo(Guest());
    QVERIFY(fixture.Show());
    QCOMPARE(fixture.Find<QLabel>("label_guest")->text(), Tr("Hi, ") + "G-20931");

    auto *head = fixture.Find<QPushButton>("button_head");
    QCursor::setPos(fixture.GlobalCentre(head));
    // Fixed waits here, because the test looks for something that must not happen; a polled check
    // would succeed at once.
    QTest::qWait(100);
    // The middle of a 52 px photo and 8 px below it, where a member's menu would be open.
    QCursor::setPos(fixture.window.mapToGlobal(head->mapTo(&fixture.window, QPoint(26, 60))));
    QTest::qWait(100);
    QVERIFY(!fixture.menu->isVisible());
    CWindowHarness::Grab(&fixture.window, "visitor");
}

void TestMemberTitle::couponNoticeShowsTheText_data()
{
    AddLanguageRows();
}

void TestMemberTitle::couponNoticeShowsTheText()
{
    QFETCH(QString, language);

    TitleWindow fixture(language);
    fixture.title->SetMemberInfo(Member(Sample("Anna", "ليلى"), true));
    fixture.title->SetHeadPhoto(Photo());
    QVERIFY(fixture.Show());
    auto *notice = fixture.title->findChild<QWidget *>("button_coupon");
    // Without a coupon text the notice stays hidden, even for a member.
    QVERIFY(!notice->isVisible());
    CWindowHarness::Grab(&fixture.window, "member");

    fixture.title->SetCouponText(
        Sample("You have received <span style='color:#3EBAFA'>3</span> coupons.",
               "لقد حصلت على <span style='color:#3EBAFA'>3</span> قسائم."));
    QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), 2000);
    const QString shown = fixture.Find<QLabel>("label_couponText")->text();
    // This colour reaches the notice through qproperty-linkColor in HostStyle, not through the
    // window's linkColor property.
    QVERIFY(shown.contains("#ff7a00"));
    QVERIFY(!shown.contains("#3EBAFA"));
    CWindowHarness::Grab(&fixture.window, "coupon");
}

void TestMemberTitle::dragOverTheTitleMovesTheWindow_data()
{
    QTest::addColumn<QString>("pressOn"); // a child's name, or empty for the title itself
    QTest::addColumn<bool>("dragEnabled");

    QTest::newRow("on the greeting") << "label_email" << true;
    QTest::newRow("on the title") << QString() << true;
    QTest::newRow("drag off") << "label_email" << false;
}

void TestMemberTitle::dragOverTheTitleMovesTheWindow()
{
    QFETCH(QString, pressOn);
    QFETCH(bool, dragEnabled);

    TitleWindow fixture;
    fixture.title->SetMemberInfo(Member("Anna", true));
    // The window is passed as the widget to move: the title sits in a layout and must stay in its
    // place there.
    fixture.title->setEnabledMouseDrag(&fixture.window, dragEnabled);
    QVERIFY(fixture.Show());
    QWidget *target
        = pressOn.isEmpty() ? fixture.title : fixture.Find<QWidget>(qPrintable(pressOn));
    const QPoint press = pressOn.isEmpty() ? QPoint(500, 120) : target->rect().center();
    // An empty spot of the title, or the child itself.
    QCOMPARE(fixture.title->childAt(target->mapTo(fixture.title, press)),
             target == fixture.title ? nullptr : target);

    // Events go to the native window, not to the widget, so Qt itself finds the widget under the
    // pointer and passes on what it leaves unhandled, as with a real mouse. The handle exists only
    // once the window has been shown.
    QWindow *handle = fixture.window.windowHandle();
    const QPoint start = fixture.window.pos();
    // Kept in screen coordinates, because local ones shift as soon as the window moves.
    const QPoint pressGlobal = target->mapToGlobal(press);
    QTest::mousePress(handle, Qt::LeftButton, {}, handle->mapFromGlobal(pressGlobal));
    QTest::mouseMove(handle, handle->mapFromGlobal(pressGlobal + QPoint(40, 25)));
    // Read before the release, so the window has to move during the drag and not only at its end.
    const QPoint end = fixture.window.pos();
    // Mapped anew, as the window has moved by now. With the window at (100, 200) and the press at
    // (600, 300), local (500, 100), the pointer goes to (640, 325) and the window to (140, 225):
    // the release is at local (500, 100) again.
    QTest::mouseRelease(handle, Qt::LeftButton, {},
                        handle->mapFromGlobal(pressGlobal + QPoint(40, 25)));

    // With dragging off, the same gesture must leave the window exactly where it was.
    QCOMPARE(end, dragEnabled ? start + QPoint(40, 25) : start);
}

KX_WINDOW_TEST_MAIN(TestMemberTitle)
#include "tst_membertitle.moc"
