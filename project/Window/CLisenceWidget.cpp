/*
 * Builds a horizontal strip of fixed-size offer cards inside a scroll area, centred in the page.
 * Refilling takes two steps: ClearLicenseFrame empties the strip, then UpdateData appends a card
 * per offer, so leaving out the first keeps the old cards beside the new. Both work on one list of
 * cards, whose size also sets the strip's width.
 */
#include "CLisenceWidget.h"

#include "CUILicenseItemV2.h"

#include <QBoxLayout>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace {

const QSize kCardSize(245, 440);
const int kVisibleCards = 4;

} // namespace

CLisenceWidget::CLisenceWidget(QWidget *parent)
    : CLisenceWidgetBase(parent)
{
    CreateLicenseLayout(this);
}

void CLisenceWidget::CreateLicenseLayout(QWidget *parent)
{
    auto *pageLayout = new QVBoxLayout(parent);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    pageLayout->addLayout(row);

    m_pScrollArea = new QScrollArea(parent);
    m_pScrollArea->setObjectName("ScrollArea");
    m_pScrollArea->setWidgetResizable(true);
    m_pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollArea->setFrameShape(QFrame::NoFrame);
    m_pScrollArea->viewport()->installEventFilter(this);

    auto *contents = new QWidget;
    contents->setObjectName("scrollAreaWidgetContents");
    auto *contentsLayout = new QHBoxLayout(contents);
    contentsLayout->setContentsMargins(0, 0, 0, 0);
    contentsLayout->setSpacing(0);
    // The layout has to be on the contents before this call, or cards added later would not show;
    // the scroll area takes ownership here.
    m_pScrollArea->setWidget(contents);

    row->addStretch();
    row->addWidget(m_pScrollArea);
    row->addStretch();
}

void CLisenceWidget::UpdateData(const STMemberInfo &info)
{
    QLayout *contentsLayout = m_pScrollArea->widget()->layout();
    for (const STLicenseInfo &offer : info.license) {
        // The card has no parent until addWidget below gives it the contents widget.
        auto *card = new CUILicenseItemV2(offer, nullptr);
        connect(card, &CUILicenseItemV2::SignalBuyBtnClicked, this,
                &CLisenceWidgetBase::SignalQuickLogin);
        card->setFixedSize(kCardSize);
        m_vecLicenseItems.append(card);
        contentsLayout->addWidget(card);
    }
    const int shown = qMin(m_vecLicenseItems.size(), kVisibleCards);
    // Counts earlier cards too: two cards give 490 pixels, six give 4 * 245 = 980 with the rest
    // out of view, none gives zero width.
    m_pScrollArea->setFixedWidth(kCardSize.width() * shown);
    GetScrollBar()->setValue(0);
}

QScrollBar *CLisenceWidget::GetScrollBar()
{
    // The hidden bar still keeps its range and value, so it can drive paging.
    return m_pScrollArea->horizontalScrollBar();
}

// A card may be the sender of the signal whose handling rebuilds the window: released later,
// hidden at once so the strip is empty now.
void CLisenceWidget::ClearLicenseFrame()
{
    for (CUILicenseItemV2 *card : qAsConst(m_vecLicenseItems)) {
        card->hide();
        card->deleteLater();
    }
    m_vecLicenseItems.clear();
}

int CLisenceWidget::GetLicenseCount() const
{
    return m_vecLicenseItems.size();
}

// The strip moves only through the window's arrows.
bool CLisenceWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Swallowed here, before the scroll area would turn the wheel into a scroll.
    if (event->type() == QEvent::Wheel && watched == m_pScrollArea->viewport())
        return true;
    return CLisenceWidgetBase::eventFilter(watched, event);
}
