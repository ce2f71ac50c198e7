#include "CInternalLoginAndReg.h"

#include "CAccountLinkFrame.h"
#include "CAccountLoginFrame.h"
#include "CBindFrame.h"
#include "CCacheMemberData.h"
#include "CFirstLoginPolicyFrame.h"
#include "CGifButton.h"
#include "CLoginAndRegCommon.h"
#include "CMemberHandler.h"
#include "CMemberKeys.h"
#include "CPathConfig.h"
#include "CPublicFunction.h"
#include "CQRCodeFrame.h"
#include "CSetPasswordFrame.h"
#include "CThirdPartyFailedFrame.h"
#include "CThirdPartyLoginFrame.h"
#include "CWidgetSupport.h"
#include "CWidgetTitle.h"
#include "CustomButtonEdit.h"
#include "KXLog.h"
#include "LanguageManager.h"
#include "MemberControlFactory.h"
#include "MemberText.h"
#include "QRCodeWidget.h"
#include "ServiceAnswerTable.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>
#include <QVBoxLayout>

#include <qrcodegen/qrcodegen.hpp>

namespace {

// Passed as int to CAccountLoginFrame::SetLoginType() and compared with what GetLoginType()
// returns, so both classes must use the same numbers.
enum ENLoginType
{
    CodeLogin = 0,
    PasswordLogin = 1
};

// Page numbers, not stack indexes, except for MainPage, which is inserted at index 0. The others
// are added in the order of their first use and found through m_mapPageIndex. setCurrentIndex()
// takes FailedPage to BindPage as one range, so a new page needs a number within it or a wider
// test.
enum ENPage
{
    MainPage = 0,
    FailedPage = 2,
    SetPasswordPage = 3,
    QRCodePage = 4,
    BindPage = 5
};

enum : int
{
    // The QR widget's status in which the poll timer asks the service, and in which the link below
    // the code requests a new one instead of going back.
    StatusScanned = 3
};

constexpr int kButtonHeight = 38;
constexpr int kButtonMinWidth = 260;
constexpr int kInviteEditHeight = 30;
constexpr int kShakeOffset = 5;
constexpr int kQRBorder = 4;
constexpr int kSuccess = 200;

const char *const kNetworkError = KX_TR_NOOP("Network error, please check your connection.");
// Indexed by type == PasswordLogin, like kButtonTexts: entry 0 belongs to the code sign-in, entry
// 1 to the password sign-in.
const char *const kPolicyTexts[] = {
    KX_TR_NOOP(
        "An account is automatically created when you log in for the first time. By logging in and "
        "registering, you agree to the Quorvel Technology Service Agreement and Privacy Policy."),
    KX_TR_NOOP(
        "By logging in, you agree to the Quorvel Technology Service Agreement and Privacy Policy."),
};
const char *const kButtonTexts[] = {KX_TR_NOOP("Login/Register"), KX_TR_NOOP("Login now")};

// Where the dialog shows a refusal of the service.
enum ENAnswerPlace
{
    // The first three values are also indexes into the fields array of slotLoginResult(), so its
    // rows must keep this order and MessageLine must stay behind them.
    AccountTip,
    CodeTip,
    PasswordTip,
    MessageLine
};

using STAnswer = service_answer::STRow<ENAnswerPlace>;

// Code 409, for example, writes its text under the password field and marks that field, while 500
// concerns no single field and goes to the message line.
const STAnswer kLoginAnswers[] = {
    {409, PasswordTip, KX_TR_NOOP("Please enter the correct password.")},
    {410, AccountTip, KX_TR_NOOP("This account doesn't exist.")},
    {412, AccountTip, KX_TR_NOOP("Please enter a valid email address.")},
    {421, CodeTip, KX_TR_NOOP("Please enter the correct verification code.")},
    {500, MessageLine, KX_TR_NOOP("Request timeout, please try again.")},
    {0, MessageLine, KX_TR_NOOP("Failed to login, please try again.")},
};

using member_text::Tr;

unsigned int NowSeconds()
{
    return static_cast<unsigned int>(QDateTime::currentSecsSinceEpoch());
}

// An empty id means that no request is open. Clearing the stored id is therefore enough to drop a
// late answer, and an answer with an empty tag cannot match by accident.
bool IsOwnAnswer(const CommonResponseData &response, const QString &requestId)
{
    return !requestId.isEmpty() && response.requestTag.compare(requestId, Qt::CaseInsensitive) == 0;
}

// The sign-in state the page address carries in "params", scrambled with the shared cipher key;
// empty when there is none or it does not decode.
QString StateOfPage(const QUrl &page)
{
    // Without a key the state is empty, which does not stop the QR code from being shown: the
    // state is only sent later, with the bind request.
    const std::optional<QByteArray> key = CMemberKeys::Value(ENMemberKey::CipherKey);
    if (!key)
        return QString();
    QString state;
    // Fully decoded: the pretty form keeps "%2B" and "%2F" of a Base64 value.
    const auto items = QUrlQuery(page).queryItems(QUrl::FullyDecoded);
    for (const auto &item : items) {
        if (item.first != QLatin1String("params"))
            continue;
        // The value is cut at its first NUL byte before it is decrypted; without one it is used
        // whole.
        const QByteArray bytes = item.second.toUtf8();
        const int nul = bytes.indexOf('\0');
        const QString text = QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
        const QJsonDocument json = QJsonDocument::fromJson(
            CPublicFunction::Decrypt(text, QString::fromUtf8(*key)).toUtf8());
        // Text that is not valid JSON gives an empty object, whose "state" is no string, so the
        // result is left as it was. If "params" occurs more than once, the last one that decodes
        // wins.
        const QJsonValue value = json.object().value("state");
        if (value.isString())
            state = value.toString();
    }
    return state;
}

// The SVG of the address's QR code; empty when the address is too long for one.
QByteArray QRCodeOf(const QString &url)
{
    // encodeText() throws when the address does not fit into the largest code. The lowest error
    // correction level leaves the most room for data, so long addresses fit as far as possible.
    try {
        const qrcodegen::QrCode qr
            = qrcodegen::QrCode::encodeText(url.toUtf8().constData(), qrcodegen::QrCode::Ecc::LOW);
        return QRCodeWidget::ToSvgString(qr, kQRBorder);
    } catch (const qrcodegen::data_too_long &) {
        return QByteArray();
    }
}

// A plain label serves as the tab: eventFilter() catches its clicks, and setLoginType() marks the
// selected one through a style property.
QLabel *CreateTab(const char *key)
{
    auto *tab = new QLabel(Tr(key));
    tab->setObjectName("lumo_login_type");
    tab->setAlignment(Qt::AlignCenter);
    return tab;
}

} // namespace

