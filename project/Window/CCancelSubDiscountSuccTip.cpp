#include "CCancelSubDiscountSuccTip.h"

#include "CMemberHandler.h"
#include "CUrlOpener.h"
#include "CancelSubControls.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

using cancel_sub::Tr;

namespace {

const char *const kCouponFrameName = "frame_cancel_sub_coupon";

// A row without margins or spacing that centres the widget between two stretches. A widget with
// a stretch of its own takes the row's room up to its maximum width, as a wrapped or elided text
// needs.
QHBoxLayout *CentredRow(QWidget *widget, const QMargins &margins = QMargins(), int stretch = 0)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(margins);
    row->setSpacing(0);
    row->addStretch();
    row->addWidget(widget, stretch);
    row->addStretch();
    return row;
}

QLabel *MakeGift(QWidget *card, const char *name, const QPoint &position, int side)
{
    QLabel *gift = cancel_sub::MakeLabel(card, name);
    gift->setFixedSize(side, side);
    gift->move(position);
    gift->show();
    return gift;
}

} // namespace

CCancelSubDiscountSuccTip::CCancelSubDiscountSuccTip(const QString &couponName,
                                                     const QString &couponText,
                                                     const QString &unsubInfo, QWidget *parent)
    : CUICancelSubTip(parent)
    , m_strCouponName(couponName)
    , m_strCouponText(couponText)
    , m_strUnsubInfo(unsubInfo)
{
    m_pContentLayout->setSpacing(0);
    m_pIconLabel->hide();

    QLabel *head = cancel_sub::MakeLabel(this, "cancel_label_tip",
                                         Tr("You have successfully unsubscribed."));
    QLabel *description = cancel_sub::MakeLabel(
        this, "cancel_label_desc", Tr("Before you leave, you may consider the following offers:"));
    for (QLabel *label : {head, description}) {
        label->setMinimumWidth(420);
        label->setWordWrap(true);
    }
    m_pClaimButton = cancel_sub::MakeButton(this, "button_get", Tr("Claim"), 128);

    m_pContentLayout->addWidget(head);
    m_pContentLayout->addSpacing(10);
    m_pContentLayout->addWidget(description);
    m_pContentLayout->addSpacing(14);
    m_pContentLayout->addLayout(CentredRow(createCouponFrame()));
    m_pContentLayout->addSpacing(30);
    m_pContentLayout->addLayout(CentredRow(m_pClaimButton));

    setMinimumSize(480, 315);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(m_pClaimButton, &QPushButton::clicked, this, &CCancelSubDiscountSuccTip::SlotClaim);
}

QFrame *CCancelSubDiscountSuccTip::createCouponFrame()
{
    auto *card = new QFrame(this);
    card->setObjectName(kCouponFrameName);
    card->setFixedSize(300, 110);
    card->installEventFilter(this);

    // Service texts: shown as they are, never read as markup. The whole name sizes its label
    // until UpdateText elides it to the width the card leaves.
    m_pCouponNameLabel
        = cancel_sub::MakeLabel(card, "label_cancel_sub_coupon_name", m_strCouponName);
    m_pCouponNameLabel->setTextFormat(Qt::PlainText);
    m_pCouponNameLabel->setMaximumWidth(220);
    m_pCouponNameLabel->setAlignment(Qt::AlignCenter);
    m_pCouponTextLabel
        = cancel_sub::MakeLabel(card, "label_cancel_sub_coupon_text", m_strCouponText);
    m_pCouponTextLabel->setTextFormat(Qt::PlainText);
    m_pCouponTextLabel->setMinimumWidth(100);
    m_pCouponTextLabel->setMaximumWidth(170);
    m_pCouponTextLabel->setWordWrap(true);
    m_pCouponTextLabel->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();
    layout->addLayout(CentredRow(m_pCouponNameLabel, QMargins(43, 0, 43, 0), 1));
    layout->addSpacing(4);
    layout->addLayout(CentredRow(m_pCouponTextLabel, QMargins(60, 0, 60, 0), 1));
    layout->addStretch();
    return card;
}

void CCancelSubDiscountSuccTip::UpdateText()
{
    // The card lays out its labels only later, by itself; the name needs its width now.
    m_pCouponNameLabel->parentWidget()->layout()->activate();
    m_pCouponNameLabel->setText(m_pCouponNameLabel->fontMetrics().elidedText(
        m_strCouponName, Qt::ElideRight, m_pCouponNameLabel->width()));
}

bool CCancelSubDiscountSuccTip::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched->objectName() == kCouponFrameName) {
        watched->removeEventFilter(this);
        auto *card = static_cast<QWidget *>(watched);
        if (!m_pLeftGiftLabel)
            m_pLeftGiftLabel
                = MakeGift(card, "label_cancel_sub_coupon_left_gift", QPoint(3, 56), 54);
        if (!m_pRightGiftLabel)
            m_pRightGiftLabel
                = MakeGift(card, "label_cancel_sub_coupon_right_gift", QPoint(253, 14), 42);
    }
    return CUICancelSubTip::eventFilter(watched, event);
}

void CCancelSubDiscountSuccTip::SlotClaim()
{
    // The handler made the offer's parameters a query of their own: passed on unchanged.
    CUrlOpener::Open(
        QUrl(CMemberHandler::GetInstance()->GetUrl(PageAccountCenter, m_strUnsubInfo)));
    close();
}
