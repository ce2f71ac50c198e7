/*
 * Prepares a framed dialog with a title, an icon label and an empty content layout that is still
 * to be filled.
 */
#include "CUICancelSubTip.h"

#include "CancelSubControls.h"
#include "LanguageManager.h"

#include <QLabel>
#include <QVBoxLayout>

CUICancelSubTip::CUICancelSubTip(QWidget *parent)
    : CInnerDialogBase(parent)
{
    // Closing deletes the dialog, so create it with new and do not use the pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(LanguageManager::GetInstance()->GetLayoutDirection());
    QVBoxLayout *layout = cancel_sub::AttachFrame(this, &m_pTitle);
    m_pContentLayout = new QVBoxLayout;
    m_pContentLayout->setContentsMargins(30, 5, 30, 30);
    m_pContentLayout->setSpacing(20);
    layout->addLayout(m_pContentLayout);
    m_pIconLabel = cancel_sub::MakeLabel(this, "cancel_label_icon");
    m_pIconLabel->setFixedSize(64, 64);
}

CUICancelSubTip::~CUICancelSubTip()
{
    // Pairs with AttachFrame in the constructor.
    cancel_sub::Detach(this, m_pTitle);
}
