#include "CUILicenseItemV2.h"

#include "CMemberManager.h"
#include "CTipBubble.h"
#include "CWidgetSupport.h"
#include "ElidedLabel.h"
#include "LanguageManager.h"
#include "MemberControlFactory.h"
#include "MemberPurchasePage.h"
#include "MemberText.h"

#include <QBoxLayout>
#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

const int kMarginTop = 20;
const int kMarginTrailing = 20;
const QSize kHotTipSize(56, 56);
// Both shifts are measured from the main frame's top left corner to that of the mark. Left to
// right the frame sits at (0, 20), so the mark lands at (179, 10); right to left the frame sits at
// (20, 20) and the mark at (10, 10).
const QPoint kHotTipShiftLtr(179, -10);
const QPoint kHotTipShiftRtl(-10, -10);
const QPoint kBubbleShift(-40, 15);
const int kBubbleMaxWidth = 184;

using member_control::CreatePlainTextLabel;
using member_text::Tr;

QWidget *MakeSection(QWidget *parent, const char *name, int height)
{
    auto *section = new QWidget(parent);
    section->setObjectName(name);
    section->setFixedHeight(height);
    return section;
}

QHBoxLayout *CentredRow(const QList<QWidget *> &widgets)
{
    // Equal stretches on both sides keep the widgets together in the middle, whatever width the
    // row gets.
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QWidget *widget : widgets)
        row->addWidget(widget);
    row->addStretch();
    return row;
}

} // namespace

CUILicenseItemV2::CUILicenseItemV2(const STLicenseInfo &info, QWidget *parent)
    : QFrame(parent)
    , m_stLicenseInfo(info)
{
    InitView();
}

void CUILicenseItemV2::InitView()
{
    const bool hot = m_stLicenseInfo.is_hot == 1;
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    // Qt mirrors the order of items in a layout but not its contents margins, so the free strip on
    // the trailing side is placed by hand: on the left for right to left, otherwise on the right.
    // The hot mark reaches into this strip and the one at the top.
    if (LanguageManager::GetInstance()->IsRTL())
        layout->setContentsMargins(kMarginTrailing, kMarginTop, 0, 0);
    else
        layout->setContentsMargins(0, kMarginTop, kMarginTrailing, 0);

    m_pMainFrame = new QFrame(this);
    m_pMainFrame->setObjectName("widget_license_main");
    m_pMainFrame->setFrameShape(QFrame::StyledPanel);
    SetWidgetHot(m_pMainFrame, hot);
    layout->addWidget(m_pMainFrame);

    auto *mainLayout = new QVBoxLayout(m_pMainFrame);
    mainLayout->setContentsMargins(5, 0, 5, 0);
    mainLayout->setSpacing(0);
    // The section heights are fixed at 65, 150 and 198; with the gap of 8 they take 421 pixels, so
    // cards in a strip line up whatever their texts are.
    mainLayout->addWidget(CreateTop(hot));
    mainLayout->addSpacing(8);
    mainLayout->addWidget(CreateMid(hot));
    mainLayout->addWidget(CreateBottom(hot));
}

QWidget *CUILicenseItemV2::CreateTop(bool hot)
{
    QWidget *top = MakeSection(m_pMainFrame, "widget_license_top", 65);
    auto *column = new QVBoxLayout(top);
    column->setContentsMargins(0, 23, 0, 0);

    auto *title = new ElidedLabel(m_stLicenseInfo.license_name, top);
    title->setObjectName("label_title");
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setAlignment(Qt::AlignCenter);
    SetWidgetHot(title, hot);

    m_pTipIcon = new QLabel(top);
    m_pTipIcon->setObjectName("label_tip_icon");
    m_pTipIcon->setFixedSize(12, 12);
    m_pTipIcon->setVisible(!m_stLicenseInfo.add_des.isEmpty());
    // A plain QLabel has no hover signal, so its Enter and Leave events are taken in eventFilter.
    m_pTipIcon->installEventFilter(this);
    SetWidgetHot(m_pTipIcon, hot);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(8);
    row->addStretch();
    row->addWidget(title, 1);
    row->addWidget(m_pTipIcon);
    row->addStretch();

    column->addStretch();
    column->addLayout(row);
    column->addStretch();
    return top;
}

