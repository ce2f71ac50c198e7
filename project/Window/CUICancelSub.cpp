/*
 * Fills the shared cancellation dialog for the e-mail route: Send requests a code for the
 * receiver's e-mail, and the link hands over to the window for changing the address.
 */
#include "CUICancelSub.h"

#include "CGifButton.h"
#include "CMemberHandler.h"
#include "CWidgetSupport.h"
#include "LanguageManager.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>

CUICancelSub::CUICancelSub(const CUIPermissionItem::STCancelSubscribeInfo &info,
                           const QString &email, QWidget *parent)
    : CBaseCancelSub(info, true, parent)
{
    initUI();
    const CMemberHandler *handler = CMemberHandler::GetInstance();
    m_pTitleLabel->setText(handler->GetBrandName() + " " + handler->GetProName() + "-"
                           + m_stCancelInfo.name);
    m_pReceiverEdit->setText(email);
    setLayoutDirection(LanguageManager::GetInstance()->GetLayoutDirection());
    resize(406, 260);
    // The layout now holds the dialog at its size hint, so the size above is not binding.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    ConnectSignalAndSlot();
    connect(m_pLinkLabel, &QLabel::linkActivated, this, &CUICancelSub::SlotChange);
    connect(m_pSendButton, &CGifButton::clicked, this, [this] { SendCode(ReceiverEmail); });
}

void CUICancelSub::SlotChange()
{
    // The address and the subscription info are passed on before close(), while the dialog still
    // holds them.
    emit CWidgetSupport::Instance()->signalShowChangeEmailWindow(
        m_pReceiverEdit->text(), QVariant::fromValue(m_stCancelInfo));
    close();
}
