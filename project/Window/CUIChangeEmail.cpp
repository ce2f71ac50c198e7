/*
 * Lets the user pick one of the member's two addresses and passes it on, with the cancel data it
 * was given, through the widget hub's signal. The constructor builds the controls from the member
 * data, preselects an item and makes the connections, and showEvent then fits the dialog to its
 * content. SlotNext reads the choice back from the button group, so the items and the group have
 * to stay in step. The cancel data is carried from the constructor to that signal without being
 * looked at.
 */
#include "CUIChangeEmail.h"

#include "CMemberHandler.h"
#include "CSingleItem.h"
#include "CUrlOpener.h"
#include "CWidgetSupport.h"
#include "CancelSubControls.h"
#include "LanguageManager.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

using cancel_sub::Tr;

namespace {

constexpr int kTipWidth = 366;

QLabel *MakeTip(QWidget *parent, const char *name, const QString &text = QString())
{
    QLabel *tip = cancel_sub::MakeLabel(parent, name, text);
    tip->setFixedWidth(kTipWidth);
    tip->setWordWrap(true);
    return tip;
}

} // namespace

CUIChangeEmail::CUIChangeEmail(const QString &currentEmail, const QVariant &cancelInfo,
                               QWidget *parent)
    : CInnerDialogBase(parent)
    , m_strCurrentEmail(currentEmail)
    , m_cancelInfo(cancelInfo)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(LanguageManager::GetInstance()->GetLayoutDirection());
    QVBoxLayout *layout = cancel_sub::AttachFrame(this, &m_pTitle);

    const STMemberInfo &member = *CMemberHandler::GetInstance()->GetMemberInfo();
    QLabel *headTip = MakeTip(this, "label_change_email_head_tip",
                              Tr("Please select the email address to receive the verification "
                                 "code:"));
    m_pAccountItem = new CSingleItem({Tr("Account Email"), member.email}, this);
    m_pNotifyItem = new CSingleItem({Tr("Notification Email"), member.notify_email}, this);
    m_pTailTipLabel = MakeTip(this, "label_change_email_tail_tip");
    m_pNextButton = cancel_sub::MakeFixedButton(this, "button_change_email_next", Tr("Next"));

    auto *column = new QVBoxLayout;
    column->setContentsMargins(30, 0, 30, 30);
    column->setSpacing(0);
    column->addWidget(headTip);
    column->addSpacing(24);
    column->addWidget(m_pAccountItem);
    column->addSpacing(12);
    column->addWidget(m_pNotifyItem);
    column->addSpacing(24);
    column->addWidget(m_pTailTipLabel);
    column->addSpacing(12);
    column->addWidget(m_pNextButton);
    layout->addLayout(column);
    // Without a size constraint from the layout, nothing fits the dialog to its content by itself;
    // adjustSize() in showEvent does that.
    layout->setSizeConstraint(QLayout::SetNoConstraint);

    m_pButtonGroup = new QButtonGroup(this);
    m_pButtonGroup->setExclusive(true);
    if (!m_pAccountItem->GetContent().isEmpty())
        m_pButtonGroup->addButton(m_pAccountItem->GetButton(), 1);
    // An item joins the exclusive group only when it has an address. With no notification address
    // its radio button is hidden as well, which leaves the account address as the choice.
    if (!m_pNotifyItem->GetContent().isEmpty())
        m_pButtonGroup->addButton(m_pNotifyItem->GetButton(), 2);
    else
        m_pNotifyItem->GetButton()->hide();
    (member.email == m_strCurrentEmail ? m_pAccountItem : m_pNotifyItem)->SetSelected(true);

    connectSignalAndSlot();
}

CUIChangeEmail::~CUIChangeEmail()
{
    cancel_sub::Detach(this, m_pTitle);
}

void CUIChangeEmail::connectSignalAndSlot()
{
    // Qt can recognise a repeated connection here because the slots are member functions; with a
    // lambda Qt::UniqueConnection would not work.
    connect(m_pNextButton, &QPushButton::clicked, this, &CUIChangeEmail::SlotNext,
            Qt::UniqueConnection);
    connect(m_pTailTipLabel, &QLabel::linkActivated, this, &CUIChangeEmail::SlotAccountInformation,
            Qt::UniqueConnection);
}

void CUIChangeEmail::showEvent(QShowEvent *event)
{
    CInnerDialogBase::showEvent(event);
    adjustSize();
}

void CUIChangeEmail::UpdateText()
{
    // The constructor leaves this label empty, so its text and link come from this method alone.
    m_pTailTipLabel->setText(cancel_sub::LinkText(
        this,
        KX_TR_NOOP("You can change your notification email address under Account Information.")));
}

void CUIChangeEmail::SlotNext()
{
    // With no button checked the group returns null, which does not equal the notification button,
    // so the account item's address is taken.
    const bool notify = m_pButtonGroup->checkedButton() == m_pNotifyItem->GetButton();
    const QString address = (notify ? m_pNotifyItem : m_pAccountItem)->GetContent();
    // The signal goes out before close(), because closing also schedules the deletion of this
    // dialog and its members.
    emit CWidgetSupport::Instance()->signalShowCancelSubWindow(address, m_cancelInfo);
    close();
}

void CUIChangeEmail::SlotAccountInformation()
{
    CUrlOpener::Open(QUrl(CMemberHandler::GetInstance()->GetUrl(PageAccountInformation)));
}