// An offer without price options shows no prices and cannot be bought.
QWidget *CUILicenseItemV2::CreateMid(bool hot)
{
    const bool hasOption = !m_stLicenseInfo.item.isEmpty();
    const STLicenseItem option = hasOption ? m_stLicenseInfo.item.first() : STLicenseItem();

    QWidget *mid = MakeSection(m_pMainFrame, "widget_license_mid", 150);
    auto *column = new QVBoxLayout(mid);
    column->setContentsMargins(0, 0, 0, 18);

    m_pRealLabel = CreatePlainTextLabel(mid, "label_real", option.real_price, Qt::AlignCenter);
    m_pRealLabel->installEventFilter(this);
    m_pVirtualLabel = CreatePlainTextLabel(mid, "label_virtual", option.virtual_price,
                                           Qt::AlignHCenter | Qt::AlignBottom);
    m_pVirtualLabel->installEventFilter(this);
    m_pAverageLabel = CreatePlainTextLabel(
        mid, "label_average", AverageDayText(m_stLicenseInfo, option), Qt::AlignCenter);
    m_pAverageLabel->setVisible(m_stLicenseInfo.is_consumable == 0);
    for (QLabel *label : {m_pRealLabel, m_pVirtualLabel, m_pAverageLabel}) {
        SetWidgetHot(label, hot);
        if (!hasOption)
            label->hide();
    }

    auto *buy = new QPushButton(Tr("Buy Now"), mid);
    buy->setObjectName("btn_buy");
    buy->setFixedSize(168, 32);
    buy->setFocusPolicy(Qt::NoFocus);
    buy->setEnabled(hasOption);
    connect(buy, &QPushButton::clicked, this, &CUILicenseItemV2::SlotBuyClicked);

    QHBoxLayout *prices = CentredRow({m_pRealLabel, m_pVirtualLabel});
    prices->setSpacing(5);
    column->addLayout(prices);
    column->addSpacing(16);
    column->addWidget(m_pAverageLabel);
    column->addSpacing(30);
    column->addLayout(CentredRow({buy}));
    return mid;
}

QWidget *CUILicenseItemV2::CreateBottom(bool hot)
{
    QWidget *bottom = MakeSection(m_pMainFrame, "widget_license_bottom", 198);
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 18, 0, 0);

    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    // The line number is the grid row, so features keep the order of the list. The stretch added
    // under the grid pushes a short list to the top of the section.
    for (int line = 0; line < m_stLicenseInfo.license_features.size(); ++line)
        AddFeatures(grid, m_stLicenseInfo.license_features.at(line), line, hot);

    auto *column = new QVBoxLayout;
    column->addLayout(grid);
    column->addStretch();

    row->addSpacing(16);
    row->addLayout(column, 1);
    row->addStretch();
    row->addSpacing(10);
    return bottom;
}

void CUILicenseItemV2::AddFeatures(QGridLayout *grid, const QString &feature, int row,
                                   const bool &hot)
{
    QWidget *owner = grid->parentWidget();
    auto *yes = new QLabel(owner);
    yes->setObjectName("label_yes");
    yes->setFixedSize(12, 12);
    auto *text = CreatePlainTextLabel(owner, "label_feature", feature,
                                      LanguageManager::GetInstance()->GetLeadingAlignment()
                                          | Qt::AlignVCenter);
    text->setWordWrap(true);
    SetWidgetHot(yes, hot);
    SetWidgetHot(text, hot);
    grid->addWidget(yes, row, 0);
    grid->addWidget(text, row, 1);
}

void CUILicenseItemV2::SetWidgetHot(QWidget *widget, const bool &hot)
{
    CWidgetSupport::PolishStyle(widget, {{"isHot", hot}});
}

QString CUILicenseItemV2::AverageDayText(const STLicenseInfo &info, const STLicenseItem &option)
{
    // A text of "0.10" gives "0.10 /Day" with the untranslated template, and "< 0.10 /Day" when
    // license_day is -1.
    const QString perDay = Tr("%1 /Day").arg(option.average_day_price_text);
    return info.license_day == -1 ? QString("< %1").arg(perDay) : perDay;
}

