#include "CUIMessageBox.h"

#include "CWidgetTitle.h"
#include "DialogMask.h"
#include "LanguageManager.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>

CUIMessageBox::CUIMessageBox(const QString &text, QWidget *parent)
    : CStyleDialog(parent)
{
    m_ui.setupUi(this);
    setLayoutDirection(LanguageManager::GetInstance()->GetLayoutDirection());
    InitView();
    InitConnect();
    m_ui.widgetTitle->setEnabledMouseDrag(this, true);
    m_ui.label_title->setText(text);
    setAttribute(Qt::WA_DeleteOnClose);
}

CUIMessageBox::~CUIMessageBox()
{
    delete m_pMaskLabel;
    m_ui.widgetTitle->setEnabledMouseDrag(this, false);
}

// Unique connections: a second call must not accept or reject twice per click.
void CUIMessageBox::InitConnect()
{
    connect(m_ui.button_sure, &QPushButton::clicked, this, &QDialog::accept, Qt::UniqueConnection);
    connect(m_ui.button_cancel, &QPushButton::clicked, this, &QDialog::reject,
            Qt::UniqueConnection);
}

void CUIMessageBox::SetBtnVisible(bool bSure, bool bVisible)
{
    (bSure ? m_ui.button_sure : m_ui.button_cancel)->setVisible(bVisible);
}

// The box takes the size its contents need; the mask waits hidden on the parent until shown.
void CUIMessageBox::InitView()
{
    resize(340, 166);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    m_pMaskLabel = KXDialogMask::Create(parentWidget());
}

void CUIMessageBox::showEvent(QShowEvent *event)
{
    KXDialogMask::Cover(m_pMaskLabel);
    CStyleDialog::showEvent(event);
}
