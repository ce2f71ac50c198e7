/*
 * Stacks a title, a tip, an account group, the Complete button and a link in the content layout
 * inherited from the base. Only the group's send-code button is connected here, and its click is
 * passed back to the group; the public pointers let the owning dialog attach the rest.
 * EnableWidget switches the group, the button and the link together.
 */
#include "CBindFrame.h"

#include "CAccountLoginFrame.h"
#include "CGifButton.h"
#include "MemberControlFactory.h"
#include "MemberText.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const int kTextWidth = 260;
const int kCodeLogin = 0;

using member_text::Tr;

} // namespace

CBindFrame::CBindFrame(QWidget *parent)
    : CLoginSubFrame(parent)
{
    QLabel *title = nullptr;
    member_control::CreateTitleLabel(title);
    title->setText(Tr("Bind mobile phone number/email address"));
    title->setFixedWidth(kTextWidth);
    QLabel *tip = nullptr;
    member_control::CreateTipLabel(tip);
    tip->setText(Tr("For the security of your account, please bind your mobile phone number "
                    "or email address"));
    tip->setFixedWidth(kTextWidth);
    // Created without a parent, like the other widgets here; adding it to the content layout gives
    // it one.
    m_pAccountFrame = new CAccountLoginFrame(nullptr);
    m_pAccountFrame->SetLoginType(kCodeLogin);
    m_pCompleteButton = new QPushButton(Tr("Complete"));
    m_pCompleteButton->setFixedHeight(36);
    member_control::CreateHyperLinkLabel(m_pLinkLabel);

    m_pContentLayout->setSpacing(4);
    m_pContentLayout->addWidget(title, 0, Qt::AlignHCenter);
    m_pContentLayout->addSpacing(6);
    m_pContentLayout->addWidget(tip, 0, Qt::AlignHCenter);
    m_pContentLayout->addSpacing(16);
    m_pContentLayout->addWidget(m_pAccountFrame);
    m_pContentLayout->addWidget(m_pCompleteButton);
    m_pContentLayout->addSpacing(20);
    m_pContentLayout->addWidget(m_pLinkLabel);

    connect(m_pAccountFrame->m_pSendCodeButton, &QPushButton::clicked, this,
            &CBindFrame::SlotClickSendCode);
}

void CBindFrame::EnableWidget(bool enable)
{
    m_pAccountFrame->EnableWidget(enable);
    m_pCompleteButton->setEnabled(enable);
    m_pLinkLabel->setEnabled(enable);
    // The link's text is set again with every switch because it depends on the enabled state. The
    // untranslated key is passed, not the result of Tr.
    SetLinkText(m_pLinkLabel, KX_TR_NOOP("Previous"), enable);
}

void CBindFrame::SlotClickSendCode()
{
    // Tips go first, so that one left from an earlier attempt is not shown beside the outcome of
    // this one.
    m_pAccountFrame->ClearLoginAllTips();
    m_pAccountFrame->ClickToSendVertificationCode();
}