// The order matters: initUI() creates the widgets that all later calls use, and the login type is
// set before the dialog is connected and shown. An empty message leaves the message line hidden.
// The unnamed bool has no effect.
CInternalLoginAndReg::CInternalLoginAndReg(const QString &message, bool, QWidget *parent)
    : CBaseLoginAndReg(parent)
{
    setLayoutDirection(LanguageManager::GetInstance()->GetLayoutDirection());
    initUI();
    m_pThirdPartyFrame->CheckVisible();
    setLoginType(CodeLogin);
    m_pAccountFrame->m_pAccountEdit->setText(GetLastLoginUserInfo());
    // The dialog follows its layout's size hint, so it grows and shrinks as tips, the invite field
    // or the message line come and go.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connectSignalAndSlot();
    ShowMessageWidget(message, false);
    m_pStackedWidget->setCurrentIndex(MainPage);
    m_pCodeTab->installEventFilter(this);
    m_pPasswordTab->installEventFilter(this);
}

CInternalLoginAndReg::~CInternalLoginAndReg()
{
    // The timer is created with the first QR code, so it is null if none was shown.
    if (m_pLoginTimer)
        m_pLoginTimer->stop();
    m_pCodeTab->removeEventFilter(this);
    m_pPasswordTab->removeEventFilter(this);
}

bool CInternalLoginAndReg::eventFilter(QObject *watched, QEvent *event)
{
    // Labels have no clicked signal, so the release of a mouse button over a tab counts as the
    // click. A filter sees mouse events before a disabled widget discards them, hence the test of
    // isEnabled(): without it the type could be switched while a sign-in is running. The event is
    // passed on in any case.
    if (event->type() == QEvent::MouseButtonRelease) {
        for (QLabel *tab : {m_pCodeTab, m_pPasswordTab}) {
            if (watched == tab && tab->isEnabled()) {
                ClearLoginAllTips();
                setLoginType(tab == m_pCodeTab ? CodeLogin : PasswordLogin);
            }
        }
    }
    return CBaseLoginAndReg::eventFilter(watched, event);
}

void CInternalLoginAndReg::UpdateUI(const QString &account)
{
    m_pAccountFrame->m_pAccountEdit->setText(account);
}

void CInternalLoginAndReg::resizeEvent(QResizeEvent *event)
{
    // Without this the next shake would move the row around the place it had in the old layout.
    m_pPolicyFrame->ResetShakeOrigin();
    CBaseLoginAndReg::resizeEvent(event);
}

void CInternalLoginAndReg::UpdateText()
{
    SetLinkTexts(m_pLoginButton->isEnabled());
    m_pPolicyFrame->m_pPolicyLabel->setText(PolicyText(CodeLogin, true));
    KeepTabsEquallyWide();
}

void CInternalLoginAndReg::initUI()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(40, 0, 40, 24);
    layout->setSpacing(4);
    layout->addLayout(
        CLoginAndRegCommon::CreateLogoArea(CMemberHandler::GetInstance()->GetProName()));
    layout->addSpacing(20);
    QLabel *title = nullptr;
    member_control::CreateTitleLabel(title);
    title->setText(Tr("Login to your Lumo account"));
    layout->addWidget(title);
    layout->addSpacing(16);

    m_pCodeTab = CreateTab(KX_TR_NOOP("Login by vertification"));
    m_pPasswordTab = CreateTab(KX_TR_NOOP("Login by password"));
    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(0);
    tabs->addWidget(m_pCodeTab);
    tabs->addSpacing(24);
    tabs->addWidget(m_pPasswordTab);
    tabs->addStretch();
    layout->addLayout(tabs);
    layout->addSpacing(10);

    m_pAccountFrame = new CAccountLoginFrame(page);
    m_pLinkFrame = new CAccountLinkFrame(page);
    m_pLoginButton = new CGifButton(CPathConfig::GetImgPath() + "loading.gif", page);
    m_pLoginButton->setObjectName("button_Login");
    m_pLoginButton->setFixedHeight(kButtonHeight);
    m_pLoginButton->setMinimumWidth(kButtonMinWidth);
    // The frame has no parent yet; adding it to the page's layout below gives it one.
    m_pInviteFrame = CreateInviteCodeFrame(m_pInviteEdit, m_pInviteTip);
    m_pPolicyFrame = new CFirstLoginPolicyFrame(page);
    m_pThirdPartyFrame = new CThirdPartyLoginFrame(page);

    layout->addWidget(m_pAccountFrame);
    layout->addWidget(m_pLinkFrame);
    layout->addWidget(m_pLoginButton);
    layout->addSpacing(6);
    layout->addWidget(m_pInviteFrame);
    layout->addWidget(m_pPolicyFrame);
    layout->addSpacing(20);
    layout->addWidget(m_pThirdPartyFrame);
    layout->addStretch(0);
    // Index 0 is also where setCurrentIndex() goes for a page it does not know.
    m_pStackedWidget->insertWidget(MainPage, page);
}

