/*
 * Runs the member window: a title, benefit cards on one page, offers on the other, a message line
 * and a loading overlay. A refresh goes in steps: the member record is requested, a 200 answer
 * requests the offers, and their answer rebuilds the whole view from the record the handler holds.
 * UpdateData is the one place that builds the cards, and it runs once in the constructor so that
 * the record already held shows before a request is answered. Arrows over the offers follow the
 * cursor and the scroll position. A confirmed sign-out waits behind a flag that the timer, done()
 * and the destructor share, so it goes out once whichever comes first.
 */
#include "CUIMemberInfo.h"

#include "CBaseLoginAndReg.h"
#include "CCacheMemberData.h"
#include "CCancelSubConfirm.h"
#include "CCancelSubQuestion.h"
#include "CInternalCancelSub.h"
#include "CLisenceWidget.h"
#include "CLoadingWidget.h"
#include "CMemberHandler.h"
#include "CMemberTitle.h"
#include "CPublicFunction.h"
#include "CQuickLoginDialog.h"
#include "CSelectButton.h"
#include "CUICancelSub.h"
#include "CUIChangeEmail.h"
#include "CUIMessageBox.h"
#include "CUrlOpener.h"
#include "CWidgetSupport.h"
#include "CWindowSizeManager.h"
#include "CreateLoginAndReg.h"
#include "KXLog.h"
#include "KXMemberLogging.h"
#include "LanguageManager.h"
#include "MemberText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Both the fixed height of the stacked pages and the content height at which CheckNeedShowVipBg
// shows its picture; the two uses must stay equal.
constexpr int kPageHeight = 440;
constexpr int kArrowSide = 36;
constexpr int kArrowTop = 188;
// Up to this many offer cards fit the strip without paging.
constexpr int kCardsWithoutArrows = 4;
constexpr int kRebuildDelayMs = 300;
// Counted from the rebuild, not from the answer: with the 300 ms before the rebuild, the overlay
// goes about 2100 ms after the offers answer.
constexpr int kOverlayOffDelayMs = 1800;
constexpr int kNetworkLineDelayMs = 800;
constexpr int kLogoutDelayMs = 500;
constexpr int kCouponDelayMs = 300;
constexpr int kPayChannelGoogle = 18;
constexpr int kPayChannelApple = 19;

CMemberHandler *Handler()
{
    return CMemberHandler::GetInstance();
}

using member_text::Tr;

// Where a cancellation of each pay channel is done; other channels get an empty text.
QString PayChannelText(int payChannel)
{
    if (payChannel == kPayChannelApple)
        return Tr("Please go to your Apple account settings where you placed your order to "
                  "cancel your subscription.");
    if (payChannel == kPayChannelGoogle)
        return Tr("Please go to your Google Play where you placed your order to cancel your "
                  "subscription.");
    return QString();
}

// Enter and Leave reach every widget, while Qt sends the Hover types only to widgets with hover
// tracking on, so both families are accepted.
bool IsHoverEvent(QEvent::Type type)
{
    return type == QEvent::Enter || type == QEvent::Leave || type == QEvent::HoverEnter
        || type == QEvent::HoverLeave || type == QEvent::HoverMove;
}

} // namespace

