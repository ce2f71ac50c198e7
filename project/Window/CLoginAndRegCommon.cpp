/*
 * Validates what a user types into the sign-in fields and builds the fields themselves. Each text
 * check answers with a message that is empty for a valid value. The widget overload of the same
 * name trims the edit's text, runs that check and passes the message to ShowResult, which fills
 * the tip and marks the edit. The length constants feed both the checks and the edits' maximum
 * lengths, so the two sides stay in step. The invite code is the one check that asks the service
 * instead of deciding from the text alone.
 */
#include "CLoginAndRegCommon.h"

#include "CGifButton.h"
#include "CMemberHandler.h"
#include "CWidgetSupport.h"
#include "CustomButtonEdit.h"
#include "LanguageManager.h"
#include "MemberControlFactory.h"
#include "MemberText.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

// The message in CheckPasswordValid spells out 6-16, so a change to either limit also needs a new
// message key.
constexpr int kMinPasswordLength = 6;
constexpr int kMaxPasswordLength = 16;
constexpr int kVertificationCodeLength = 6;
constexpr int kMaxAccountLength = 50;
constexpr int kMaxInvicodeLength = 50;
constexpr int kFieldHeight = 36;
constexpr int kVertificationEditMinWidth = 156;
constexpr int kSendButtonWidth = 90;
constexpr int kCountdownSeconds = 60;
constexpr int kLogoSize = 24;
constexpr int kLogoSpacing = 5;

using member_text::Tr;

// Only the key is stored; Tr translates it each time a check fails.
const char *const kEmptyField = KX_TR_NOOP("The input box cannot be empty.");

bool MatchesWhole(const QRegularExpression &pattern, const QString &text)
{
    // QRegularExpression searches anywhere in the text, so the whole-text rule rests on the
    // anchoredPattern call in the two pattern functions. An unanchored pattern passed here would
    // accept a valid piece inside a longer text.
    return pattern.match(text).hasMatch();
}

} // namespace

// The pattern is built on the first call and shared afterwards, so the returned reference stays
// usable. After the @ it needs at least one label ending in a dot, then two or more letters. A
// hyphen may only stand between label characters: "a-b." fits, "a-." does not.
const QRegularExpression &CLoginAndRegCommon::EmailPattern()
{
    // The class "+-\." runs from "+" to ".", so it also admits the comma and the hyphen.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        R"(^[a-z0-9A-Z+-\._]+@([a-z0-9A-Z]+(-[a-z0-9A-Z]+)*\.)+[a-zA-Z]{2,}$)"));
    return pattern;
}

const QRegularExpression &CLoginAndRegCommon::MobilePattern()
{
    // Eleven digits, the first from 1 to 9 and then ten more. A leading zero, a plus sign or a
    // space makes the text fail.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(R"(^([1-9]\d{10})$)"));
    return pattern;
}

QString CLoginAndRegCommon::CheckAccountValid(const QString &account, QString &type)
{
    if (account.isEmpty())
        return Tr(kEmptyField);
    // The order of the two tests does not matter, as an email needs an @ and a mobile number has
    // only digits. On failure type keeps its earlier value, so callers should read it only after
    // an empty result.
    if (MatchesWhole(EmailPattern(), account)) {
        type = "email";
        return QString();
    }
    if (MatchesWhole(MobilePattern(), account)) {
        type = "mobile";
        return QString();
    }
    return Tr("Please enter a valid mobile phone number or email address.");
}

QString CLoginAndRegCommon::CheckPasswordValid(const QString &password)
{
    if (password.isEmpty())
        return Tr(kEmptyField);
    if (password.size() < kMinPasswordLength || password.size() > kMaxPasswordLength)
        return Tr("Password length must be 6-16 characters.");
    return QString();
}

QString CLoginAndRegCommon::CheckInvicodeValid(const QString &invicode)
{
    // The empty test comes first so that an optional code left blank sends no request.
    if (invicode.isEmpty() || CMemberHandler::GetInstance()->GetActivityStatus(invicode))
        return QString();
    return Tr("Invitation is invalid or expired.");
}

QString CLoginAndRegCommon::CheckVertificationCodeValid(const QString &code)
{
    if (code.isEmpty())
        return Tr(kEmptyField);
    // Only the length is tested; that the code is made of digits is enforced by the validator in
    // CreateVertificationEdit.
    if (code.size() != kVertificationCodeLength)
        return Tr("Please enter the correct verification code.");
    return QString();
}

QString CLoginAndRegCommon::ConvertProviderCode(ENThirdLoginType type)
{
    static const QHash<int, QString> codes = {{ThirdLoginGoogle, "Google"},
                                              {ThirdLoginApple, "Apple"},
                                              {ThirdLoginFacebook, "Facebook"},
                                              {ThirdLoginWeChat, "wechatofficial"}};
    // A type that is not in the table gives an empty string.
    return codes.value(type);
}

QString CLoginAndRegCommon::ConvertLocalCode(ENThirdLoginType type)
{
    // This is a translation key, not translated text; the caller passes it through Tr for display.
    return type == ThirdLoginWeChat ? QString(KX_TR_NOOP("m_wechat")) : QString();
}

