/*
 * Shows either the member or the visitor view of the title and turns clicks into signals.
 * Construction makes the widgets, then the layouts, then the connections, each step using the
 * pointers set by the one before. SetMemberInfo picks the view by the record's token, while the
 * visitor's name and the photo come through setters of their own. Hover events on the photo and
 * the menu pass through eventFilter to judgeMenuFrameShow, which shows or hides the menu by the
 * pointer's position. Two texts are finished late: the sign-in link at the first resize, and the
 * greeting's shortening at the first paint after each change.
 */
#include "CMemberTitle.h"

#include "CAntialliasingMovieLabel.h"
#include "CCouponButton.h"
#include "CCustomMenu.h"
#include "CPathConfig.h"
#include "CPublicFunction.h"
#include "CWidgetSupport.h"
#include "CWindowSizeManager.h"
#include "LanguageManager.h"
#include "MemberText.h"
#include "STCacheMemberInfo.h"
#include "STMemberInfo.h"

#include <QBoxLayout>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPushButton>

#include <algorithm>

namespace {

const int kHeadSide = 52;
const int kMenuGap = 10;
// The account menu's shadow beside its panel.
const int kMenuShadowWidth = 6;

using member_text::Tr;

QPushButton *MakeButton(QWidget *parent, const char *name, QSize size = QSize())
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    // A default QSize is -1 by -1 and so not valid, which leaves the button's size to its layout.
    if (size.isValid())
        button->setFixedSize(size);
    return button;
}

QLabel *MakeLabel(QWidget *parent, const char *name, Qt::TextFormat format)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(format);
    return label;
}

// The frames and the head column open 40 px below the title's top and centre their contents.
QVBoxLayout *MakeColumn(QWidget *parent, const QList<QWidget *> &widgets)
{
    // With a null parent the column is a free layout for addLayout; with a widget it becomes that
    // widget's own layout. An empty list leaves just the two stretches, between which
    // BuildMemberRows puts its rows.
    auto *column = new QVBoxLayout(parent);
    column->setContentsMargins(0, 40, 0, 0);
    column->addStretch();
    for (QWidget *widget : widgets)
        column->addWidget(widget);
    column->addStretch();
    return column;
}

// A row that ends in the widget and a 20 px spacing, pushed to the trailing side.
QHBoxLayout *TrailingRow(QWidget *widget, int leadingSpacing)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    // The stretch can shrink to nothing, so this spacing is the least gap kept before the widget.
    if (leadingSpacing > 0)
        row->addSpacing(leadingSpacing);
    row->addWidget(widget);
    row->addSpacing(20);
    return row;
}

bool IsMenuHoverEvent(QEvent::Type type)
{
    // These events only say that the pointer may have crossed an edge. Their own positions are not
    // used; judgeMenuFrameShow reads the cursor itself.
    switch (type) {
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
        return true;
    default:
        return false;
    }
}

// The round copy of the photo at that size, made once and kept in the pixmap cache: a copy made
// per window would also leave the icon's copies of it there, under new keys every time.
QPixmap RoundPhoto(const QImage &image, int size)
{
    // The image's cache key changes with its content, so a new photo gets a new entry, as does
    // another size of the same photo.
    const QString key = QString("kxmember_round_photo_%1_%2").arg(image.cacheKey()).arg(size);
    QPixmap round;
    // The pixmap cache may drop entries when it is full; the round copy is then simply made again.
    if (QPixmapCache::find(key, &round))
        return round;
    round = CMemberTitle::PixmapToRound(QPixmap::fromImage(image), size);
    QPixmapCache::insert(key, round);
    return round;
}

} // namespace

CMemberTitle::CMemberTitle(QWidget *parent)
    : CStyleWidget(parent)
{
    setObjectName("memberTitle");
    BuildWidgets();
    BuildLayout();
    ConnectSignals();
}