// The page may be null or of a foreign class; in both cases the window uses its own offers page.
// The choice is stored in m_ui before setupUi runs, and the code after it relies on
// m_ui.licensePage being set.
CUIMemberInfo::CUIMemberInfo(QWidget *parent, QWidget *page)
    : CStyleDialog(parent)
{
    auto *hostPage = qobject_cast<CLisenceWidgetBase *>(page);
    if (page && !hostPage) {
        // Not an offers page: kept out of sight, and it dies with the window as a page would.
        KXLOG_TEXT(
            QString("offers page of class %1 not shown").arg(page->metaObject()->className()));
        page->setParent(this);
        page->hide();
    }
    // True also when a page was passed but rejected above. ClearItem casts without a check on the
    // strength of this flag.
    m_bOwnLicensePage = !hostPage;
    m_ui.licensePage = hostPage;
    m_ui.setupUi(this);
    // The shadow lies on both sides of the content, so its width is added twice to keep the
    // content at the configured width.
    setFixedWidth(
        CWindowSizeManager::GetInstance()->GetControlWidth(UI_WINDOW_CONTENT_WIDTH, TABLE_MODE_ALL)
        + 2 * shadowWidth());
    setLayoutDirection(LanguageManager::GetInstance()->GetLayoutDirection());
    m_ui.title->setEnabledMouseDrag(this, true);
    // The order matters: InitView creates the arrows that InitConnect connects, and UpdateData
    // selects a tab through click(), which switches the page only once InitConnect has run.
    InitView();
    UpdateText();
    InitConnect();
    UpdateData();
    InitMemberInfo();
    m_ui.stackedWidget->setFixedHeight(kPageHeight);
}

CUIMemberInfo::~CUIMemberInfo()
{
    // Covers a window destroyed without done() while a sign-out is pending; after done() the flag
    // is already cleared and this does nothing.
    FinishLogout();
    m_ui.title->setEnabledMouseDrag(this, false);
    // Child widgets are still alive here, since QWidget deletes them after this body, so the
    // layouts and the offers page can still be used.
    ClearItem();
}

void CUIMemberInfo::InitView()
{
    m_ui.label_message->clear();
    m_ui.label_message->hide();
    m_ui.title->SetHeadPhoto(CCacheMemberData::GetInstance()->GetHeadPhoto());
    m_ui.btn_licenses_left = CreateArrow("btn_licenses_left");
    m_ui.btn_licenses_right = CreateArrow("btn_licenses_right");
}

// The arrow is a child of the window and sits in no layout, so JudgeLicenseBtnShow places it in
// window coordinates. The object name is more than a style hook: SlotLicenseButtonClicked tells
// the direction by it.
QPushButton *CUIMemberInfo::CreateArrow(const char *name)
{
    auto *arrow = new QPushButton(this);
    arrow->setObjectName(name);
    arrow->setFixedSize(kArrowSide, kArrowSide);
    arrow->setFlat(true);
    // A click on an arrow must not take the keyboard focus from the widget that has it.
    arrow->setFocusPolicy(Qt::NoFocus);
    arrow->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    arrow->hide();
    CWidgetSupport::PolishStyle(arrow, {{"rtl", LanguageManager::GetInstance()->IsRTL()}});
    arrow->update();
    return arrow;
}

void CUIMemberInfo::UpdateText()
{
    m_ui.label_title_ex->setText(Tr("Expired Benefits"));
    m_ui.chk_hide->setText(Tr("Show less"));
    m_ui.chk_more->setText(Tr("More products"));
}

