/*
 * Fills the inherited tip layout with the icon in its failed look, a message and two buttons.
 * Cancel rejects the tip; "Operate again" closes it and opens a new code dialog under the same
 * parent, built from the details and receiver type stored at construction.
 */
#include "CCancelSubFailedTip.h"

#include "CCacheMemberData.h"
#include "CInternalCancelSub.h"
#include "CMemberHandler.h"
#include "CUICancelSub.h"
#include "CWidgetSupport.h"
#include "CancelSubControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using cancel_sub::Tr;

CCancelSubFailedTip::CCancelSubFailedTip(const CUIPermissionItem::STCancelSubscribeInfo &info,
                                         int nReceiverType, QWidget *parent)
    : CUICancelSubTip(parent)
    , m_stCancelInfo(info)
    , m_nReceiverType(nReceiverType)
{
    m_pContentLayout->setSpacing(20);
    // Set before the tip is first shown, when style sheet rules that select on a property are
    // evaluated.
    m_pIconLabel->setProperty("failed", true);

    m_pFailedLabel = cancel_sub::MakeLabel(this, "label_failed", Tr("Failed to unsubscribe"));
    m_pFailedLabel->setAlignment(Qt::AlignCenter);
    m_pCancelButton = cancel_sub::MakeButton(this, "button_cancel", Tr("Cancel"), 128);
    m_pAgainButton = cancel_sub::MakeButton(this, "button_again", Tr("Operate again"), 128);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(20);
    buttons->addStretch();
    buttons->addWidget(m_pCancelButton);
    buttons->addWidget(m_pAgainButton);
    buttons->addStretch();

    m_pContentLayout->addStretch(1);
    m_pContentLayout->addLayout(CWidgetSupport::CreateHCenterLayout(m_pIconLabel));
    m_pContentLayout->addWidget(m_pFailedLabel);
    m_pContentLayout->addLayout(buttons);
    m_pContentLayout->addStretch(1);
    m_pContentLayout->addSpacing(10);

    setFixedWidth(430);
    // The layout then does not dictate the dialog's size, and the fixed width of 430 stands.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    connect(m_pCancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pAgainButton, &QPushButton::clicked, this, &CCancelSubFailedTip::SlotOperateAgain);
}

void CCancelSubFailedTip::SlotOperateAgain()
{
    // Read before closing, since the new dialog must belong to the tip's parent and not to the
    // tip. The members stay readable after close() because Qt's delete-on-close is deferred to the
    // event loop.
    QWidget *parent = parentWidget();
    close();
    CBaseCancelSub *dialog = nullptr;
    // The overseas dialog takes the member's e-mail as it is at the click; the domestic one takes
    // the stored receiver type.
    if (CCacheMemberData::s_isOverseas)
        dialog = new CUICancelSub(m_stCancelInfo,
                                  CMemberHandler::GetInstance()->GetMemberInfo()->email, parent);
    else
        dialog = new CInternalCancelSub(m_stCancelInfo, m_nReceiverType, parent);
    dialog->open();
}