// Returns the frame without a parent and hands back the edit and its tip through the references.
// The click handler works on m_pInviteEdit and m_pInviteTip themselves, so the caller has to pass
// these two members.
QFrame *CInternalLoginAndReg::CreateInviteCodeFrame(QLineEdit *&edit, QLabel *&tip)
{
    auto *frame = new QFrame;
    frame->setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *button = new QPushButton(Tr("Have an invite code?"));
    button->setObjectName("btn_have_invicode");
    CWidgetSupport::PolishStyle(button, {{"rtl", false}});
    CLoginAndRegCommon::CreateInviteCodeEdit(edit, tip);
    edit->setFixedHeight(kInviteEditHeight);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    layout->addWidget(button, 0, Qt::AlignLeading);
    layout->addWidget(edit);
    layout->addWidget(tip);

    connect(button, &QPushButton::clicked, this, [this] {
        // Folding the field away also empties it: the sign-in sends its text whether or not it is
        // visible, so a hidden code would still be used.
        if (m_pInviteEdit->isVisible()) {
            m_pInviteEdit->clear();
            m_pInviteTip->clear();
            CWidgetSupport::PolishStyle(m_pInviteEdit, {{"error", false}});
            m_pInviteEdit->hide();
        } else {
            m_pInviteEdit->show();
        }
        adjustSize();
    });
    return frame;
}

void CInternalLoginAndReg::setLoginType(int type)
{
    m_pAccountFrame->SetLoginType(type);
    m_pLinkFrame->setVisible(type == PasswordLogin);
    m_pLoginButton->setText(Tr(kButtonTexts[type == PasswordLogin]));
    m_pPolicyFrame->m_pPolicyLabel->setText(PolicyText(type, m_pPolicyFrame->isEnabled()));
    CWidgetSupport::PolishStyle(m_pCodeTab, {{"m_selected", type == CodeLogin}});
    CWidgetSupport::PolishStyle(m_pPasswordTab, {{"m_selected", type == PasswordLogin}});
    KeepTabsEquallyWide();
    adjustSize();
}

// The rows and links of both tabs count on each, so the dialog and its logo row keep their
// place when the tab changes.
void CInternalLoginAndReg::KeepTabsEquallyWide()
{
    m_pAccountFrame->setMinimumWidth(
        qMax(m_pAccountFrame->WidthOfBothTypes(), m_pLinkFrame->WidthOfLinks()));
}

// The link colour is part of the text, so disabling the label is not enough to grey out its links:
// the text has to be built again whenever the type or the enabled state changes.
QString CInternalLoginAndReg::PolicyText(int type, bool enabled) const
{
    const QColor color = property(enabled ? "linkColor" : "disabledLinkColor").value<QColor>();
    return CPublicFunction::GetLinkText(Tr(kPolicyTexts[type == PasswordLogin]), color);
}

// Disables the two labels and rebuilds their texts in the matching colour, so that they look as
// they behave.
void CInternalLoginAndReg::SetLinkTexts(bool enabled)
{
    const QColor color = property(enabled ? "linkColor" : "disabledLinkColor").value<QColor>();
    const std::pair<QLabel *, const char *> links[] = {
        {m_pLinkFrame->m_pLeftLinkLabel, KX_TR_NOOP("No account and create now")},
        {m_pLinkFrame->m_pRightLinkLabel, KX_TR_NOOP("Forgot Password?")},
    };
    for (const auto &link : links) {
        link.first->setEnabled(enabled);
        link.first->setText(CPublicFunction::GetLinkText(Tr(link.second), color));
    }
}