void CUIMemberInfo::InitConnect()
{
    CWidgetSupport *hub = CWidgetSupport::Instance();
    connect(CCacheMemberData::GetInstance(), &CCacheMemberData::signalUpdateHeadPhoto, this,
            [this] { m_ui.title->SetHeadPhoto(CCacheMemberData::GetInstance()->GetHeadPhoto()); });
    connect(hub, &CWidgetSupport::signalRefreshPermissions, this,
            &CUIMemberInfo::slotRefreshMemberInfo);
    // The queued connections let the emitting code return before a dialog opens on top of it.
    // Their arguments are copied into the event, so a new parameter type must be registered with
    // Qt's meta-object system.
    connect(hub, &CWidgetSupport::signalShowLoginWindow, this, &CUIMemberInfo::slotShowLoginWindow,
            Qt::QueuedConnection);
    connect(hub, &CWidgetSupport::signalShowChangeEmailWindow, this,
            &CUIMemberInfo::slotShowChangeEmailWindow, Qt::QueuedConnection);
    connect(hub, &CWidgetSupport::signalShowCancelSubWindow, this,
            &CUIMemberInfo::slotShowCancelSubWindow, Qt::QueuedConnection);
    connect(hub, &CWidgetSupport::signalShowCancelSubReasonWindow, this,
            &CUIMemberInfo::slotShowCancelSubReasonWindow, Qt::QueuedConnection);
    ConnectTitle();

    connect(m_ui.chk_more, &QCheckBox::clicked, this, &CUIMemberInfo::slotClickMore);
    connect(m_ui.btn_permissions, &QAbstractButton::clicked, this,
            [this] { m_ui.stackedWidget->setCurrentIndex(0); });
    connect(m_ui.btn_licenses, &QAbstractButton::clicked, this,
            [this] { m_ui.stackedWidget->setCurrentIndex(1); });
    connect(m_ui.chk_hide, &QCheckBox::clicked, this, &CUIMemberInfo::SetExpiredFolded);
    for (QPushButton *arrow : {m_ui.btn_licenses_left, m_ui.btn_licenses_right})
        connect(arrow, &QPushButton::clicked, this, &CUIMemberInfo::SlotLicenseButtonClicked);
    connect(m_ui.licensePage, &CLisenceWidgetBase::SignalQuickLogin, this,
            &CUIMemberInfo::slotLicenseItemBuyBtnClicked);
    ConnectHandler();
}

void CUIMemberInfo::ConnectTitle()
{
    CMemberTitle *title = m_ui.title;
    connect(title, &CMemberTitle::signalCilckMember, this, &CUIMemberInfo::slotClickMgr);
    connect(title, &CMemberTitle::signalClickMyAccount, this, [this] {
        OpenPage(PageAccountInformation);
        m_ui.title->HideMenu();
    });
    connect(title, &CMemberTitle::signalCilckLogOut, this, &CUIMemberInfo::slotClickLogout);
    connect(title, &CMemberTitle::signalClickCoupon, this, &CUIMemberInfo::slotClickCoupon);
    connect(title, &CMemberTitle::signalClickLabel, this, &CUIMemberInfo::slotLoginLabelClicked);
    connect(title, &CMemberTitle::signalClickRefresh, this, &CUIMemberInfo::slotRefreshMemberInfo);
    connect(title, &CMemberTitle::signalClickGuide, this, [this] { OpenPage(PageUserGuide); });
}

void CUIMemberInfo::ConnectHandler()
{
    CMemberHandler *handler = Handler();
    // Not forced to be queued, unlike the three below: when emitted from the window's own thread,
    // the slot runs inside the handler's emit.
    connect(handler, &CMemberHandler::SignalMemberInfoResult, this,
            &CUIMemberInfo::slotMemberInfoResult);
    connect(handler, &CMemberHandler::SignalLoginResult, this, &CUIMemberInfo::slotLoginResult,
            Qt::QueuedConnection);
    connect(handler, &CMemberHandler::SignalGetCouponCountResult, this,
            &CUIMemberInfo::slotCouponCountResult, Qt::QueuedConnection);
    connect(handler, &CMemberHandler::SignalSkuResult, this,
            &CUIMemberInfo::slotRefreshSkuInfoResult, Qt::QueuedConnection);
}

// Empties the view before a rebuild and in the destructor. Cards are deleted, and the vector is
// cleared at once because qDeleteAll leaves dangling pointers in it. The expired header and
// container are only taken out of the layout and hidden, because UpdateData inserts the same two
// widgets again. A page supplied by the host is not cleared here.
void CUIMemberInfo::ClearItem()
{
    if (m_bOwnLicensePage)
        static_cast<CLisenceWidget *>(m_ui.licensePage)->ClearLicenseFrame();
    qDeleteAll(m_vecItems);
    m_vecItems.clear();
    m_ui.benefitsLayout->removeWidget(m_ui.expiredHeader);
    m_ui.benefitsLayout->removeWidget(m_ui.expiredContainer);
    m_ui.expiredHeader->hide();
    m_ui.expiredContainer->hide();
}

