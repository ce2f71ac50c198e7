/*
 * Builds the widget tree of the member window once, in one setupUi call, and keeps pointers to the
 * parts that the window later fills, shows or hides. setupUi creates the title, the message line
 * and a content area whose stack holds the benefits page first and the offers page second, then
 * arranges them with LayOut. The order counts: the helpers use members made by earlier steps as
 * parents. An offers page of the host must be in licensePage before the call. Nothing is connected
 * here; the only link back to the window is the event filter it gets on some widgets.
 */
#include "CUIMemberInfoUI.h"

#include "CLisenceWidget.h"
#include "CMemberTitle.h"
#include "CSelectButton.h"
#include "CWindowSizeManager.h"
#include "LanguageManager.h"
#include "MemberText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Pixel heights: the title and the tabs are fixed at theirs, while the page height is only a
// minimum for the scroll area, which can grow with the window.
constexpr int kTitleHeight = 136;
constexpr int kTabHeight = 35;
constexpr int kPageHeight = 440;
constexpr int kVipBgSide = 258;

// Horizontal measures come from the size manager at the time of the call, so a layout keeps the
// value it was built with.
int TableWidth(UIDisplayControl control)
{
    return CWindowSizeManager::GetInstance()->GetControlWidth(control, TABLE_MODE_ALL);
}

// Box layouts keep their left and right margins in a right-to-left layout: the leading side is
// picked here.
void SetSideMargins(QLayout *layout, int leading, int top, int trailing, int bottom)
{
    // With a trailing margin of 4 and the rest 0, the 4 goes to the right in a left-to-right
    // language and to the left in a right-to-left one. The direction is read once, while the form
    // is built.
    if (LanguageManager::GetInstance()->IsRTL())
        layout->setContentsMargins(trailing, top, leading, bottom);
    else
        layout->setContentsMargins(leading, top, trailing, bottom);
}

} // namespace

void CUIMemberInfoUI::setupUi(QWidget *window)
{
    // btn_licenses_left and btn_licenses_right are still null when setupUi returns, so code that
    // uses the arrows has to create them first.
    title = new CMemberTitle(window);
    title->setFixedHeight(kTitleHeight);

    label_message = new QLabel(window);
    label_message->setObjectName("label_message");
    label_message->setAlignment(Qt::AlignCenter);
    label_message->setWordWrap(true);
    // A hidden widget takes no room in its layout, so the content sits directly under the title
    // until a message is shown.
    label_message->hide();

    contentWidget = new QWidget(window);
    BuildTabRow(contentWidget);

    label_license_title = new QLabel(contentWidget);
    label_license_title->setObjectName("label_license_title");
    label_license_title->setAlignment(Qt::AlignCenter);
    label_license_title->setText(member_text::Tr("Purchase and unlock all features"));

    stackedWidget = new QStackedWidget(contentWidget);
    stackedWidget->setContentsMargins(0, 0, 0, 0);
    // The benefits page gets index 0 and the offers page index 1; code that switches pages by
    // number depends on this order.
    stackedWidget->addWidget(BuildBenefitsPage(window));
    // Only the window's own strip gets the object name and the event filter here; a page supplied
    // by the host is used as it came.
    if (!licensePage) {
        auto *own = new CLisenceWidget(stackedWidget);
        own->setObjectName("widget_license_page");
        own->installEventFilter(window);
        licensePage = own;
    }
    // Adding the page makes the stack its parent, so a host page is from here on deleted with the
    // window.
    stackedWidget->addWidget(licensePage);

    LayOut(window);
}

void CUIMemberInfoUI::BuildTabRow(QWidget *parent)
{
    tabRow = new QWidget(parent);
    btn_permissions = new CSelectButton(tabRow);
    btn_permissions->setObjectName("btn_permissions");
    btn_permissions->setText(member_text::Tr("Rights and Interests"));
    btn_licenses = new CSelectButton(tabRow);
    btn_licenses->setObjectName("btn_licenses");
    btn_licenses->setText(member_text::Tr("Get Benefits"));
    tabGroup = new QButtonGroup(tabRow);
    tabGroup->setExclusive(true);
    chk_more = new QCheckBox(tabRow);
    chk_more->setObjectName("chk_more");
    label_line = new QLabel(tabRow);
    label_line->setObjectName("label_line");
    label_line->setFixedHeight(1);
    // The layout then measures the plain widget rectangles, not the style's own layout rectangles,
    // which on some platforms differ and would shift the tabs against the line.
    for (QWidget *widget :
         std::initializer_list<QWidget *> {btn_permissions, btn_licenses, chk_more, label_line})
        widget->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    for (CSelectButton *tab : {btn_permissions, btn_licenses}) {
        tab->setFixedHeight(kTabHeight);
        // Without an explicit id the group hands out negative ids, so the tabs are better told
        // apart by pointer than by number. No tab is checked here.
        tabGroup->addButton(tab);
    }

    auto *tabs = new QHBoxLayout;
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setSpacing(40);
    tabs->addWidget(btn_permissions);
    tabs->addWidget(btn_licenses);
    tabs->addStretch();
    tabs->addWidget(chk_more);
    auto *column = new QVBoxLayout(tabRow);
    column->setSpacing(0);
    SetSideMargins(column, 0, 0, TableWidth(UI_CONTENT_LEADING_MARGIN), 0);
    column->addLayout(tabs);
    column->addWidget(label_line);
}