void CInternalLoginAndReg::connectSignalAndSlot()
{
    CMemberHandler *handler = CMemberHandler::GetInstance();
    connect(m_pLoginButton, &QPushButton::clicked, this, &CInternalLoginAndReg::onClickLogin);
    connect(m_pLinkFrame->m_pLeftLinkLabel, &QLabel::linkActivated, this, [this] {
        ClearLoginAllTips();
        setLoginType(CodeLogin);
    });
    // The form is noted before the request goes out, so that OnSendCodeResult() knows where to
    // show a refusal.
    connect(m_pAccountFrame->m_pSendCodeButton, &QPushButton::clicked, this, [this] {
        ClearLoginAllTips();
        m_pCodeSender = m_pAccountFrame;
        m_pAccountFrame->ClickToSendVertificationCode();
    });
    connect(m_pThirdPartyFrame->m_mapThirdPartyButtons.value(ThirdLoginWeChat),
            &QPushButton::clicked, this, [this] {
                ClickTPLButton(ThirdLoginWeChat,
                               CLoginAndRegCommon::ConvertProviderCode(ThirdLoginWeChat));
            });

    // For a token sign-in this slot leaves the state TokenSignInAnswered, which the queued
    // connection below needs in order to finish it. Making this one queued as well, or swapping
    // the two, would change that order.
    connect(handler, &CMemberHandler::SignalLoginResult, this,
            &CInternalLoginAndReg::slotLoginResult);
    // After the facade's own queued handling has filled the member cache.
    connect(
        handler, &CMemberHandler::SignalLoginResult, this,
        [this](int nErrCode) { OnTokenLoginResult(nErrCode); }, Qt::QueuedConnection);
    connect(handler, &CMemberHandler::SignalSendCodeResult, this,
            &CInternalLoginAndReg::OnSendCodeResult);
    connect(handler, &CMemberHandler::SignalSendSMSCodeResult, this,
            &CInternalLoginAndReg::OnSendCodeResult);
    connect(handler, &CMemberHandler::SignalGetThirdPartyAuthLoginInfoResult, this,
            &CInternalLoginAndReg::slotGetThirdPartyAuthLoginInfoResult);
    connect(handler, &CMemberHandler::SignalCheckAccountResult, this,
            [this](const CommonResponseData &response, const QString &, const QString &token,
                   const QString &,
                   int needBind) { OnCheckAccountResult(response, token, needBind); });
    // The signal belongs to the shared handler and carries no id that is tested here, so the page
    // shown decides whether a successful reset closes this dialog.
    connect(handler, &CMemberHandler::SignalResetPasswordResult, this,
            [this](const CommonResponseData &response) {
                if (response.code == kSuccess && IsCurrentPage(SetPasswordPage))
                    close();
            });
    // Closing from the title bar counts as giving up only while there is no token. On the
    // set-password page, for example, the sign-in has already succeeded.
    connect(m_pTitle, &CWidgetTitle::signalCilckClose, this, [] {
        if (!CMemberHandler::GetInstance()->IsTokenExist())
            emit CMemberHandler::GetInstance()->SignalStopLoginOrRegister();
    });
}

// An empty text hides the line together with its spacer, so the dialog shrinks again. The style is
// left alone then, as nothing of it can be seen.
void CInternalLoginAndReg::ShowMessageWidget(const QString &text, bool success)
{
    if (!text.isEmpty())
        CWidgetSupport::PolishStyle(m_pMessageLabel, {{"success", success}});
    m_pMessageLabel->setText(text);
    m_pMessageLabel->setVisible(!text.isEmpty());
    m_pSpacerLabel->setVisible(!text.isEmpty());
    adjustSize();
}

// Removes the marks of the previous attempt, including the "hot" mark that Shake() puts on the
// tick box. It has to run before the new checks, since it would wipe out the tips they set.
void CInternalLoginAndReg::ClearLoginAllTips()
{
    ShowMessageWidget(QString(), false);
    CWidgetSupport::PolishStyle(m_pPolicyFrame->m_pAgreeButton, {{"hot", false}});
    m_pAccountFrame->ClearLoginAllTips();
    m_pInviteTip->clear();
    CWidgetSupport::PolishStyle(m_pInviteEdit, {{"error", false}});
}

// Blocks or frees the whole form around a request. With (false, true) the button shows the loading
// gif, with (false, false) the form is blocked without it, and with enable true the gif stops
// whatever showLoading says. The QR frame is included once it exists.
void CInternalLoginAndReg::EnableLoginWidget(bool enable, bool showLoading)
{
    for (QWidget *widget :
         {static_cast<QWidget *>(m_pCodeTab), static_cast<QWidget *>(m_pPasswordTab),
          static_cast<QWidget *>(m_pLoginButton)})
        widget->setEnabled(enable);
    m_pLoginButton->showGif(!enable && showLoading);
    m_pAccountFrame->EnableWidget(enable);
    SetLinkTexts(enable);
    m_pPolicyFrame->setEnabled(enable);
    m_pPolicyFrame->m_pPolicyLabel->setText(PolicyText(m_pAccountFrame->GetLoginType(), enable));
    m_pThirdPartyFrame->setEnabled(enable);
    m_pInviteFrame->setEnabled(enable);
    if (m_pQRCodeFrame)
        m_pQRCodeFrame->EnableWidget(enable);
}

// Shows the message for the two codes that mean too many or repeated requests. Callers add their
// own general text only when this returns false, otherwise they would overwrite the message.
bool CInternalLoginAndReg::ProcessError(const CommonResponseData &response)
{
    if (response.code == 477)
        ShowMessageWidget(Tr("Do not repeat operations"), false);
    else if (response.code == 475)
        ShowMessageWidget(Tr("Too many requests. Please try again in an hour."), false);
    else
        return false;
    return true;
}

void CInternalLoginAndReg::ShowFieldError(QWidget *field, QLabel *tip, const char *key)
{
    tip->setText(Tr(key));
    CWidgetSupport::PolishStyle(field, {{"error", true}});
}