void CUIMemberInfo::UpdateData()
{
    ClearItem();
    // A copy, so the cards, the title and the offers page are all built from the same record even
    // if the handler's changes meanwhile.
    const STMemberInfo info = *Handler()->GetMemberInfo();
    m_ui.title->SetMemberInfo(info);

    const bool hasBenefits = !info.permission.isEmpty();
    const bool hasOffers = !info.license.isEmpty();
    // The tab is chosen by click() so that the button state and the page change together. click()
    // works on a hidden button too: with neither benefits nor offers, the offers page is still
    // selected.
    m_ui.btn_permissions->setVisible(hasBenefits);
    m_ui.btn_licenses->setVisible(hasOffers);
    (hasBenefits ? m_ui.btn_permissions : m_ui.btn_licenses)->click();
    m_ui.tabRow->setVisible(hasBenefits);
    // Without benefits the tab row is gone, so a plain heading stands in for it, but only over the
    // window's own offers page.
    m_ui.label_license_title->setVisible(m_bOwnLicensePage && !hasBenefits);

    // AddCard counts up from here; without the reset, each rebuild would add to the old count and
    // keep the expired section visible.
    m_nExpiredCount = 0;
    for (const STPermissionInfo &benefit : info.permission)
        AddCard(benefit, info.email, hasOffers);

    // The final stretch is the last item; the header and the container go just before it.
    const int stretch = m_ui.benefitsLayout->count() - 1;
    // With two valid cards and the stretch, count() is 3 and the index 2: the header goes to 2,
    // the container to 3, and the stretch ends up at 4.
    m_ui.benefitsLayout->insertWidget(stretch, m_ui.expiredHeader);
    m_ui.benefitsLayout->insertWidget(stretch + 1, m_ui.expiredContainer);
    m_ui.expiredHeader->setVisible(m_nExpiredCount > 0);
    m_ui.expiredContainer->setVisible(m_nExpiredCount > 0);

    m_ui.scrollArea->verticalScrollBar()->setValue(0);
    m_ui.licensePage->UpdateData(info);
}

// State 1 puts a card in front of the final stretch, which keeps the record's order. Any other
// state puts it at the top of the expired list, which reverses the order: A, B, C are shown as C,
// B, A. Inserting into the layout also gives the card its final parent.
void CUIMemberInfo::AddCard(const STPermissionInfo &benefit, const QString &email, bool hasOffers)
{
    auto *card = new CUIPermissionItem(benefit, email, m_ui.scrollArea);
    connect(card, &CUIPermissionItem::SignalCancel, this, &CUIMemberInfo::slotCancelSubscription);
    // hasOffers is captured by value, which stays right because each rebuild makes new cards.
    // Without offers the upgrade button does nothing, as there is no tab to go to.
    connect(card, &CUIPermissionItem::SignalUpgradeBtnClicked, this, [this, hasOffers] {
        if (hasOffers)
            m_ui.btn_licenses->click();
    });
    m_vecItems.append(card);
    if (benefit.avalible_state == 1) {
        m_ui.benefitsLayout->insertWidget(m_ui.benefitsLayout->count() - 1, card);
    } else {
        m_ui.expiredLayout->insertWidget(0, card);
        ++m_nExpiredCount;
    }
}

// Receives the check state from clicked(bool). The 20 pixels below the header replace the space
// that the hidden container no longer provides.
void CUIMemberInfo::SetExpiredFolded(bool folded)
{
    m_ui.chk_hide->setText(Tr(folded ? "Show more" : "Show less"));
    m_ui.expiredContainer->setVisible(!folded);
    QMargins margins = m_ui.expiredHeaderLayout->contentsMargins();
    margins.setBottom(folded ? 20 : 0);
    m_ui.expiredHeaderLayout->setContentsMargins(margins);
}

