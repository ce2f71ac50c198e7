/*
 * Builds the form and handles its Save button. A click clears the earlier error marks, checks each
 * entry, compares the two and only then hands the password to CMemberHandler. The first failing
 * step ends the click, so no request leaves with an invalid or mismatched pair.
 */
#include "CSetPasswordFrame.h"

#include "CLoginAndRegCommon.h"
#include "CMemberHandler.h"
#include "CWidgetSupport.h"
#include "CustomButtonEdit.h"
#include "MemberControlFactory.h"
#include "MemberText.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The has-password value of a password set for the first time.
const int kFirstPassword = 2;

using member_text::Tr;

// Both pointers are references, so the factory call fills in the caller's members and has to come
// before they are used. The hint doubles as the tooltip, which can still be read once typed text
// has replaced the placeholder.
void CreateEntry(CustomButtonEdit *&edit, QLabel *&tip, const char *hint)
{
    CLoginAndRegCommon::CreatePasswordEdit(edit, tip);
    edit->setPlaceholderText(Tr(hint));
    edit->setToolTip(Tr(hint));
}

// An error has two halves, the tip's text and the edit's "error" property. Both are reset together
// so that neither outlives the other.
void ClearMark(QWidget *edit, QLabel *tip)
{
    tip->clear();
    CWidgetSupport::PolishStyle(edit, {{"error", false}});
}

} // namespace

CSetPasswordFrame::CSetPasswordFrame(QWidget *parent)
    : CLoginSubFrame(parent)
{
    QLabel *title = nullptr;
    member_control::CreateTitleLabel(title);
    title->setText(Tr("Set your Lumo password"));
    CreateEntry(
        m_pPasswordEdit, m_pPasswordTip,
        KX_TR_NOOP("Please enter the password. The password length must be 6-16 characters."));
    CreateEntry(
        m_pConfirmEdit, m_pConfirmTip,
        KX_TR_NOOP("Please confirm the password. The password length must be 6-16 characters."));
    // Created without a parent; adding it to the content layout below hands it over.
    m_pSaveButton = new QPushButton(Tr("Save"));
    m_pSaveButton->setFixedHeight(36);
    member_control::CreateSmallHyperLinkLabel(m_pLinkLabel);
    m_pLinkLabel->setAlignment(Qt::AlignCenter);

    m_pContentLayout->setSpacing(4);
    m_pContentLayout->addWidget(title);
    m_pContentLayout->addSpacing(20);
    m_pContentLayout->addWidget(m_pPasswordEdit);
    m_pContentLayout->addWidget(m_pPasswordTip);
    m_pContentLayout->addWidget(m_pConfirmEdit);
    m_pContentLayout->addWidget(m_pConfirmTip);
    m_pContentLayout->addWidget(m_pSaveButton);
    m_pContentLayout->addSpacing(20);
    m_pContentLayout->addWidget(m_pLinkLabel);

    connect(m_pSaveButton, &QPushButton::clicked, this, &CSetPasswordFrame::SlotClickSave);
}

void CSetPasswordFrame::SlotClickSave()
{
    ClearMark(m_pPasswordEdit, m_pPasswordTip);
    ClearMark(m_pConfirmEdit, m_pConfirmTip);
    // The second check is skipped when the first fails, so the confirmation's tip stays blank
    // until the password itself passes.
    if (!CLoginAndRegCommon::CheckPasswordValid(m_pPasswordEdit, m_pPasswordTip)
        || !CLoginAndRegCommon::CheckPasswordValid(m_pConfirmEdit, m_pConfirmTip))
        return;

    // Both sides are trimmed before the comparison, so " abc123 " matches "abc123", and the
    // trimmed form is the one sent.
    const QString password = m_pPasswordEdit->text().trimmed();
    if (password != m_pConfirmEdit->text().trimmed()) {
        m_pConfirmTip->setText(Tr("The two passwords are inconsistent, please reset."));
        CWidgetSupport::PolishStyle(m_pConfirmEdit, {{"error", true}});
        return;
    }
    CMemberHandler::GetInstance()->ResetPassword(QString(), password, kFirstPassword);
}