// True only if the code passed and the dialog still exists and is visible. On false the dialog may
// already be deleted, so callers must return at once without touching a member. enableOnRefusal is
// for a caller that blocked the form before the check.
bool CInternalLoginAndReg::CheckInvicode(bool enableOnRefusal)
{
    // The check waits in a local event loop, in which the dialog can be closed and deleted.
    const QPointer<CInternalLoginAndReg> guard(this);
    // Keeps onClickLogin() and ClickTPLButton() from starting another request while the event loop
    // delivers clicks.
    m_bCheckingInvicode = true;
    const bool valid = CLoginAndRegCommon::CheckInvicodeValid(m_pInviteEdit, m_pInviteTip);
    // Comes before any use of a member, even the reset of the flag, because this object may be
    // gone.
    if (!guard)
        return false;
    m_bCheckingInvicode = false;
    // A dialog that was closed but not deleted must not go on to sign in.
    if (!isVisible())
        return false;
    if (!valid && enableOnRefusal)
        EnableLoginWidget(true, true);
    return valid;
}

// Runs the checks in order and stops at the first that fails, so the user sees one problem at a
// time: account, code or password, invite code, network, agreement. Only then is the request sent.
void CInternalLoginAndReg::onClickLogin()
{
    // A second click during the invite check would be held back as a duplicate request.
    if (m_bCheckingInvicode)
        return;
    ClearLoginAllTips();
    CAccountLoginFrame *form = m_pAccountFrame;
    // CheckAccountValid() gets this variable, and its value afterwards decides between
    // LogInByMobile() and LogIn().
    QString kind = "mobile";
    if (!CLoginAndRegCommon::CheckAccountValid(form->m_pAccountEdit, form->m_pAccountTip, kind))
        return;
    const int type = form->GetLoginType();
    // The invite code comes last here because its check waits for an answer; there is no point in
    // waiting while the verification code is still refused.
    if (type == CodeLogin) {
        if (!CLoginAndRegCommon::CheckVertificationCodeValid(form->m_pCodeEdit, form->m_pCodeTip)
            || !CheckInvicode(false))
            return;
    } else if (type != PasswordLogin
               || !CLoginAndRegCommon::CheckPasswordValid(form->m_pPasswordEdit,
                                                          form->m_pPasswordTip)) {
        return;
    }
    if (!CPublicFunction::CheckNetworkIsValid())
        return ShowMessageWidget(Tr(kNetworkError), false);
    // Tested after the input, so the row shakes only when the agreement is all that is missing.
    if (!m_pPolicyFrame->m_pAgreeButton->isChecked())
        return m_pPolicyFrame->Shake(kShakeOffset);

    LogHandlerA("onClickLogin", "project/Window/InternalLoginAndReg", __LINE__, 1,
                "[CInternalLoginAndReg] Login For UI");
    // Only the field of the current type is read. A password typed before switching to the code
    // sign-in is sent as an empty string.
    const QString code = type == CodeLogin ? form->m_pCodeEdit->text().trimmed() : QString();
    const QString password
        = type == PasswordLogin ? form->m_pPasswordEdit->text().trimmed() : QString();
    const QString account = form->m_pAccountEdit->text().trimmed();
    const QString invite = m_pInviteEdit->text().trimmed();
    CMemberHandler *handler = CMemberHandler::GetInstance();
    const bool accepted = kind == "mobile" ? handler->LogInByMobile(account, password, code, invite)
                                           : handler->LogIn(account, password, code, invite);
    // A request the handler did not take leaves the form usable, as there is no answer to wait
    // for. Otherwise the pending state lets slotLoginResult() accept the answer and the form stays
    // blocked until then.
    if (accepted) {
        m_enPendingSignIn = AccountSignIn;
        EnableLoginWidget(false, true);
    }
}

// Handles the answer to both kinds of sign-in and ignores any that this dialog is not waiting for.
// After a success the set-password page opens unless the password state is 1; with 1, an account
// sign-in closes the dialog here and a token sign-in in OnTokenLoginResult().
void CInternalLoginAndReg::slotLoginResult(int nErrCode, QString, bool, int hasRegisterPassword)
{
    if (m_enPendingSignIn != AccountSignIn && m_enPendingSignIn != TokenSignIn)
        return;
    const bool byToken = m_enPendingSignIn == TokenSignIn;
    // Moved on before the answer is used, so a second signal for the same sign-in is ignored. A
    // token sign-in still has its queued half to come.
    m_enPendingSignIn = byToken ? TokenSignInAnswered : NoSignIn;
    if (nErrCode == kSuccess) {
        m_nHasPassword = hasRegisterPassword;
        // A value above 0 from the bind answer outranks the one reported here and is used once. If
        // binding reported 1 and this answer says 0, m_nHasPassword becomes 1 and the set-password
        // page is skipped; the bind value then returns to -1.
        if (m_pBindFrame && m_pBindFrame->m_nHasPassword > 0) {
            m_nHasPassword = m_pBindFrame->m_nHasPassword;
            m_pBindFrame->m_nHasPassword = -1;
        }
        // After a token sign-in this field need not hold the account that signed in, so
        // OnTokenLoginResult() records the member's own mobile number or e-mail afterwards.
        RecordLastLoginUserInfo(m_pAccountFrame->m_pAccountEdit->text().trimmed());
        // A token sign-in closes in the queued handling, once the account is known.
        if (m_nHasPassword != 1)
            setCurrentIndex(SetPasswordPage);
        else if (!byToken)
            accept();
    } else {
        const STAnswer &answer = service_answer::Find(kLoginAnswers, nErrCode);
        // In the order of ENAnswerPlace: code 421 gives CodeTip, which is 1, so the second row
        // marks the code field and fills its tip.
        const std::pair<QWidget *, QLabel *> fields[] = {
            {m_pAccountFrame->m_pAccountEdit, m_pAccountFrame->m_pAccountTip},
            {m_pAccountFrame->m_pCodeEdit, m_pAccountFrame->m_pCodeTip},
            {m_pAccountFrame->m_pPasswordEdit, m_pAccountFrame->m_pPasswordTip},
        };
        if (answer.place == MessageLine)
            ShowMessageWidget(Tr(answer.key), false);
        else
            ShowFieldError(fields[answer.place].first, fields[answer.place].second, answer.key);
    }
    // Success and refusal both end the wait, so the gif stops and the form is freed in either
    // case.
    EnableLoginWidget(true, true);
}