// With a token the record is always requested anew, and the offers follow from
// slotMemberInfoResult. A guest needs only the offers, and they are requested only if the record
// has none; otherwise the constructor's UpdateData has already shown them.
void CUIMemberInfo::InitMemberInfo()
{
    if (Handler()->IsTokenExist()) {
        KXLOG("Init Member Window Refresh MemberInfo");
        Handler()->RefreshMemberInfo();
        ShowLoadingWidget(true);
        return;
    }
    if (Handler()->GetMemberInfo()->license.isEmpty()) {
        ShowLoadingWidget(true);
        Handler()->RefreshLicenseInfo();
    }
    m_ui.title->SetGuestInfo(*Handler()->GetGuestInfo());
}

// An empty text hides the line, which is how callers clear it.
void CUIMemberInfo::ShowMessageWidget(const QString &text)
{
    m_ui.label_message->setText(text);
    m_ui.label_message->setVisible(!text.isEmpty());
}

void CUIMemberInfo::ShowMessageKey(const char *key)
{
    ShowMessageWidget(Tr(key));
}

// Returns the result at once, but the line appears only 800 ms later and replaces whatever is
// shown by then. If the network is up, the message puts the failure on the server. The timer has
// the window as its context, so it cannot fire after the window is destroyed.
bool CUIMemberInfo::CheckNetwork()
{
    ShowMessageWidget(QString());
    const bool reachable = CPublicFunction::CheckNetworkIsValid();
    QTimer::singleShot(kNetworkLineDelayMs, this, [this, reachable] {
        ShowMessageKey(
            reachable ? KX_TR_NOOP("Unable to connect to server, please check your connection.")
                      : KX_TR_NOOP("Network error, please check your connection."));
    });
    return reachable;
}

// The overlay is created on first use, which is why resizeEvent has to test the pointer: a resize
// can come earlier.
void CUIMemberInfo::ShowLoadingWidget(bool show)
{
    if (!m_pLoadingWidget)
        m_pLoadingWidget = new CLoadingWidget(0, m_ui.contentWidget);
    m_pLoadingWidget->Loading(show);
}

void CUIMemberInfo::resizeEvent(QResizeEvent *event)
{
    if (m_pLoadingWidget)
        m_pLoadingWidget->AdjustWidgetSize();
    CStyleDialog::resizeEvent(event);
}

// The picture sits in the lower right corner, and only while the contents are exactly as high as
// the page. A picture 200 pixels high gets y = 440 - 200 = 240. If it does not fit with at least
// one pixel to spare, its position and visibility stay as they were.
void CUIMemberInfo::CheckNeedShowVipBg()
{
    QWidget *contents = m_ui.scrollAreaWidgetContents;
    QLabel *picture = m_ui.label_vipBg;
    if (contents->height() != kPageHeight) {
        picture->hide();
        return;
    }
    const int x = contents->width() - picture->width();
    const int y = kPageHeight - picture->height();
    if (x >= 1 && y >= 1) {
        picture->move(x, y);
        picture->show();
    }
}

// Recognises the widgets by object name, so renaming them disconnects the picture and the arrows
// without any build error. Events are only observed and then passed on to the base class.
bool CUIMemberInfo::eventFilter(QObject *watched, QEvent *event)
{
    const QString name = watched->objectName();
    if (name == "scrollAreaWidgetContents" && event->type() == QEvent::Resize)
        CheckNeedShowVipBg();
    else if (name == "widget_license_page" && IsHoverEvent(event->type()))
        JudgeLicenseBtnShow();
    return CStyleDialog::eventFilter(watched, event);
}

