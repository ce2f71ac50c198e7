/*
 * Lays the button out before a stretch, so it follows the layout direction to the leading side,
 * and routes its click through SlotCloseClicked.
 */
#include "CWidgetTitle.h"

#include <QHBoxLayout>
#include <QPushButton>

CWidgetTitle::CWidgetTitle(QWidget *parent)
    : CStyleWidget(parent)
    , m_pCloseButton(new QPushButton(this))
{
    setObjectName("widgetTitle");
    m_pCloseButton->setObjectName("btn_close");
    m_pCloseButton->setFixedSize(16, 16);
    m_pCloseButton->setFocusPolicy(Qt::NoFocus);
    // A child hidden explicitly stays hidden when its window is shown.
    m_pCloseButton->hide();

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(15, 0, 15, 0);
    layout->addWidget(m_pCloseButton);
    layout->addStretch();

    connect(m_pCloseButton, &QPushButton::clicked, this, &CWidgetTitle::SlotCloseClicked);
}

void CWidgetTitle::HideCloseButton()
{
    m_pCloseButton->hide();
}

void CWidgetTitle::ShowCloseButton()
{
    m_pCloseButton->show();
}

void CWidgetTitle::setText(const QString &) { }

void CWidgetTitle::SlotCloseClicked()
{
    // Even with WA_DeleteOnClose, close() defers deletion, so the strip still exists for the emit,
    // which also runs when the parent refuses to close.
    if (QWidget *parent = parentWidget())
        parent->close();
    emit signalCilckClose();
}
