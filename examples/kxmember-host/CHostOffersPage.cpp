#include "CHostOffersPage.h"

#include "CMemberManager.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariant>

namespace {

// The host's own words: the library's language tables are not part of what a host links.
const QHash<QString, QString> kBuyTexts
    = {{"English", "Buy"}, {"Chinese", "购买"}, {"Arabic", "شراء"}};

} // namespace

CHostOffersPage::CHostOffersPage(const QString &language, QWidget *parent)
    : CLisenceWidgetBase(parent)
    , m_pScrollArea(new QScrollArea(this))
    , m_pRows(new QWidget(m_pScrollArea))
    , m_pRowsLayout(new QVBoxLayout(m_pRows))
    , m_strBuyText(kBuyTexts.value(language, kBuyTexts.value("English")))
{
    setObjectName("host_offers_page");
    setLayoutDirection(language == "Arabic" ? Qt::RightToLeft : Qt::LeftToRight);
    m_pScrollArea->setObjectName("host_offers_scroll");
    m_pScrollArea->setWidgetResizable(true);
    m_pScrollArea->setFrameShape(QFrame::NoFrame);
    m_pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pRows->setObjectName("host_offers_rows");
    m_pRowsLayout->setContentsMargins(24, 16, 24, 16);
    m_pRowsLayout->setSpacing(10);
    m_pRowsLayout->addStretch(1);
    m_pScrollArea->setWidget(m_pRows);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pScrollArea);
}

void CHostOffersPage::UpdateData(const STMemberInfo &info)
{
    // The layout hands over its item with the row; both are ours to delete.
    while (m_pRowsLayout->count() > 1) {
        QLayoutItem *item = m_pRowsLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    for (const STLicenseInfo &offer : info.license)
        m_pRowsLayout->insertWidget(m_pRowsLayout->count() - 1, CreateOfferRow(offer));
    m_pScrollArea->verticalScrollBar()->setValue(0);
}

QScrollBar *CHostOffersPage::GetScrollBar()
{
    return m_pScrollArea->verticalScrollBar();
}

QWidget *CHostOffersPage::CreateOfferRow(const STLicenseInfo &offer)
{
    auto *row = new QFrame(m_pRows);
    row->setObjectName("host_offer_row");
    row->setProperty("isHot", offer.is_hot == 1);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 10, 16, 10);
    auto *name = new QLabel(offer.license_name, row);
    name->setObjectName("host_offer_name");
    // Absolute: a relative alignment lets a name in Latin letters drift to the far side in Arabic.
    name->setAlignment((isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute
                       | Qt::AlignVCenter);
    layout->addWidget(name, 1);
    // An offer without price options has nothing to buy.
    if (offer.item.isEmpty())
        return row;
    const STLicenseItem &first = offer.item.first();
    auto *price = new QLabel(first.real_price, row);
    price->setObjectName("host_offer_price");
    layout->addWidget(price);
    auto *buy = new QPushButton(m_strBuyText, row);
    buy->setObjectName("host_offer_buy");
    buy->setFocusPolicy(Qt::NoFocus);
    const QString buyUrl = first.buy_url;
    connect(buy, &QPushButton::clicked, this, [this, buyUrl] { Buy(buyUrl); });
    layout->addWidget(buy);
    return row;
}

// The purchase page for everyone, as the window's own cards do; a visitor is then offered the
// quick sign-in, which finds the purchase by this computer's quick sign-in id.
void CHostOffersPage::Buy(const QString &strBuyUrl)
{
    CMemberManager *member = CMemberManager::GetInstance();
    member->OpenLicenseUrl(strBuyUrl, QString());
    if (member->GetMemberState() == 0)
        emit SignalQuickLogin();
}