// Paging is left to the scroll bar: a Page Up or Page Down key event moves it by its own page step
// and keeps it within its range. sendEvent is synchronous, so the arrows are judged by the new
// value, and the event may live on the stack.
void CUIMemberInfo::SlotLicenseButtonClicked()
{
    const bool forward = sender() && sender()->objectName() == "btn_licenses_right";
    QKeyEvent press(QEvent::KeyPress, forward ? Qt::Key_PageDown : Qt::Key_PageUp, Qt::NoModifier);
    if (QScrollBar *bar = m_ui.licensePage->GetScrollBar())
        QCoreApplication::sendEvent(bar, &press);
    JudgeLicenseBtnShow();
}

// Decides whether the arrows show and where. They need the window's own page, more than four cards
// and the cursor over a hot zone. It reads the cursor itself instead of taking it from an event,
// so the hover filter and the arrow click can both call it.
void CUIMemberInfo::JudgeLicenseBtnShow()
{
    QPushButton *left = m_ui.btn_licenses_left;
    QPushButton *right = m_ui.btn_licenses_right;
    auto *ownPage = qobject_cast<CLisenceWidget *>(m_ui.licensePage);
    if (!ownPage || !m_bOwnLicensePage || ownPage->GetLicenseCount() <= kCardsWithoutArrows) {
        left->hide();
        right->hide();
        return;
    }
    const QRect geometry = ownPage->geometry();
    // The page's geometry is relative to its parent, while arrows and cursor are compared in
    // window coordinates, hence the mapping.
    const QRect page(m_ui.stackedWidget->mapTo(this, geometry.topLeft()),
                     m_ui.stackedWidget->mapTo(this, geometry.bottomRight()));
    m_mapHotZones[ownPage] = page;
    const int y = page.top() + kArrowTop;
    // In right-to-left layouts the two arrows swap sides but keep their names, and so their paging
    // direction.
    if (LanguageManager::GetInstance()->IsRTL()) {
        left->move(page.right() - 24, y);
        right->move(page.left() + 8, y);
    } else {
        // The left arrow sticks out 12 pixels beyond the page. The right one ends 9 pixels inside
        // it: with page.right() at 900 and a width of 36 it starts at 900 - 9 - 35 = 856.
        left->move(page.left() - 12, y);
        right->move(page.right() - 9 - (right->width() - 1), y);
    }
    // The arrows are zones of their own because part of one lies outside the page; without them it
    // would vanish as the cursor moved onto that part. Keys are the widgets, so each call
    // overwrites the old rectangles.
    m_mapHotZones[left] = left->geometry();
    m_mapHotZones[right] = right->geometry();

    const QPoint cursor = mapFromGlobal(QCursor::pos());
    bool inside = false;
    for (const QRect &zone : qAsConst(m_mapHotZones))
        inside = inside || zone.contains(cursor);
    QScrollBar *bar = ownPage->GetScrollBar();
    const int value = bar ? bar->value() : 0;
    // Value 0 does not count as the end, so the right arrow shows even while the bar's range is
    // still 0. With a maximum of 600, value 0 shows the right arrow, 300 both and 600 the left
    // one.
    const bool atEnd = value != 0 && (!bar || value >= bar->maximum());
    const bool showLeft = inside && value != 0;
    const bool showRight = inside && !atEnd;
    left->setVisible(showLeft);
    right->setVisible(showRight);
    // The arrows overlap the page, so they must be raised above it to be seen and clicked.
    if (showLeft)
        left->raise();
    if (showRight)
        right->raise();
}

// Without a network the window stays open, so that the message from CheckNetwork can be read.
void CUIMemberInfo::slotClickMore()
{
    if (!CheckNetwork())
        return;
    OpenPage(PageAccountCenter);
    accept();
}

void CUIMemberInfo::slotClickMgr()
{
    slotClickMore();
}

// The int must be a valid ENUrlType value, since the cast does not check it.
void CUIMemberInfo::OpenPage(int type)
{
    CUrlOpener::Open(QUrl(Handler()->GetUrl(static_cast<ENUrlType>(type), QString())));
}