namespace {

// Marks the edit and shows the message when the check failed.
bool ShowResult(const QString &message, QLineEdit *edit, QLabel *tip)
{
    if (message.isEmpty())
        return true;
    tip->setText(message);
    CWidgetSupport::PolishStyle(edit, {{"error", true}});
    return false;
}

QLabel *CreateTip()
{
    auto *tip = new QLabel;
    tip->setObjectName("label_tip");
    tip->setWordWrap(true);
    return tip;
}

} // namespace

bool CLoginAndRegCommon::CheckAccountValid(QLineEdit *edit, QLabel *tip, QString &type)
{
    return ShowResult(CheckAccountValid(edit->text().trimmed(), type), edit, tip);
}

bool CLoginAndRegCommon::CheckPasswordValid(QLineEdit *edit, QLabel *tip)
{
    return ShowResult(CheckPasswordValid(edit->text().trimmed()), edit, tip);
}

bool CLoginAndRegCommon::CheckInvicodeValid(QLineEdit *edit, QLabel *tip)
{
    // The status request waits in a local event loop, where the dialog can be closed.
    const QPointer<QLineEdit> guardedEdit(edit);
    const QPointer<QLabel> guardedTip(tip);
    // The text is read before the wait, so the message belongs to that text even if the user types
    // on meanwhile.
    const QString message = CheckInvicodeValid(edit->text().trimmed());
    if (!guardedEdit || !guardedTip)
        return false;
    return ShowResult(message, edit, tip);
}

bool CLoginAndRegCommon::CheckVertificationCodeValid(QLineEdit *edit, QLabel *tip)
{
    return ShowResult(CheckVertificationCodeValid(edit->text().trimmed()), edit, tip);
}

void CLoginAndRegCommon::CreateAccountEdit(QLineEdit *&edit, QLabel *&tip)
{
    member_control::CreateEdit(edit);
    edit->setPlaceholderText(Tr("Please enter your mobile phone number or email address"));
    edit->setMaxLength(kMaxAccountLength);
    tip = CreateTip();
}

void CLoginAndRegCommon::CreateVertificationEdit(QLineEdit *&edit, CGifButton *&sendButton,
                                                 QLabel *&tip)
{
    member_control::CreateEdit(edit);
    edit->setMinimumWidth(kVertificationEditMinWidth);
    const QString hint = Tr("Please enter verification code");
    edit->setPlaceholderText(hint);
    edit->setToolTip(hint);
    // The validator must match the whole input, so only digits can be typed. The edit owns it.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]+$"), edit));
    edit->setMaxLength(kVertificationCodeLength);

    sendButton = new CGifButton(kCountdownSeconds, nullptr);
    sendButton->setObjectName("button_get");
    sendButton->setFixedSize(kSendButtonWidth, kFieldHeight);
    sendButton->setText(Tr("Send vertification code"));
    tip = CreateTip();
}

void CLoginAndRegCommon::CreatePasswordEdit(CustomButtonEdit *&edit, QLabel *&tip)
{
    edit = new CustomButtonEdit(LanguageManager::GetInstance()->IsRTL(), nullptr);
    edit->setAlignment(LanguageManager::GetInstance()->GetLeadingAlignment());
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setObjectName("edit_psw");
    edit->setFixedHeight(kFieldHeight);
    // Typed text cannot contain a space, so the trim in CheckPasswordValid leaves it unchanged.
    edit->setValidator(CreatePasswordValidator(edit));
    edit->setPlaceholderText(Tr("*Password"));
    edit->setMaxLength(kMaxPasswordLength);
    tip = CreateTip();
}

void CLoginAndRegCommon::CreateInviteCodeEdit(QLineEdit *&edit, QLabel *&tip)
{
    edit = new QLineEdit;
    edit->setObjectName("lineedit_invicode");
    edit->setAlignment(LanguageManager::GetInstance()->GetLeadingAlignment());
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit->setPlaceholderText(Tr("Please enter invite code"));
    edit->setFixedHeight(kFieldHeight);
    edit->setMaxLength(kMaxInvicodeLength);
    // A widget hidden explicitly stays hidden when its parent is shown, so the caller must show
    // this one when a code is wanted.
    edit->hide();
    tip = CreateTip();
}

QHBoxLayout *CLoginAndRegCommon::CreateLogoArea(const QString &name)
{
    auto *layout = new QHBoxLayout;
    layout->setSpacing(kLogoSpacing);
    auto *logo = new QLabel;
    logo->setObjectName("label_logo");
    logo->setFixedSize(kLogoSize, kLogoSize);
    auto *label = new QLabel(name);
    label->setObjectName("label_name");
    label->setAlignment(LanguageManager::GetInstance()->GetLabelAlignment());
    // The labels have no parent until the caller installs this layout on a widget.
    layout->addWidget(logo);
    layout->addWidget(label);
    return layout;
}

QValidator *CLoginAndRegCommon::CreatePasswordValidator(QObject *parent)
{
    return new QRegularExpressionValidator(QRegularExpression("[!-~]+"), parent);
}
