/*
 * Chooses whether the verification code goes to the member's mobile number or e-mail and keeps the
 * dialog's texts in step with that choice. The constructor picks the first receiver, while
 * UpdateText() and the link both go through switchReceiveType(), which stores the type and sets
 * the texts. The send button reads the stored type when it is clicked, so the last switch counts.
 */
#include "CInternalCancelSub.h"

#include "CGifButton.h"
#include "CMemberHandler.h"
#include "CancelSubControls.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>

namespace {

// What one receiver type shows, and the link to the other one.
struct STReceiverTexts
{
    const char *line;
    const char *link;
};

// The keys are only marked for translation here; the caller translates them.
STReceiverTexts ReceiverTexts(int nType)
{
    if (nType == 1)
        return {KX_TR_NOOP("A verification code will be sent to your mobile phone."),
                KX_TR_NOOP("Switch to mailbox")};
    return {KX_TR_NOOP("A verification code will be sent to your email address."),
            KX_TR_NOOP("Switch to mobile")};
}

} // namespace

CInternalCancelSub::CInternalCancelSub(const CUIPermissionItem::STCancelSubscribeInfo &info,
                                       int nReceiverMask, QWidget *parent)
    : CBaseCancelSub(info, false, parent)
{
    initUI();
    const STMemberInfo &member = *CMemberHandler::GetInstance()->GetMemberInfo();
    const int available = (member.mobile.isEmpty() ? 0 : ReceiverMobile)
        | (member.email.isEmpty() ? 0 : ReceiverEmail);
    // A member with both has 1 | 2 = 3 available; a mask of 2 leaves 2, so the e-mail is chosen.
    // If nothing is left, m_nReceiverType keeps the value it had.
    const int allowed = available & nReceiverMask;
    if (allowed & ReceiverMobile)
        m_nReceiverType = ReceiverMobile;
    else if (allowed & ReceiverEmail)
        m_nReceiverType = ReceiverEmail;
    m_pTitleLabel->setText(cancel_sub::Tr("You are canceling")
                           + CMemberHandler::GetInstance()->GetProName() + "-"
                           + m_stCancelInfo.name);
    // The dialog follows its layout's size hint, so it fits texts of different length after a
    // switch.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    ConnectSignalAndSlot();
    connect(m_pLinkLabel, &QLabel::linkActivated, this, &CInternalCancelSub::SlotSwitch);
    connect(m_pSendButton, &CGifButton::clicked, this, [this] {
        SendCode(m_nReceiverType == ReceiverMobile ? ReceiverMobile : ReceiverEmail);
    });
}

void CInternalCancelSub::switchReceiveType(int nType)
{
    if (nType != ReceiverMobile && nType != ReceiverEmail)
        return;
    m_nReceiverType = nType;
    const STMemberInfo &member = *CMemberHandler::GetInstance()->GetMemberInfo();
    const bool mobile = nType == ReceiverMobile;
    const STReceiverTexts texts = ReceiverTexts(nType);
    m_pCodeLabel->setText(cancel_sub::Tr(texts.line));
    m_pReceiverEdit->setText(mobile ? member.mobile : member.email);
    m_pLinkLabel->setText(cancel_sub::LinkText(this, texts.link));
    // The link is shown only if the member has the other receiver: without an e-mail, the mobile
    // form offers no switch.
    m_pLinkLabel->setVisible(!(mobile ? member.email : member.mobile).isEmpty());
}

void CInternalCancelSub::UpdateText()
{
    switchReceiveType(m_nReceiverType);
}

void CInternalCancelSub::SlotSwitch()
{
    switchReceiveType(m_nReceiverType == ReceiverMobile ? ReceiverEmail : ReceiverMobile);
}