void CMemberTitle::BuildWidgets()
{
    m_pCloseBtn = MakeButton(this, "btn_close", QSize(20, 20));
    m_pCloseBtn->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    m_pCloseBtn->hide();

    m_pMemberFrame = new QFrame(this);
    m_pGuestFrame = new QFrame(this);

    m_pHeadBtn = MakeButton(this, "button_head", QSize(kHeadSide, kHeadSide));
    m_pHeadBtn->setCheckable(true);
    m_pHeadBtn->setChecked(false);
    m_pHeadBtn->setAttribute(Qt::WA_MouseTracking);
    // The button starts with the default picture; SetHeadPhoto clears this property once there is
    // a real photo.
    CWidgetSupport::PolishStyle(m_pHeadBtn, {{"is_default", true}});
    m_pHeadBtn->installEventFilter(this);

    // Names come from the service: never read as rich text.
    m_pEmailLabel = MakeLabel(m_pMemberFrame, "label_email", Qt::PlainText);
    m_pEmailLabel->setAlignment(LanguageManager::GetInstance()->GetLabelAlignment()
                                | Qt::AlignVCenter);
    // Three fifths of the content width, multiplied before dividing: a width of 1000 gives 600.
    // ElideGreeting cuts the text to this same maximum.
    m_pEmailLabel->setMaximumWidth(
        CWindowSizeManager::GetInstance()->GetControlWidth(UI_WINDOW_CONTENT_WIDTH, TABLE_MODE_ALL)
        * 3 / 5);
    // Needed to catch the label's first paint, when the greeting is shortened.
    m_pEmailLabel->installEventFilter(this);

    m_pRefreshBtn = MakeButton(m_pMemberFrame, "button_refresh", QSize(24, 24));
    m_pRefreshBtn->setCursor(Qt::PointingHandCursor);
    m_pRefreshLabel = new CAntialliasingMovieLabel(m_pMemberFrame);
    m_pRefreshLabel->setObjectName("label_refresh");
    // The same size as the refresh button it replaces, so the greeting row does not shift when
    // SetRefreshBtnEnable swaps the two.
    m_pRefreshLabel->setFixedSize(24, 24);
    m_pRefreshLabel->setFocusPolicy(Qt::NoFocus);
    m_pRefreshLabel->setCursor(Qt::PointingHandCursor);
    m_pRefreshLabel->setScaledContents(true);
    m_pRefreshLabel->hide();

    m_pMemberLabel = MakeLabel(m_pMemberFrame, "label_member", Qt::AutoText);
    m_pMemberLabel->setFixedSize(18, 18);
    m_pMemberBtn = MakeButton(m_pMemberFrame, "button_member");
    m_pMemberBtn->setCursor(Qt::PointingHandCursor);

    m_pGuestLabel = MakeLabel(m_pGuestFrame, "label_guest", Qt::PlainText);
    // Rich text makes the link clickable, and linkActivated depends on it. Its text stays empty
    // until the first resize.
    m_pLoginLabel = MakeLabel(m_pGuestFrame, "label_login", Qt::RichText);

    m_pGuideBtn = MakeButton(this, "guide_btn", QSize(20, 20));
    m_pGuideBtn->setCursor(Qt::PointingHandCursor);
    // The layout places the button by its real rectangle, without the adjustment some styles, such
    // as the macOS one, make for it.
    m_pGuideBtn->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    CWidgetSupport::PolishStyle(m_pGuideBtn, {{"rtl", LanguageManager::GetInstance()->IsRTL()}});

    m_pCouponBtn = new CCouponButton(this);
    m_pCouponBtn->setObjectName("button_coupon");
    m_pCouponBtn->setFixedHeight(64);
    m_pCouponBtn->hide();

    // A child of the member window, placed in its coordinates, so it may reach below the title;
    // a title without a parent is its own window.
    m_pMenu = new CCustomMenu(parentWidget() ? parentWidget() : this);
    m_pMenu->AddAction(MenuMyAccount, Tr("My Account"));
    m_pMenu->AddAction(MenuLogOut, Tr("Log out"));
    // Without an explicit hide the menu, as a child, would appear together with the window.
    m_pMenu->hide();
    m_pMenu->installEventFilter(this);
}