// Running requests are stopped as soon as the user confirms, and the sign-out follows 500 ms
// later. The flag, not the timer, records that it is owed.
void CUIMemberInfo::slotClickLogout()
{
    auto *box = new CUIMessageBox(Tr("Are you sure you want to log out?"), this);
    connect(box, &QDialog::accepted, this, [this] {
        emit Handler()->SignalStopRequest();
        m_bLogoutPending = true;
        QTimer::singleShot(kLogoutDelayMs, this, [this] {
            // done() may have signed out during the delay while the window object still exists;
            // then neither the sign-out nor the close is repeated.
            if (!m_bLogoutPending)
                return;
            FinishLogout();
            close();
        });
    });
    box->open();
}

void CUIMemberInfo::FinishLogout()
{
    if (!m_bLogoutPending)
        return;
    // Cleared before LogOut, so a call that comes back here from within it, or from the close()
    // that follows, finds nothing left to do.
    m_bLogoutPending = false;
    m_bLoggedOut = true;
    KXLOG("Logout For UI");
    Handler()->LogOut(true);
}

// QDialog's accept() and reject() both end here, so one override covers each way of closing,
// including the accept() calls in this class.
void CUIMemberInfo::done(int result)
{
    // Esc or the frame's close within the delay ends the window: the confirmed sign-out still
    // goes out, since every request was already stopped for it.
    FinishLogout();
    CStyleDialog::done(result);
}

// On 200 the overlay stays up and the refresh button stays disabled, because the offers are still
// to come; slotRefreshSkuInfoResult releases them. Codes 402 and 405 close the window without a
// message. Other failures end the refresh here, with 407 getting its own text.
void CUIMemberInfo::slotMemberInfoResult(int nErrCode)
{
    if (nErrCode == 200) {
        Handler()->RefreshLicenseInfo();
        return;
    }
    m_ui.title->SetRefreshBtnEnable(true);
    if (nErrCode == 402 || nErrCode == 405) {
        accept();
        return;
    }
    if (nErrCode == 407)
        ShowMessageKey(KX_TR_NOOP("The request is too frequent. Please try again later."));
    else
        CheckNetwork();
    ShowLoadingWidget(false);
}

// The code is ignored on purpose of the flow: after a failure too, the view is rebuilt from what
// the handler holds and the overlay is taken down.
void CUIMemberInfo::slotRefreshSkuInfoResult(int nErrCode)
{
    Q_UNUSED(nErrCode)
    m_ui.title->SetRefreshBtnEnable(true);
    QTimer::singleShot(kRebuildDelayMs, this, &CUIMemberInfo::AfterOffersAnswer);
}

void CUIMemberInfo::AfterOffersAnswer()
{
    ShowMessageWidget(QString());
    UpdateData();
    // Coupons belong to an account, so a guest window does not ask for them.
    if (Handler()->IsTokenExist())
        Handler()->GetCouponCount(1);
    QTimer::singleShot(kOverlayOffDelayMs, this, [this] { ShowLoadingWidget(false); });
}

// A failed request or a count of 0 leaves the title's coupon text untouched.
void CUIMemberInfo::slotCouponCountResult(int nErrCode, int nCount)
{
    if (nErrCode != 200)
        return;
    QTimer::singleShot(kCouponDelayMs, this, [this, nCount] {
        if (nCount == 0)
            return;
        // The key has no placeholder: only a table row that carries "%1" shows the count.
        QString text = Tr("You have received N coupon(s).");
        // Qt logs a warning when arg() finds no placeholder, so it is called only where there is
        // one.
        if (text.contains("%1"))
            text = text.arg(nCount);
        m_ui.title->SetCouponText(text);
    });
}

