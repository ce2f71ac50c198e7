#include "CSingleItem.h"

#include "CWidgetSupport.h"
#include "LanguageManager.h"
#include "MemberControlFactory.h"
#include "MemberText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

CSingleItem::CSingleItem(const ItemInfo &info, QWidget *parent)
    : QFrame(parent)
    , m_strTip(info.tip)
    , m_strInfo(info.info)
{
    // InitUI reads m_strTip and m_strInfo, so it must follow their initialisation.
    InitUI();
}

void CSingleItem::InitUI()
{
    setLayoutDirection(LanguageManager::GetInstance()->GetLayoutDirection());

    // The content is an address from the member record: never read as rich text.
    const Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QLabel *tipLabel
        = member_control::CreatePlainTextLabel(this, "label_single_item_tip", m_strTip, alignment);
    const QString content = GetContent();
    QLabel *infoLabel = member_control::CreatePlainTextLabel(
        this, "label_single_item_info", content.isEmpty() ? member_text::Tr("Not set") : content,
        alignment);
    infoLabel->setProperty("emptyInfo", content.isEmpty());

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(6);
    texts->addWidget(tipLabel);
    texts->addWidget(infoLabel);

    m_pButton = new QRadioButton(this);
    m_pButton->setObjectName("button_single_item_select");

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 15, 10);
    row->setSpacing(0);
    row->addLayout(texts);
    row->addStretch(1);
    row->addLayout(CWidgetSupport::CreateVCenterLayout(m_pButton));
}

// Passing false has no effect on the checked button of an exclusive group; select another row
// instead.
void CSingleItem::SetSelected(bool selected)
{
    m_pButton->setChecked(selected);
}

QString CSingleItem::GetContent() const
{
    return m_strInfo.trimmed();
}

QRadioButton *CSingleItem::GetButton() const
{
    return m_pButton;
}