void CMemberTitle::BuildMemberRows(QFrame *frame)
{
    auto *greetingRow = new QHBoxLayout;
    greetingRow->setSpacing(0);
    greetingRow->addWidget(m_pEmailLabel);
    greetingRow->addSpacing(10);
    greetingRow->addWidget(m_pRefreshBtn);
    greetingRow->addWidget(m_pRefreshLabel);
    greetingRow->addStretch();

    auto *levelRow = new QHBoxLayout;
    levelRow->setSpacing(6);
    levelRow->addWidget(m_pMemberLabel);
    levelRow->addWidget(m_pMemberBtn);
    levelRow->addStretch();

    auto *column = MakeColumn(frame, {});
    column->setSpacing(10);
    // Between the column's two stretches.
    column->insertLayout(1, greetingRow);
    // After the first insertion the order is stretch, greeting, stretch, so index 2 lands below
    // the greeting and above the closing stretch.
    column->insertLayout(2, levelRow);
}

void CMemberTitle::BuildLayout()
{
    auto *row = new QHBoxLayout(this);
    row->setSpacing(20);
    row->setContentsMargins(0, 0, 0, 10);
    row->addSpacing(20);

    row->addLayout(MakeColumn(nullptr, {m_pHeadBtn}));

    BuildMemberRows(m_pMemberFrame);
    // Both frames sit in the same row, and a hidden one takes no room. Neither is hidden until
    // SetMemberInfo runs, so call that before the title is shown.
    row->addWidget(m_pMemberFrame);
    MakeColumn(m_pGuestFrame, {m_pGuestLabel, m_pLoginLabel});
    row->addWidget(m_pGuestFrame);
    row->addStretch();

    auto *rightColumn = new QVBoxLayout;
    rightColumn->setSpacing(0);
    rightColumn->setContentsMargins(0, 12, 0, 0);
    rightColumn->addLayout(TrailingRow(m_pGuideBtn, 16));
    rightColumn->addSpacing(20);
    rightColumn->addLayout(TrailingRow(m_pCouponBtn, 0));
    rightColumn->addStretch();
    row->addLayout(rightColumn);
}

void CMemberTitle::ConnectSignals()
{
    // The window is closed first and the signal follows even if the window refused to close. A
    // title without a parent only emits.
    connect(m_pCloseBtn, &QPushButton::clicked, this, [this] {
        if (QWidget *window = parentWidget())
            window->close();
        emit signalCilckClose();
    });
    connect(m_pMemberBtn, &QPushButton::clicked, this, &CMemberTitle::signalCilckMember);
    connect(m_pCouponBtn, &CCouponButton::SignalCouponClicked, this,
            &CMemberTitle::signalClickCoupon);
    connect(m_pRefreshBtn, &QPushButton::clicked, this, &CMemberTitle::signalClickRefresh);
    connect(m_pGuideBtn, &QPushButton::clicked, this, &CMemberTitle::signalClickGuide);
    connect(m_pLoginLabel, &QLabel::linkActivated, this, &CMemberTitle::signalClickLabel);
    // The photo stays checked: a click never unchecks it.
    connect(m_pHeadBtn, &QPushButton::clicked, m_pHeadBtn,
            [this] { m_pHeadBtn->setChecked(true); });
    connect(m_pMenu, &CCustomMenu::signalMenuClick, this, &CMemberTitle::SlotMenuClick);
}

void CMemberTitle::SlotMenuClick(int id)
{
    // Hidden before the signal: its receiver may ask for a confirmation or close the window.
    m_pMenu->hide();
    if (id == MenuLogOut)
        emit signalCilckLogOut();
    else if (id == MenuMyAccount)
        emit signalClickMyAccount();
}

