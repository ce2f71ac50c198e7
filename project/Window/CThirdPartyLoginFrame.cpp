/*
 * Builds the provider row and decides which parts of it show. The constructor enters each button
 * in m_mapThirdPartyButtons under its provider type, and CheckVisible walks that map against two
 * lists held by CCacheMemberData. A provider without an entry in the map never appears, even if
 * the service supports it.
 */
#include "CThirdPartyLoginFrame.h"

#include "CCacheMemberData.h"
#include "MemberText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *CreateLine()
{
    auto *line = new QLabel;
    line->setObjectName("lumo_label_third_party_line");
    line->setFixedHeight(1);
    // Makes layouts place the widget by its full rectangle instead of the smaller one that a
    // native style, such as that of macOS, may report.
    line->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    return line;
}

QPushButton *CreateProviderButton(const char *objectName)
{
    auto *button = new QPushButton;
    button->setObjectName(objectName);
    // A click leaves the keyboard focus where it was, and Tab passes the button by.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(30, 30);
    button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

CThirdPartyLoginFrame::CThirdPartyLoginFrame(QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    auto *orLabel = new QLabel(member_text::Tr("Other login method"));
    orLabel->setObjectName("lumo_label_or");
    orLabel->setAlignment(Qt::AlignCenter);
    auto *separator = new QHBoxLayout;
    separator->setContentsMargins(0, 0, 0, 0);
    separator->setSpacing(12);
    separator->addWidget(CreateLine());
    separator->addWidget(orLabel);
    separator->addWidget(CreateLine());

    QPushButton *wechat = CreateProviderButton("button_third_party_wechat_login");
    // A further provider needs its button both in this map, for CheckVisible, and in the layout
    // below.
    m_mapThirdPartyButtons.insert(ThirdLoginWeChat, wechat);
    auto *providers = new QHBoxLayout;
    providers->setContentsMargins(0, 0, 0, 0);
    providers->setSpacing(30);
    providers->addStretch();
    providers->addWidget(wechat);
    providers->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(separator);
    layout->addSpacing(12);
    layout->addLayout(providers);
}

// The lists are read afresh on each call, so call it again after they change. Disabling wins: a
// provider in both lists stays hidden, and an empty supported list hides the whole row.
void CThirdPartyLoginFrame::CheckVisible()
{
    QVector<ENThirdLoginType> disabled;
    QVector<ENThirdLoginType> supported;
    CCacheMemberData::GetInstance()->GetDisabledThirdPartyLoginType(disabled);
    CCacheMemberData::GetInstance()->GetOnlineSupportedTPLType(supported);

    bool anyVisible = false;
    for (auto it = m_mapThirdPartyButtons.cbegin(); it != m_mapThirdPartyButtons.cend(); ++it) {
        // The result is kept in a variable because isVisible() would report false for each button
        // while the row itself is hidden.
        const bool visible = supported.contains(it.key()) && !disabled.contains(it.key());
        it.value()->setVisible(visible);
        anyVisible = anyVisible || visible;
    }
    setVisible(anyVisible);
}
