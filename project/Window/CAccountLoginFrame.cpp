/*
 * Stacks the account field, a code row and a password field, each with a tip label beneath, and
 * shows either the code or the password part. All fields exist from construction, and SetLoginType
 * only switches visibility, so typed text survives a change of type. Sending a code first runs the
 * shared account check, whose account kind picks text message or e-mail.
 */
#include "CAccountLoginFrame.h"

#include "CGifButton.h"
#include "CLoginAndRegCommon.h"
#include "CMemberHandler.h"
#include "CWidgetSupport.h"
#include "CustomButtonEdit.h"
#include "MemberText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The verification purpose of a sign-in code.
const int kSignInCode = 11;

// The values SetLoginType compares with; a type other than these two hides both the code and the
// password part.
enum : int
{
    CodeLogin = 0,
    PasswordLogin = 1
};

// Used by the layout and by WidthOfBothTypes, so that the computed width matches the real row.
const int kCodeRowSpacing = 14;

// The width a layout gives the widget when it has room.
int PreferredWidth(const QWidget *widget)
{
    // A hint of 300 px under a maximum of 280 gives 280; a fixed-width widget gives its fixed
    // width whatever its hint.
    return qBound(widget->minimumWidth(), widget->sizeHint().width(), widget->maximumWidth());
}

} // namespace

CAccountLoginFrame::CAccountLoginFrame(QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    CLoginAndRegCommon::CreateAccountEdit(m_pAccountEdit, m_pAccountTip);
    CLoginAndRegCommon::CreateVertificationEdit(m_pCodeEdit, m_pSendCodeButton, m_pCodeTip);
    CLoginAndRegCommon::CreatePasswordEdit(m_pPasswordEdit, m_pPasswordTip);
    m_pPasswordEdit->setPlaceholderText(member_text::Tr("Please enter a password."));

    auto *codeRow = new QHBoxLayout;
    codeRow->setContentsMargins(0, 0, 0, 0);
    codeRow->setSpacing(kCodeRowSpacing);
    codeRow->addWidget(m_pCodeEdit);
    codeRow->addWidget(m_pSendCodeButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_pAccountEdit);
    layout->addWidget(m_pAccountTip);
    layout->addLayout(codeRow);
    layout->addWidget(m_pCodeTip);
    layout->addWidget(m_pPasswordEdit);
    layout->addWidget(m_pPasswordTip);
}

void CAccountLoginFrame::SetLoginType(int type)
{
    m_nLoginType = type;
    for (QWidget *widget :
         {static_cast<QWidget *>(m_pCodeEdit), static_cast<QWidget *>(m_pSendCodeButton),
          static_cast<QWidget *>(m_pCodeTip)})
        widget->setVisible(type == CodeLogin);
    m_pPasswordEdit->setVisible(type == PasswordLogin);
    m_pPasswordTip->setVisible(type == PasswordLogin);
}

void CAccountLoginFrame::ClearLoginAllTips()
{
    for (QLabel *tip : {m_pAccountTip, m_pPasswordTip, m_pCodeTip})
        tip->clear();
    // The error mark on a field is separate from its tip text, so it is reset as well.
    for (QWidget *edit :
         {static_cast<QWidget *>(m_pAccountEdit), static_cast<QWidget *>(m_pPasswordEdit),
          static_cast<QWidget *>(m_pCodeEdit)})
        CWidgetSupport::PolishStyle(edit, {{"error", false}});
}

void CAccountLoginFrame::ClickToSendVertificationCode()
{
    QString type = "mobile";
    if (!CLoginAndRegCommon::CheckAccountValid(m_pAccountEdit, m_pAccountTip, type))
        return;
    const QString account = m_pAccountEdit->text().trimmed();
    if (type == "mobile")
        CMemberHandler::GetInstance()->SendSMSCode(account, kSignInCode);
    else if (type == "email")
        CMemberHandler::GetInstance()->SendEmail(account, kSignInCode);
    // Starts at once, without waiting for the send's result.
    m_pSendCodeButton->startTime(true);
}

int CAccountLoginFrame::WidthOfBothTypes() const
{
    const int codeRow
        = PreferredWidth(m_pCodeEdit) + kCodeRowSpacing + PreferredWidth(m_pSendCodeButton);
    // Only one of the two rows shows at a time, so the wider one counts: a code row of 200 + 14 +
    // 106 = 320 beats a password field of 300.
    return qMax(codeRow, PreferredWidth(m_pPasswordEdit));
}

void CAccountLoginFrame::EnableWidget(bool enable)
{
    for (QWidget *widget :
         {static_cast<QWidget *>(m_pAccountEdit), static_cast<QWidget *>(m_pPasswordEdit),
          static_cast<QWidget *>(m_pCodeEdit), static_cast<QWidget *>(m_pSendCodeButton)})
        widget->setEnabled(enable);
    if (enable)
        m_pSendCodeButton->startTime(false);
}
