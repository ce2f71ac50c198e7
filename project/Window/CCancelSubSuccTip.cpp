/*
 * Fills the content layout inherited from the base tip with an icon, a title, a description and an
 * OK button that report a successful cancellation. All of it happens in the constructor;
 * afterwards the only action left is closing the tip.
 */
#include "CCancelSubSuccTip.h"

#include "CWidgetSupport.h"
#include "CancelSubControls.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using cancel_sub::Tr;

CCancelSubSuccTip::CCancelSubSuccTip(QWidget *parent)
    : CUICancelSubTip(parent)
{
    m_pContentLayout->setSpacing(10);
    m_pIconLabel->setProperty("failed", false);

    m_pTitleLabel = cancel_sub::MakeLabel(this, "cancel_label_tip", Tr("Success"));
    QLabel *description = cancel_sub::MakeLabel(
        this, "cancel_label_desc",
        Tr("The auto-subscription of your order has been cancelled successfully."));
    description->setFixedWidth(366);
    for (QLabel *label : {m_pTitleLabel, description}) {
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        label->setWordWrap(true);
    }
    m_pOkButton = cancel_sub::MakeButton(this, "button_get", Tr("OK"), 128);

    // The two equal stretches centre the content, and the extra 10 pixels at the bottom lift it
    // slightly above the middle.
    m_pContentLayout->addStretch(1);
    m_pContentLayout->addLayout(CWidgetSupport::CreateHCenterLayout(m_pIconLabel));
    m_pContentLayout->addWidget(m_pTitleLabel);
    m_pContentLayout->addWidget(description);
    m_pContentLayout->addWidget(m_pOkButton);
    m_pContentLayout->addStretch(1);
    m_pContentLayout->addSpacing(10);

    setFixedWidth(430);
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    // OK ends the dialog with QDialog::Rejected, the same result as Escape, so the result code
    // does not tell them apart.
    connect(m_pOkButton, &QPushButton::clicked, this, &QDialog::reject);
}
