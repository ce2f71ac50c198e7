/*
 * Lays out a fixed page of icon, message, advice and link from top to bottom, with no behaviour of
 * its own.
 */
#include "CThirdPartyFailedFrame.h"

#include "CWidgetSupport.h"
#include "MemberControlFactory.h"
#include "MemberText.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

const int kIconSide = 60;
const int kTextWidth = 260;

} // namespace

CThirdPartyFailedFrame::CThirdPartyFailedFrame(QWidget *parent)
    : CLoginSubFrame(parent)
{
    auto *icon = new QLabel;
    icon->setObjectName("lumo_label_third_party_failed_icon");
    icon->setFixedSize(kIconSide, kIconSide);

    QLabel *text = nullptr;
    // The factory fills the pointer it is given, so the text and width can be set only after this
    // call.
    member_control::CreateTextLabel(text);
    text->setText(member_text::Tr("The system did not detect your login."));
    // The message and the advice get the same fixed width, so their edges line up whatever the
    // length of the translations.
    text->setFixedWidth(kTextWidth);
    QLabel *tip = nullptr;
    member_control::CreateTipLabel(tip);
    tip->setText(member_text::Tr("Please return to log in again."));
    tip->setFixedWidth(kTextWidth);
    member_control::CreateHyperLinkLabel(m_pLinkLabel);

    m_pContentLayout->addLayout(CWidgetSupport::CreateHCenterLayout(icon));
    // The gaps of 30, 10 and 30 set the two texts apart as one block between icon and link.
    m_pContentLayout->addSpacing(30);
    m_pContentLayout->addWidget(text, 0, Qt::AlignHCenter);
    m_pContentLayout->addSpacing(10);
    m_pContentLayout->addWidget(tip, 0, Qt::AlignHCenter);
    m_pContentLayout->addSpacing(30);
    m_pContentLayout->addWidget(m_pLinkLabel);
}