void CMemberTitle::SetMemberInfo(const STMemberInfo &info)
{
    // An empty token means a visitor. The photo is then disabled as well as unchecked, so it
    // cannot be clicked.
    const bool member = !info.token.isEmpty();
    m_pMemberFrame->setVisible(member);
    m_pGuestFrame->setVisible(!member);
    m_pHeadBtn->setChecked(member);
    m_pHeadBtn->setEnabled(member);
    if (member)
        m_pHeadBtn->setCursor(Qt::PointingHandCursor);
    else
        m_pHeadBtn->unsetCursor();

    // The full greeting goes in again and the flag is cleared, so the next paint shortens the new
    // name and not a text that was already cut.
    m_pEmailLabel->setText(Tr("Hi, ") + info.member_name);
    m_bGreetingElided = false;

    m_pMemberLabel->show();
    // The VIP level is carried by the label's enabled state; for a regular member the mark stays
    // visible but disabled.
    m_pMemberLabel->setEnabled(info.is_product_vip);
    m_pMemberBtn->setText(Tr(info.is_product_vip ? "VIP member" : "Regular member"));
}

void CMemberTitle::SetGuestInfo(const STGuestInfo &info)
{
    // This fills in the visitor's greeting but does not switch views; SetMemberInfo with an empty
    // token does that.
    m_pGuestLabel->setText(Tr("Hi, ") + info.guest_id);
}

void CMemberTitle::SetHeadPhoto(const QImage &image)
{
    CWidgetSupport::PolishStyle(m_pHeadBtn, {{"is_default", image.isNull()}});
    if (image.isNull()) {
        // Removes the earlier photo, which would otherwise cover the default picture.
        m_pHeadBtn->setIcon(QIcon());
        return;
    }
    m_pHeadBtn->setIcon(RoundPhoto(image, m_pHeadBtn->width()));
    // Without this the icon would be drawn at the style's default icon size, not across the whole
    // button.
    m_pHeadBtn->setIconSize(m_pHeadBtn->size());
}

QPixmap CMemberTitle::PixmapToRound(const QPixmap &source, int size)
{
    if (source.isNull())
        return QPixmap();
    QPixmap round(size, size);
    // A new pixmap has undefined content, and the clip keeps the drawing out of the corners, so
    // they must be made transparent first.
    round.fill(Qt::transparent);
    QPainter painter(&round);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(0, 0, size, size);
    painter.setClipPath(circle);
    painter.drawPixmap(0, 0, size, size, source);
    // Ended first: a pixmap returned under an active painter is copied.
    painter.end();
    return round;
}

void CMemberTitle::SetCouponText(const QString &text)
{
    // Setting a text also reveals the notice, which is hidden from construction on.
    m_pCouponBtn->setText(text);
    m_pCouponBtn->show();
}

void CMemberTitle::SetRefreshBtnEnable(const bool &enable)
{
    if (!m_pRefreshBtn || !m_pRefreshLabel)
        return;
    m_pRefreshBtn->setVisible(enable);
    m_pRefreshLabel->setVisible(!enable);
    // The movie is created on the first call, whichever way the flag is set, and then reused.
    if (!m_pRefreshMovie) {
        m_pRefreshMovie = new QMovie(CPathConfig::GetImgPath() + "refresh.gif", QByteArray(), this);
        m_pRefreshLabel->setMovie(m_pRefreshMovie);
    }
    // The movie is stopped while its label is hidden, so it does not keep decoding frames unseen.
    if (enable)
        m_pRefreshMovie->stop();
    else
        m_pRefreshMovie->start();
}

void CMemberTitle::HideMenu()
{
    if (m_pMenu)
        m_pMenu->hide();
}

void CMemberTitle::HideCloseButton()
{
    if (m_pCloseBtn)
        m_pCloseBtn->hide();
}

void CMemberTitle::ShowCloseButton()
{
    if (m_pCloseBtn)
        m_pCloseBtn->show();
}

// Under the photo; the panel's pointer sits over the photo's centre in either direction.
QPoint CMemberTitle::MenuPosition(const QRect &head) const
{
    // With the photo at x 300, 52 wide, and a menu 180 wide, right-to-left gives 300 + 52 + 10 -
    // 180 = 182, less the shadow 176. Left-to-right gives 300 - 6 = 294. The right-to-left case
    // needs the menu's final width, so calcMenuSize must have run before.
    const int x = LanguageManager::GetInstance()->IsRTL()
        ? head.x() + head.width() + kMenuGap - m_pMenu->width()
        : head.x();
    return QPoint(x - kMenuShadowWidth, head.y() + head.height());
}

