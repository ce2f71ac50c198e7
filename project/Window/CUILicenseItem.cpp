#include "CUILicenseItem.h"

#include "CUILicenseItemV2.h"
#include "CWidgetSupport.h"
#include "LanguageManager.h"
#include "MemberText.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

const int kCardWidth = 470;

using member_text::Tr;

QLabel *MakeLabel(QWidget *parent, const char *name, const QString &text, bool hot)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // The format is set before the text, so service text such as "<b>" shows as typed and is not
    // read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    CUILicenseItemV2::SetWidgetHot(label, hot);
    return label;
}

QPushButton *MakeButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

CUILicenseItem::CUILicenseItem(const STLicenseInfo &info, QWidget *parent)
    : QFrame(parent)
    , m_stLicenseInfo(info)
    , m_pOptionGroup(new QButtonGroup(this))
{
    setFixedWidth(kCardWidth);
    InitView();
}

void CUILicenseItem::InitView()
{
    // The value 1 alone turns on the hot style, while CreateHead shows the tip for any value but
    // 0. With is_hot at 2, for example, the tip shows and "isHot" stays false.
    const bool hot = m_stLicenseInfo.is_hot == 1;
    CUILicenseItemV2::SetWidgetHot(this, hot);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addLayout(CreateHead(hot));

    // The loop index becomes the button id, so ids run from 0 to size - 1 and match the positions
    // in the copied list. Reordering one without the other would buy the wrong option.
    for (int id = 0; id < m_stLicenseInfo.item.size(); ++id)
        layout->addWidget(CreateOptionRow(m_stLicenseInfo.item.at(id), id, hot));
    // An offer without options has no button 0, so nothing is checked, and the buy button below is
    // disabled for the same case.
    if (QAbstractButton *first = m_pOptionGroup->button(0))
        first->setChecked(true);

    layout->addWidget(CreateDescription());

    QPushButton *buy = MakeButton(this, "btn_buy", Tr("Buy Now"));
    buy->setFixedSize(168, 32);
    buy->setEnabled(!m_stLicenseInfo.item.isEmpty());
    connect(buy, &QPushButton::clicked, this, &CUILicenseItem::SlotBuyClicked);
    auto *buyRow = new QHBoxLayout;
    buyRow->addStretch();
    buyRow->addWidget(buy);
    layout->addLayout(buyRow);
}

// The hot tip shows for every offer not marked as plain, as on the strip's cards.
QLayout *CUILicenseItem::CreateHead(bool hot)
{
    QLabel *title = MakeLabel(this, "label_title", m_stLicenseInfo.license_name, hot);
    title->setWordWrap(true);
    title->setAlignment(LanguageManager::GetInstance()->GetLeadingAlignment() | Qt::AlignVCenter);
    QLabel *hotTip = MakeLabel(this, "label_hot_tip", Tr("Hot"), hot);
    hotTip->setAlignment(Qt::AlignCenter);
    hotTip->setVisible(m_stLicenseInfo.is_hot != 0);

    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(title, 1);
    head->addWidget(hotTip);
    return head;
}

QWidget *CUILicenseItem::CreateOptionRow(const STLicenseItem &option, int id, bool hot)
{
    auto *row = new QWidget(this);
    row->setObjectName("widget_license_option");
    auto *radio = new QRadioButton(row);
    radio->setObjectName("radio_option");
    // A button reads '&' as a shortcut mark; the service's name shows as it stands.
    radio->setText(QString(option.item_name).replace('&', "&&"));
    radio->setFocusPolicy(Qt::NoFocus);
    m_pOptionGroup->addButton(radio, id);

    QLabel *average = MakeLabel(row, "label_average",
                                CUILicenseItemV2::AverageDayText(m_stLicenseInfo, option), hot);
    average->setVisible(m_stLicenseInfo.is_consumable == 0);

    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(radio, 1);
    layout->addWidget(MakeLabel(row, "label_real", option.real_price, hot));
    layout->addWidget(MakeLabel(row, "label_virtual", option.virtual_price, hot));
    layout->addWidget(average);
    return row;
}

QWidget *CUILicenseItem::CreateDescription()
{
    auto *box = new QWidget(this);
    box->setObjectName("widget_license_des");
    box->setVisible(!m_stLicenseInfo.add_des.isEmpty());
    m_pFoldBtn = MakeButton(box, "btn_fold", QString());
    m_pFoldBtn->setFlat(true);
    connect(m_pFoldBtn, &QPushButton::clicked, this,
            [this] { SetDesFolded(m_pDesLabel->isVisibleTo(this)); });
    m_pDesLabel = MakeLabel(box, "label_des", m_stLicenseInfo.add_des, false);
    m_pDesLabel->setWordWrap(true);
    m_pDesLabel->setAlignment(LanguageManager::GetInstance()->GetLeadingAlignment() | Qt::AlignTop);

    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_pFoldBtn, 0, LanguageManager::GetInstance()->GetLeadingAlignment());
    layout->addWidget(m_pDesLabel);
    SetDesFolded(true);
    return box;
}

void CUILicenseItem::SetDesFolded(bool folded)
{
    m_pDesLabel->setVisible(!folded);
    m_pFoldBtn->setText(Tr(folded ? "Show details" : "Hide details"));
    // The property has to change along with the text, so that style rules that depend on "folded"
    // follow the state.
    CWidgetSupport::PolishStyle(m_pFoldBtn, {{"folded", folded}});
}

void CUILicenseItem::SlotBuyClicked()
{
    // checkedId() is -1 when nothing is checked; the range test below keeps that value from being
    // used as an index.
    const int id = m_pOptionGroup->checkedId();
    if (id >= 0 && id < m_stLicenseInfo.item.size())
        CUILicenseItemV2::BuyOption(this, m_stLicenseInfo.item.at(id));
}