void CUILicenseItemV2::ShowAddDes(bool show)
{
    if (show) {
        // The bubble is made on the first hover and then kept. Its text is set once, which is
        // enough because the card's copy of the offer does not change.
        if (!m_pTipBubble) {
            m_pTipBubble = new CTipBubble(this, "tipbubble_addDesTip");
            m_pTipBubble->setMaximumWidth(kBubbleMaxWidth);
            m_pTipBubble->SetWordWarp(true);
            // As a tool window the bubble can reach beyond the card although the card is its
            // parent. Qt hides a widget whose window flags change, so the flags are set before
            // show().
            m_pTipBubble->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
            m_pTipBubble->setAttribute(Qt::WA_TranslucentBackground);
            // The description comes from the service: never read as rich text.
            if (auto *text = m_pTipBubble->findChild<QLabel *>("label_text"))
                text->setTextFormat(Qt::PlainText);
            m_pTipBubble->SetText(m_stLicenseInfo.add_des);
        }
        // The place is worked out anew on each hover. A pointer at (500, 300) puts the bubble at
        // (460, 315), below the pointer, so opening it does not cover that spot.
        m_pTipBubble->move(QCursor::pos() + kBubbleShift);
        m_pTipBubble->show();
    } else if (m_pTipBubble && m_pTipBubble->isVisible()) {
        m_pTipBubble->hide();
    }
}

void CUILicenseItemV2::SlotBuyClicked()
{
    if (!m_stLicenseInfo.item.isEmpty())
        BuyOption(this, m_stLicenseInfo.item.first());
}

void CUILicenseItemV2::CreateHotTip()
{
    m_pHotLabel = new QLabel(this);
    m_pHotLabel->setObjectName("label_hot_tip");
    m_pHotLabel->setFixedSize(kHotTipSize);
    // The mark covers the trailing top corner, where the tip icon sits: the pointer goes through.
    m_pHotLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The frame's position is read here, so the layout must already have run; before that the mark
    // would be placed from a meaningless origin.
    const QPoint shift = layoutDirection() == Qt::LeftToRight ? kHotTipShiftLtr : kHotTipShiftRtl;
    m_pHotLabel->move(m_pMainFrame->pos() + shift);
    m_pHotLabel->show();
}

// The mark waits for the first paint, when the main frame has its place.
bool CUILicenseItemV2::event(QEvent *event)
{
    // The null test makes the mark a one-time creation, since paint events keep coming for the
    // life of the card.
    if (event->type() == QEvent::Paint && m_stLicenseInfo.is_hot != 0 && !m_pHotLabel)
        CreateHotTip();
    return QFrame::event(event);
}

bool CUILicenseItemV2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pTipIcon) {
        if (event->type() == QEvent::Enter)
            ShowAddDes(true);
        else if (event->type() == QEvent::Leave)
            ShowAddDes(false);
    } else if ((watched == m_pRealLabel || watched == m_pVirtualLabel)
               && event->type() == QEvent::FontChange) {
        // Both prices sit at the row's bottom: the list price, in a smaller font, is raised by
        // the difference of their descents onto the main price's baseline.
        const int raise
            = m_pRealLabel->fontMetrics().descent() - m_pVirtualLabel->fontMetrics().descent();
        m_pVirtualLabel->setContentsMargins(0, 0, 0, qMax(0, raise));
    } else if (watched == m_pRealLabel && event->type() == QEvent::Paint && !m_bPriceWidthChecked) {
        m_bPriceWidthChecked = true;
        if (m_pRealLabel->fontMetrics().horizontalAdvance(m_pRealLabel->text())
            > m_pRealLabel->width())
            m_pVirtualLabel->hide();
    }
    return QFrame::eventFilter(watched, event);
}

// No benefit data goes with an offer's purchase page; without the host's facade there is none.
bool CUILicenseItemV2::OpenPurchasePage(const QString &buyUrl)
{
    return CMemberManager::Existing() && member_purchase::OpenPage(buyUrl, QString());
}