// Shows a refusal on the form that asked for the code, which is either the main form or the one on
// the bind page. Without a noted form the request was not made from here and the answer is
// ignored; a success needs no message.
void CInternalLoginAndReg::OnSendCodeResult(const CommonResponseData &response)
{
    CAccountLoginFrame *sender = m_pCodeSender;
    if (!sender || response.code == kSuccess)
        return;
    m_pCodeSender = nullptr;
    if (response.code == 493)
        ShowFieldError(sender->m_pAccountEdit, sender->m_pAccountTip,
                       KX_TR_NOOP("Please enter a valid mobile phone number or email address."));
    else if (!ProcessError(response))
        ShowMessageWidget(Tr("Failed to send, please try again."), false);
    // The countdown ends at its next step, so the user need not sit out the full time after a code
    // that was not sent.
    sender->m_pSendCodeButton->startTime(false);
}

// A page that has not been created is not current. Without the contains() test, value() would
// return 0 for it, which is the index of the main page.
bool CInternalLoginAndReg::IsCurrentPage(int page) const
{
    return m_mapPageIndex.contains(page)
        && m_pStackedWidget->currentIndex() == m_mapPageIndex.value(page);
}

QWidget *CInternalLoginAndReg::CreatePage(int page)
{
    const QColor link = property("linkColor").value<QColor>();
    switch (page) {
    case FailedPage:
        m_pFailedFrame = new CThirdPartyFailedFrame(nullptr);
        m_pFailedFrame->m_pLinkLabel->setText(CPublicFunction::GetLinkText(Tr("Back"), link));
        connect(m_pFailedFrame->m_pLinkLabel, &QLabel::linkActivated, this,
                &CInternalLoginAndReg::onBackLastPageForTPLogin);
        return m_pFailedFrame;
    case SetPasswordPage:
        m_pSetPasswordFrame = new CSetPasswordFrame(nullptr);
        m_pSetPasswordFrame->m_pLinkLabel->setText(CPublicFunction::GetLinkText(Tr("Jump"), link));
        connect(m_pSetPasswordFrame->m_pLinkLabel, &QLabel::linkActivated, this, &QWidget::close);
        return m_pSetPasswordFrame;
    case QRCodePage:
        m_pQRCodeFrame
            = new CQRCodeFrame(CLoginAndRegCommon::ConvertLocalCode(
                                   static_cast<ENThirdLoginType>(property("current_tpl").toInt())),
                               nullptr);
        m_pQRCodeFrame->m_pLinkLabel->setText(CPublicFunction::GetLinkText(Tr("Back"), link));
        connect(m_pQRCodeFrame->m_pLinkLabel, &QLabel::linkActivated, this,
                &CInternalLoginAndReg::OnQRCodeLink);
        connect(m_pQRCodeFrame->m_pQRCodeWidget, &QRCodeWidget::signalClickNeedUpdate, this,
                &CInternalLoginAndReg::QueueThirdPartyRestart);
        return m_pQRCodeFrame;
    case BindPage:
        m_pBindFrame = new CBindFrame(nullptr);
        m_pBindFrame->m_pLinkLabel->setText(CPublicFunction::GetLinkText(Tr("Previous"), link));
        connect(m_pBindFrame->m_pLinkLabel, &QLabel::linkActivated, this,
                &CInternalLoginAndReg::QueueThirdPartyRestart);
        // After the frame's own handling, which sends the code.
        connect(m_pBindFrame->m_pAccountFrame->m_pSendCodeButton, &QPushButton::clicked, this,
                [this] { m_pCodeSender = m_pBindFrame->m_pAccountFrame; });
        connect(m_pBindFrame->m_pCompleteButton, &QPushButton::clicked, this,
                &CInternalLoginAndReg::onClickComplete);
        connect(CMemberHandler::GetInstance(), &CMemberHandler::SignalBindAccountResult, this,
                &CInternalLoginAndReg::OnBindAccountResult);
        return m_pBindFrame;
    default:
        return nullptr;
    }
}

// Creates the page on its first use, remembers its stack index and shows it. Callers that need a
// page's frame pointer must call this first.
void CInternalLoginAndReg::setCurrentIndex(int page)
{
    if (page >= FailedPage && page <= BindPage && !m_mapPageIndex.contains(page)) {
        QWidget *frame = CreatePage(page);
        // Dynamic and style properties of the dialog are not visible through a child's property(),
        // so both link colours are handed on to these frames.
        if (page == QRCodePage || page == BindPage) {
            frame->setProperty("linkColor", property("linkColor"));
            frame->setProperty("disabledLinkColor", property("disabledLinkColor"));
        }
        m_mapPageIndex.insert(page, m_pStackedWidget->addWidget(frame));
    }
    m_pStackedWidget->setCurrentIndex(m_mapPageIndex.value(page, MainPage));
}