void CUIMemberInfo::slotLoginResult(int nErrCode, QString strToken, bool bSilence)
{
    Q_UNUSED(strToken)
    Q_UNUSED(bSilence)
    ShowLoadingWidget(false);
    // A failed sign-in only removes the overlay. After a success it goes up again and stays until
    // a later answer takes it down, while the title already shows the account.
    if (nErrCode != 200)
        return;
    ShowLoadingWidget(true);
    m_ui.title->SetMemberInfo(*Handler()->GetMemberInfo());
}

// Serves both the title's button and the permission signal of the hub. The button is disabled
// until the answer, which keeps a second request from being started with it.
void CUIMemberInfo::slotRefreshMemberInfo()
{
    KXLOG("RefreshBtn Refresh MemberInfo");
    Handler()->RefreshMemberInfo();
    m_ui.title->SetRefreshBtnEnable(false);
    ShowLoadingWidget(true);
}

void CUIMemberInfo::slotClickCoupon()
{
    OpenPage(PageCoupons);
}

// The link text "login" asks for the sign-in page, and any other text for the sign-up page.
void CUIMemberInfo::slotLoginLabelClicked(QString strText)
{
    qCDebug(kxmember) << "member window link" << strText;
    CBaseLoginAndReg *dialog = CreateLoginAndReg(QString(), this, strText == "login");
    dialog->open();
}

// Reacts only while the member state is 0, and not while a quick sign-in dialog is already held,
// so repeated clicks do not stack dialogs.
void CUIMemberInfo::slotLicenseItemBuyBtnClicked()
{
    if (CCacheMemberData::GetInstance()->m_nMemberState != 0 || m_pQuickLogin)
        return;
    m_pQuickLogin = new CQuickLoginDialog(this);
    connect(m_pQuickLogin, &CQuickLoginDialog::SignalLoginHereBtnClicked, this,
            [this] { slotLoginLabelClicked("login"); });
    m_pQuickLogin->open();
}

void CUIMemberInfo::slotShowLoginWindow(QString strEmail)
{
    CBaseLoginAndReg *dialog = CreateLoginAndReg(QString(), this, true);
    // Called before open(), so the account is in place when the dialog appears.
    dialog->UpdateUI(strEmail);
    dialog->open();
}

// Only is_unsubscribe equal to 1 leads to a cancellation inside the program. Otherwise a box
// without buttons names the store to go to: channel 19 gives the Apple text, channel 18 the Google
// Play text.
void CUIMemberInfo::slotCancelSubscription(CUIPermissionItem::STCancelSubscribeInfo cancelInfo)
{
    if (cancelInfo.is_unsubscribe == 1) {
        (new CCancelSubConfirm(cancelInfo, this))->open();
        return;
    }
    auto *box = new CUIMessageBox(PayChannelText(cancelInfo.pay_channel), this);
    box->SetBtnVisible(false, false);
    box->open();
}

void CUIMemberInfo::slotShowChangeEmailWindow(QString qStrCurrentEmail, QVariant struCancelInfo)
{
    (new CUIChangeEmail(qStrCurrentEmail, struCancelInfo, this))->open();
}

void CUIMemberInfo::slotShowCancelSubWindow(QString qStrEmail, QVariant struCancelInfo)
{
    // value() yields a default-constructed record if the variant holds another type, so senders
    // must wrap exactly this struct.
    const auto info = struCancelInfo.value<CUIPermissionItem::STCancelSubscribeInfo>();
    // An empty address stands for the signed-in member's own.
    const QString email = qStrEmail.isEmpty() ? Handler()->GetMemberInfo()->email : qStrEmail;
    QDialog *dialog = nullptr;
    if (CCacheMemberData::s_isOverseas)
        dialog = new CUICancelSub(info, email, this);
    else
        dialog = new CInternalCancelSub(info, 3, this);
    dialog->open();
}

void CUIMemberInfo::slotShowCancelSubReasonWindow(QVariant struCancelInfo)
{
    const auto info = struCancelInfo.value<CUIPermissionItem::STCancelSubscribeInfo>();
    (new CCancelSubQuestion(info, this))->open();
}
