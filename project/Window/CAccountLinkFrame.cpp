/*
 * Lays out two empty link labels at opposite ends of one row and leaves their texts to the owner.
 * Only the right label's linkActivated is connected here, so a click on the left one has no effect
 * until the owner connects it.
 */
#include "CAccountLinkFrame.h"

#include "CMemberHandler.h"
#include "CUrlOpener.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const int kLinkSpacing = 12;

QLabel *CreateLink()
{
    auto *label = new QLabel;
    label->setObjectName("lumo_login_link");
    label->setContextMenuPolicy(Qt::NoContextMenu);
    return label;
}

} // namespace

CAccountLinkFrame::CAccountLinkFrame(QWidget *parent)
    : QFrame(parent)
{
    m_pLeftLinkLabel = CreateLink();
    m_pRightLinkLabel = CreateLink();
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kLinkSpacing);
    row->addWidget(m_pLeftLinkLabel);
    row->addStretch();
    row->addWidget(m_pRightLinkLabel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(row);
    layout->addSpacing(20);

    connect(m_pRightLinkLabel, &QLabel::linkActivated, this,
            &CAccountLinkFrame::SlotOpenPasswordReset);
}

int CAccountLinkFrame::WidthOfLinks() const
{
    // Starts from the gap between the labels: links of 90 and 110 px give 12 + 90 + 110 = 212.
    int width = kLinkSpacing;
    for (QLabel *link : {m_pLeftLinkLabel, m_pRightLinkLabel}) {
        // Style sheet fonts apply on polishing, which normally waits for the first show; a hidden
        // row would otherwise be measured in the wrong font.
        link->ensurePolished();
        width += link->sizeHint().width();
    }
    return width;
}

void CAccountLinkFrame::SlotOpenPasswordReset()
{
    const QString page = CMemberHandler::GetInstance()->GetUrl(PagePasswordReset, QString());
    CUrlOpener::Open(QUrl(page, QUrl::TolerantMode));
}