// Starts a QR code sign-in, or starts it again for an expired code, the "Previous" link and a
// scanned code given up. These repeat calls pass an empty provider, which is then derived from the
// type. The agreement and a typed invite code are checked on each call.
void CInternalLoginAndReg::ClickTPLButton(int type, const QString &provider)
{
    if (m_bCheckingInvicode)
        return;
    if (!m_pPolicyFrame->m_pAgreeButton->isChecked())
        return m_pPolicyFrame->Shake(kShakeOffset);
    ClearLoginAllTips();
    // Without the gif, as it belongs to the login button. A refused invite code frees the form
    // again inside CheckInvicode(), so returning is enough.
    if (m_pAccountFrame->GetLoginType() == CodeLogin
        && !m_pInviteEdit->text().trimmed().isEmpty()) {
        EnableLoginWidget(false, false);
        if (!CheckInvicode(true))
            return;
    }
    EnableLoginWidget(false, false);
    // Kept for the later calls that repeat the request and for the texts that name the provider.
    setProperty("current_tpl", type);
    // A new id for each code makes answers that belong to an earlier one fail IsOwnAnswer().
    m_strThirdPartyRequestId = QUuid::createUuid().toString();
    const QString name = provider.isEmpty()
        ? CLoginAndRegCommon::ConvertProviderCode(static_cast<ENThirdLoginType>(type))
        : provider;
    CMemberHandler::GetInstance()->GetThirdPartyAuthLoginInfo(
        m_strThirdPartyRequestId, name.toLower(), m_strThirdPartyRequestId,
        m_pInviteEdit->text().trimmed());
}

void CInternalLoginAndReg::slotGetThirdPartyAuthLoginInfoResult(CommonResponseData struResponseData,
                                                                QString url)
{
    // Tested before the form is freed, because a newer request may still be running when an old
    // answer arrives.
    if (!IsOwnAnswer(struResponseData, m_strThirdPartyRequestId))
        return;
    EnableLoginWidget(true, true);
    const QUrl page(url, QUrl::TolerantMode);
    // A refusal, an empty or invalid address and, below, an address too long for a QR code all end
    // on the failure page.
    if (struResponseData.code != kSuccess || url.isEmpty() || !page.isValid())
        return setCurrentIndex(FailedPage);
    const QByteArray svg = QRCodeOf(url);
    if (svg.isEmpty())
        return setCurrentIndex(FailedPage);

    // Has to come first: it creates m_pQRCodeFrame on the first use.
    setCurrentIndex(QRCodePage);
    m_pQRCodeFrame->setProperty("requestId", struResponseData.requestTag);
    m_pQRCodeFrame->setProperty("state", StateOfPage(page));
    m_pQRCodeFrame->UpdateQRCode(svg);

    const CCacheMemberData *cache = CCacheMemberData::GetInstance();
    // Each new code gets a full period, even if the timer is already running. With a timeout of
    // 120 s, a code shown at second 1000 is polled up to second 1120 and given up at the first
    // tick after it.
    m_nPollDeadline = NowSeconds() + static_cast<unsigned int>(cache->GetCheckLoginTimeoutS());
    if (!m_pLoginTimer) {
        m_pLoginTimer = new QTimer(this);
        m_pLoginTimer->setInterval(cache->GetRequestLoginMS());
        connect(m_pLoginTimer, &QTimer::timeout, this, &CInternalLoginAndReg::OnLoginPollTimeout);
    }
    if (!m_pLoginTimer->isActive())
        m_pLoginTimer->start();
}

// One tick of the polling. The deadline is tested first, so a code that was scanned but not
// confirmed in time also ends on the failure page.
void CInternalLoginAndReg::OnLoginPollTimeout()
{
    if (NowSeconds() > m_nPollDeadline) {
        m_pLoginTimer->stop();
        return setCurrentIndex(FailedPage);
    }
    // Before the code is scanned a tick only watches the deadline and sends nothing.
    if (m_pQRCodeFrame->m_pQRCodeWidget->GetStatus() == StatusScanned)
        CMemberHandler::GetInstance()->CheckAccountForGuest(m_strThirdPartyRequestId,
                                                            m_strThirdPartyRequestId);
}

void CInternalLoginAndReg::OnCheckAccountResult(const CommonResponseData &response,
                                                const QString &token, int needBind)
{
    // The id stays set when the bind or failure page takes over, so the page is tested as well.
    // Otherwise a late answer to an earlier tick could pull the user away from that page.
    if (!IsCurrentPage(QRCodePage) || !IsOwnAnswer(response, m_strThirdPartyRequestId))
        return;
    // Without a token the handler would sign in with the stored one: not completed yet.
    if (response.code != kSuccess || (needBind != 1 && token.isEmpty())) {
        if (!CPublicFunction::CheckNetworkIsValid())
            ShowMessageWidget(Tr(kNetworkError), false);
        // The timer keeps running, so the next tick asks again until the deadline.
        return;
    }
    // Stopped before the page changes; a timer left running would replace the bind page with the
    // failure page at the deadline.
    m_pLoginTimer->stop();
    // No token is needed in this case, as the answer to the bind request brings one.
    if (needBind == 1)
        return setCurrentIndex(BindPage);
    SignInByToken(token);
}