// Needs stackedWidget as the parent of the page and returns the page without adding it to the
// stack; setupUi does that.
QWidget *CUIMemberInfoUI::BuildBenefitsPage(QWidget *window)
{
    auto *page = new QWidget(stackedWidget);
    scrollArea = new QScrollArea(page);
    scrollArea->setObjectName("ScrollArea");
    scrollArea->setWidgetResizable(true);
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setMinimumHeight(kPageHeight);
    scrollAreaWidgetContents = new QWidget(scrollArea);
    scrollAreaWidgetContents->setObjectName("scrollAreaWidgetContents");
    scrollArea->setWidget(scrollAreaWidgetContents);
    scrollAreaWidgetContents->installEventFilter(window);

    // The picture label is in no layout, so its position has to be set by hand. Being created
    // before the other children of the contents, it lies beneath them.
    label_vipBg = new QLabel(scrollAreaWidgetContents);
    label_vipBg->setObjectName("label_vipBg");
    label_vipBg->setFixedSize(kVipBgSide, kVipBgSide);
    label_vipBg->hide();

    benefitsLayout = new QVBoxLayout(scrollAreaWidgetContents);
    SetSideMargins(benefitsLayout, 0, 0, TableWidth(UI_LIST_TRAILING_MARGIN), 0);
    benefitsLayout->setSpacing(20);
    // The layout starts with a fixed gap at index 0 and a stretch at index 1. Widgets have to go
    // in before the stretch, which then keeps them packed at the top.
    benefitsLayout->addSpacing(20);
    benefitsLayout->addStretch();
    BuildExpiredList();

    auto *pageLayout = new QHBoxLayout(page);
    SetSideMargins(pageLayout, 0, 0, 4, 0);
    pageLayout->addWidget(scrollArea);
    return page;
}

// The heading and the container are children of the scrolled contents but are not put in
// benefitsLayout here; both stay hidden until they are placed and shown.
void CUIMemberInfoUI::BuildExpiredList()
{
    expiredHeader = new QWidget(scrollAreaWidgetContents);
    label_title_ex = new QLabel(expiredHeader);
    label_title_ex->setObjectName("label_title_ex");
    label_title_ex->setAlignment(LanguageManager::GetInstance()->GetLabelAlignment()
                                 | Qt::AlignVCenter);
    chk_hide = new QCheckBox(expiredHeader);
    chk_hide->setObjectName("chk_hide");
    // Reversing the direction of the check box alone puts its indicator to the right of its text.
    chk_hide->setLayoutDirection(Qt::RightToLeft);
    expiredHeaderLayout = new QHBoxLayout(expiredHeader);
    expiredHeaderLayout->setContentsMargins(0, 0, 0, 0);
    expiredHeaderLayout->addWidget(label_title_ex);
    expiredHeaderLayout->addStretch();
    expiredHeaderLayout->addWidget(chk_hide);
    // A spacing item, unlike a margin, changes sides with the row in a right-to-left layout, so
    // the gap stays behind the check box.
    expiredHeaderLayout->addSpacing(10);
    expiredHeader->hide();

    expiredContainer = new QWidget(scrollAreaWidgetContents);
    expiredLayout = new QVBoxLayout(expiredContainer);
    expiredLayout->setContentsMargins(0, 0, 0, 0);
    expiredLayout->setSpacing(20);
    expiredContainer->hide();
}

void CUIMemberInfoUI::LayOut(QWidget *window)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The tabs and the plain heading share one row, so the window can switch between them by
    // hiding one.
    row->addWidget(tabRow);
    row->addWidget(label_license_title);

    auto *content = new QVBoxLayout(contentWidget);
    content->setSpacing(0);
    SetSideMargins(content, TableWidth(UI_CONTENT_LEADING_MARGIN), 20, 0, 0);
    content->addLayout(row, 0);
    // The row has stretch 0 and the stack 2, so spare height goes to the pages.
    content->addWidget(stackedWidget, 2);

    auto *main = new QVBoxLayout(window);
    main->setSpacing(0);
    main->setContentsMargins(0, 0, 0, 10);
    main->addWidget(title);
    main->addWidget(label_message);
    main->addWidget(contentWidget);
}
