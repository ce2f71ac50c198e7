/*
 * Lays out a page as logo area, stretch, content layout, stretch, so a derived page has to add its
 * widgets to m_pContentLayout to have them centred. SetLinkText() takes its colour from the
 * frame's properties at each call.
 */
#include "CLoginSubFrame.h"

#include "CLoginAndRegCommon.h"
#include "CMemberHandler.h"
#include "CPublicFunction.h"
#include "MemberText.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CLoginSubFrame::CLoginSubFrame(QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 0, 40, 0);
    layout->setSpacing(0);
    layout->addLayout(
        CLoginAndRegCommon::CreateLogoArea(CMemberHandler::GetInstance()->GetProName()));
    layout->addStretch();
    m_pContentLayout = new QVBoxLayout;
    m_pContentLayout->setContentsMargins(0, 0, 0, 0);
    m_pContentLayout->setSpacing(0);
    layout->addLayout(m_pContentLayout);
    layout->addStretch();
    // Lifts the content: it sits 32 px above the middle of the space under the logo.
    layout->addSpacing(64);
}

void CLoginSubFrame::SetLinkText(QLabel *link, const char *key, bool usable)
{
    const QColor color = property(usable ? "linkColor" : "disabledLinkColor").value<QColor>();
    link->setText(CPublicFunction::GetLinkText(member_text::Tr(key), color));
}