// The common end of the QR and bind paths. The token must not be empty, which both callers check.
// If the handler does not take the request, no answer is awaited and the failure page is shown.
void CInternalLoginAndReg::SignInByToken(const QString &token)
{
    if (CMemberHandler::GetInstance()->LogInByToken(token))
        m_enPendingSignIn = TokenSignIn;
    else
        setCurrentIndex(FailedPage);
}

// The second half of a token sign-in, run from the event loop after slotLoginResult() has noted
// the answer. The state test keeps out account sign-ins, which finish in that slot.
void CInternalLoginAndReg::OnTokenLoginResult(int nErrCode)
{
    if (m_enPendingSignIn != TokenSignInAnswered)
        return;
    m_enPendingSignIn = NoSignIn;
    // If the user has gone back to the main page in the meantime, the result no longer changes the
    // dialog.
    if (!IsCurrentPage(QRCodePage) && !IsCurrentPage(BindPage) && !IsCurrentPage(SetPasswordPage))
        return;
    if (nErrCode != kSuccess)
        return setCurrentIndex(FailedPage);
    const STMemberInfo *member = CMemberHandler::GetInstance()->GetMemberInfo();
    // The mobile number is preferred; the e-mail is recorded only for a member without one.
    RecordLastLoginUserInfo(member->mobile.isEmpty() ? member->email : member->mobile);
    // With any other value slotLoginResult() has already opened the set-password page, and the
    // dialog stays open for it.
    if (m_nHasPassword == 1)
        accept();
}

void CInternalLoginAndReg::OnQRCodeLink()
{
    if (m_pQRCodeFrame->m_pQRCodeWidget->GetStatus() != StatusScanned)
        return onBackLastPageForTPLogin();
    m_strThirdPartyRequestId.clear();
    QueueThirdPartyRestart();
}

void CInternalLoginAndReg::QueueThirdPartyRestart()
{
    // The start may wait for the invite check in a local event loop, where the dialog can be
    // closed and freed: it runs from the event loop, never inside the widget's own handler.
    QMetaObject::invokeMethod(
        this, [this] { ClickTPLButton(property("current_tpl").toInt(), QString()); },
        Qt::QueuedConnection);
}

// Sends the account of the bind form together with the state kept on the QR frame. That frame
// exists by then, since the bind page is only opened from the QR page.
void CInternalLoginAndReg::onClickComplete()
{
    ShowMessageWidget(QString(), false);
    CAccountLoginFrame *form = m_pBindFrame->m_pAccountFrame;
    form->ClearLoginAllTips();
    QString kind = "mobile";
    if (!CLoginAndRegCommon::CheckAccountValid(form->m_pAccountEdit, form->m_pAccountTip, kind)
        || !CLoginAndRegCommon::CheckVertificationCodeValid(form->m_pCodeEdit, form->m_pCodeTip))
        return;
    const QString account = form->m_pAccountEdit->text().trimmed();
    // Only one of the two account arguments is filled: an e-mail goes into the first and leaves
    // the second empty, a mobile number the other way round.
    const bool byEmail = kind == "email";
    m_strBindRequestId = QUuid::createUuid().toString();
    CMemberHandler::GetInstance()->BindAccount(
        m_strBindRequestId, m_pQRCodeFrame->property("state").toString(),
        byEmail ? account : QString(), byEmail ? QString() : account, QString(),
        form->m_pCodeEdit->text().trimmed());
    // Blocked until OnBindAccountResult() frees it, so a second click cannot replace the id of the
    // running request.
    m_pBindFrame->EnableWidget(false);
}

void CInternalLoginAndReg::OnBindAccountResult(const CommonResponseData &response,
                                               const QString &token, int hasRegisterPassword)
{
    if (!IsOwnAnswer(response, m_strBindRequestId))
        return;
    // The request is settled, so a repeated answer with the same id is ignored from here on.
    m_strBindRequestId.clear();
    m_pBindFrame->EnableWidget(true);
    // Stored before the token sign-in starts, because slotLoginResult() reads it when that sign-in
    // is answered.
    m_pBindFrame->m_nHasPassword = hasRegisterPassword;
    CAccountLoginFrame *form = m_pBindFrame->m_pAccountFrame;
    if (response.code == kSuccess && !token.isEmpty())
        return SignInByToken(token);
    // This refusal concerns the account that was typed, so it is shown at that field and names the
    // provider; other refusals go to the message line.
    if (response.code == 476) {
        const QString provider = Tr(CLoginAndRegCommon::ConvertLocalCode(
            static_cast<ENThirdLoginType>(property("current_tpl").toInt())));
        form->m_pAccountTip->setText(
            Tr("The member account has been bound to other %1 accounts").arg(provider));
        CWidgetSupport::PolishStyle(form->m_pAccountEdit, {{"error", true}});
    } else if (!ProcessError(response)) {
        // A 200 without a token too: signing in with an empty one would take the stored token.
        ShowMessageWidget(Tr("Failed to bind, please try again."), false);
    }
}

void CInternalLoginAndReg::onBackLastPageForTPLogin()
{
    // Answers still on their way now fail IsOwnAnswer(). Stopping the timer as well keeps the
    // deadline from putting the failure page over the main page.
    m_strThirdPartyRequestId.clear();
    if (m_pLoginTimer)
        m_pLoginTimer->stop();
    // Null when the failure page was reached before any QR code was shown.
    if (m_pQRCodeFrame)
        m_pQRCodeFrame->UpdateQRCode(QByteArray());
    ShowMessageWidget(QString(), false);
    m_pStackedWidget->setCurrentIndex(MainPage);
}