void CMemberTitle::judgeMenuFrameShow()
{
    if (!m_pMenu)
        return;
    QWidget *window = m_pMenu->parentWidget();
    if (!m_mapHotZones.contains(m_pHeadBtn)) {
        // QRect takes its second point as an inclusive corner. A photo at (20, 40) runs to (71,
        // 91), which makes it 52 by 52. The rectangle is not refreshed later, so the photo has to
        // keep its place in the window.
        m_mapHotZones.insert(m_pHeadBtn,
                             QRect(m_pHeadBtn->mapTo(window, QPoint(0, 0)),
                                   m_pHeadBtn->mapTo(window, m_pHeadBtn->rect().bottomRight())));
    }
    const QRect head = m_mapHotZones.value(m_pHeadBtn);
    if (!m_mapHotZones.contains(m_pMenu)) {
        // The menu computes its size on its first paint; computed here, the first showing is
        // already in place and the pointer can move into the menu before it has painted.
        m_pMenu->ensurePolished();
        m_pMenu->calcMenuSize();
        m_pMenu->move(MenuPosition(head));
        // Recorded after the move, as the zone must be where the menu will appear.
        m_mapHotZones.insert(m_pMenu, m_pMenu->geometry());
    }

    // The event may come from the photo or the menu, so the global cursor is mapped into the
    // parent both zones are measured in.
    const QPoint cursor = window->mapFromGlobal(QCursor::pos());
    // The zones touch: a photo whose last row is 91 has the menu starting at 92. Leaving the photo
    // downwards therefore lands in the menu's zone and keeps the menu open.
    const bool inside = std::any_of(m_mapHotZones.cbegin(), m_mapHotZones.cend(),
                                    [cursor](const QRect &zone) { return zone.contains(cursor); });
    if (!inside) {
        m_pMenu->hide();
        return;
    }
    // Placed again because the menu's width may have changed since the zone was recorded, which
    // shifts it in right-to-left layouts.
    m_pMenu->move(MenuPosition(head));
    m_pMenu->raise();
    m_pMenu->show();
}

void CMemberTitle::ElideGreeting()
{
    // The flag is set first, since the new text causes another paint, which must not shorten it
    // again.
    m_bGreetingElided = true;
    m_pEmailLabel->setText(m_pEmailLabel->fontMetrics().elidedText(
        m_pEmailLabel->text(), Qt::ElideRight, m_pEmailLabel->maximumWidth()));
}

bool CMemberTitle::event(QEvent *event)
{
    // The link's colour is embedded in its text and read from the parent here, once; a later
    // change of linkColor is not picked up. Without a parent the colour is an invalid QColor.
    if (event->type() == QEvent::Resize && !m_bLinkTextSet) {
        m_bLinkTextSet = true;
        const QVariant color = parentWidget() ? parentWidget()->property("linkColor") : QVariant();
        m_pLoginLabel->setText(
            CPublicFunction::GetLinkText(Tr("Please Log in or Sign up"), color.value<QColor>()));
    }
    return CStyleWidget::event(event);
}

bool CMemberTitle::eventFilter(QObject *watched, QEvent *event)
{
    // The filter runs before the label paints, so this very paint already shows the shortened
    // text.
    if (watched == m_pEmailLabel && event->type() == QEvent::Paint && !m_bGreetingElided)
        ElideGreeting();
    // A hidden menu gets a Leave as it hides under the pointer (after a click on a row): it
    // must not show itself again.
    const bool menuZone = watched == m_pHeadBtn || (watched == m_pMenu && m_pMenu->isVisible());
    // The member frame is hidden in the visitor view, which therefore never opens the account
    // menu.
    if (menuZone && !m_pMemberFrame->isHidden() && IsMenuHoverEvent(event->type()))
        judgeMenuFrameShow();
    return CStyleWidget::eventFilter(watched, event);
}
