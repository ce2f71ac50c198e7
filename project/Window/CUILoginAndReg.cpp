#include "CUILoginAndReg.h"

#include "CCacheMemberData.h"
#include "CGifButton.h"
#include "CLoginAndRegCommon.h"
#include "CMemberHandler.h"
#include "CPathConfig.h"
#include "CPublicFunction.h"
#include "CUrlOpener.h"
#include "CWidgetSupport.h"
#include "CWidgetTitle.h"
#include "CustomButtonEdit.h"
#include "KXLog.h"
#include "LanguageManager.h"
#include "MemberText.h"
#include "SecureAddress.h"
#include "ServiceAnswerTable.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

namespace {

constexpr int kFieldHeight = 38;
constexpr int kButtonMinWidth = 260;
constexpr int kTextWidth = 260;
constexpr int kTitleHeight = 87;
// The refusal text in slotClickCreate names the same number, so the two have to change together.
constexpr int kMaxEmailLength = 50;
constexpr int kProviderButtonSize = 32;
constexpr int kLoadingSize = 60;
constexpr int kFailedIconSize = 42;
// The success message in slotCreateResult promises 3 seconds, so this delay and that text belong
// together.
constexpr int kSignUpPageDelayMs = 3000;

const char *const kNetworkError = KX_TR_NOOP("Network error, please check your connection.");
const char *const kInvalidEmail = KX_TR_NOOP("Please enter a valid email address.");
const char *const kTimeout = KX_TR_NOOP("Request timeout, please try again.");

// Where the dialog shows a refusal of the service.
enum ENAnswerPlace
{
    EmailTip,
    PasswordTip,
    MessageLine
};

using STAnswer = service_answer::STRow<ENAnswerPlace>;

// A refusal with 409 marks the password field, 410 and 412 mark the email field, and 500 goes to
// the message line. ShowAnswer turns the place into the widgets of the page concerned.
const STAnswer kLoginAnswers[] = {
    {409, PasswordTip, KX_TR_NOOP("Please enter the correct password.")},
    {410, EmailTip, KX_TR_NOOP("This account doesn't exist.")},
    {412, EmailTip, kInvalidEmail},
    {500, MessageLine, kTimeout},
    {0, MessageLine, KX_TR_NOOP("Failed to login, please try again.")},
};

const STAnswer kCreateAnswers[] = {
    {406, EmailTip, KX_TR_NOOP("The email address has been registered.")},
    {412, EmailTip, kInvalidEmail},
    {500, MessageLine, kTimeout},
    {0, MessageLine, KX_TR_NOOP("Failed to register, please try again.")},
};

struct STProvider
{
    ENThirdLoginType type;
    const char *objectName;
};

// CreateProviderFrame makes one button per row, in this order, on both the sign-in and the sign-up
// page.
const STProvider kProviders[] = {
    {ThirdLoginGoogle, "button_third_party_google_login"},
    {ThirdLoginApple, "button_third_party_apple_login"},
    {ThirdLoginFacebook, "button_third_party_facebook_login"},
};

using member_text::Tr;

// Marks a field in error for the style sheet, or clears the mark.
void editError(QWidget *widget, bool error)
{
    CWidgetSupport::PolishStyle(widget, {{"error", error}});
}

// The sign-in form only asks for an "@" between two parts; the service decides the rest.
bool IsSignInEmail(const QString &email)
{
    // At least two characters must follow the "@", and the first of them may be neither a quote
    // nor a hyphen: "a@bc" passes, "a@b" and "a@-bc" do not. The pattern is static, so it is
    // compiled once.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(R"(.+@[^"\-].+)"));
    return pattern.match(email).hasMatch();
}

// The provider page carries the poll's key: only a real https page is opened.
unsigned int NowSeconds()
{
    return static_cast<unsigned int>(QDateTime::currentSecsSinceEpoch());
}

void OpenPage(ENUrlType type)
{
    CUrlOpener::Open(QUrl(CMemberHandler::GetInstance()->GetUrl(type, QString())));
}

// A table text as rich text: Qt's plain-text wrap leaves a right-to-left line's trailing space at
// its right end, which indents the first line of a wrapped Arabic text by a space.
QLabel *CreateLabel(const QString &objectName, const QString &key, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::RichText);
    label->setText(Tr(key).toHtmlEscaped());
    label->setWordWrap(true);
    return label;
}

QLabel *CreateTip(QWidget *parent)
{
    auto *tip = new QLabel(parent);
    tip->setObjectName("label_tip");
    tip->setWordWrap(true);
    return tip;
}

// The sign-in and sign-up pages' layout.
QVBoxLayout *CreateFormLayout(QWidget *page, int top)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(40, top, 40, 15);
    layout->setSpacing(4);
    return layout;
}

// The page's main button, turning its gif while the page waits for the service.
CGifButton *CreateMainButton(QWidget *page, const QString &objectName, const QString &key)
{
    auto *button = new CGifButton(CPathConfig::GetImgPath() + "loading.gif", page);
    button->setObjectName(objectName);
    button->setFixedHeight(kFieldHeight);
    button->setText(Tr(key));
    return button;
}

QLabel *CreateLine(QWidget *parent)
{
    auto *line = new QLabel(parent);
    line->setObjectName("label_third_party_line");
    line->setFixedHeight(1);
    return line;
}

} // namespace

CUILoginAndReg::CUILoginAndReg(const QString &message, bool showLogin, QWidget *parent)
    : CBaseLoginAndReg(parent)
{
    setLayoutDirection(LanguageManager::GetInstance()->GetLayoutDirection());
    // The dialog takes its size from the layout's hint and cannot be resized by hand, so showing
    // or hiding a message or a field changes its size.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // The order of the four builders sets the page indexes that LoginPage, CreatePage, WaitingPage
    // and NotDetectedPage are used for. A new page put in between would shift the later ones.
    BuildLoginPage();
    BuildCreatePage();
    BuildWaitingPage();
    BuildNotDetectedPage();
    // Needs the provider frames of both forms, so it follows the builders.
    ApplyProviderVisibility();
    InitConnect();

    ShowMessageWidget(message);
    // A message brings up the sign-in page even when showLogin is false; the sign-up page comes
    // first only with an empty message and showLogin false.
    m_pStackedWidget->setCurrentIndex(!message.isEmpty() || showLogin ? LoginPage : CreatePage);
}

CUILoginAndReg::~CUILoginAndReg()
{
    // The timer is created when a provider page first opens, so it is still null in a dialog that
    // never got that far.
    if (m_pPollTimer)
        m_pPollTimer->stop();
}

void CUILoginAndReg::UpdateUI(const QString &account)
{
    m_login.email->setText(account);
}

void CUILoginAndReg::UpdateText()
{
    // The button's state tells whether the page is waiting for an answer, so a language change
    // during a request leaves the links disabled. The Back links of the status pages stay usable
    // at all times.
    SetLinkTexts(m_login.links, m_login.button->isEnabled());
    SetLinkTexts(m_create.links, m_create.button->isEnabled());
    SetLinkTexts(m_backLinks, true);
    m_create.orLabel->setFixedSize(m_create.orLabel->sizeHint());
}

template<typename Slot>
QLabel *CUILoginAndReg::CreateLink(STAccountPage *page, const QString &objectName,
                                   const QString &key, Slot slot)
{
    // A null page means a Back link of a status page. It first belongs to the stacked widget and
    // moves to its page when BuildStatusPage adds it to the layout there.
    auto *label = new QLabel(page ? page->page : m_pStackedWidget);
    label->setObjectName(objectName);
    label->setContextMenuPolicy(Qt::NoContextMenu);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(label, &QLabel::linkActivated, this, slot);
    (page ? page->links : m_backLinks) << Link(label, key);
    return label;
}

void CUILoginAndReg::BuildLoginPage()
{
    STAccountPage &page = m_login;
    page.page = new QWidget(m_pStackedWidget);
    QVBoxLayout *layout = CreateFormLayout(page.page, 0);
    layout->addLayout(
        CLoginAndRegCommon::CreateLogoArea(CMemberHandler::GetInstance()->GetProName()));
    QLabel *title = CreateLabel("label_title", KX_TR_NOOP("Login to your Orvanta ID"), page.page);
    title->setFixedHeight(kTitleHeight);
    layout->addWidget(title);
    AddAccountFields(page, layout);
    page.email->setText(GetLastLoginUserInfo());

    auto *column = new QVBoxLayout;
    column->setSpacing(20);
    column->addWidget(CreateLink(&page, "label_fgt", KX_TR_NOOP("Forgot Password?"),
                                 &CUILoginAndReg::slotClickForgotPsw));
    page.button = CreateMainButton(page.page, "button_Login", KX_TR_NOOP("Login"));
    page.button->setMinimumWidth(kButtonMinWidth);
    column->addWidget(page.button);
    QLabel *signUp = CreateLink(&page, "label_signup", KX_TR_NOOP("Sign up"),
                                &CUILoginAndReg::slotClickSignUp);
    signUp->setAlignment(Qt::AlignCenter);
    column->addWidget(signUp);
    layout->addLayout(column);

    layout->addSpacing(20);
    layout->addWidget(CreateProviderFrame(page));
    layout->addSpacing(20);
    AddInviteField(page, layout);
    layout->addStretch();
    m_pStackedWidget->addWidget(page.page);
}

void CUILoginAndReg::BuildCreatePage()
{
    STAccountPage &page = m_create;
    page.page = new QWidget(m_pStackedWidget);
    QVBoxLayout *layout = CreateFormLayout(page.page, 5);
    layout->addWidget(CreateLabel("label_title", KX_TR_NOOP("Create an Orvanta ID"), page.page));
    layout->addSpacing(6);
    QLabel *validTip = CreateLabel(
        "label_validTip",
        KX_TR_NOOP(
            "To ensure your rights and interests, please use a valid email for registration."),
        page.page);
    validTip->setFixedWidth(kTextWidth);
    layout->addWidget(validTip);
    layout->addSpacing(20);
    AddAccountFields(page, layout);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 20);
    column->setSpacing(20);
    page.button = CreateMainButton(page.page, "button_Create", KX_TR_NOOP("Create Account"));
    column->addWidget(page.button);
    QLabel *back = CreateLink(&page, "label_back", KX_TR_NOOP("Back to login in"),
                              &CUILoginAndReg::slotClickBackToLogin);
    back->setAlignment(Qt::AlignCenter);
    column->addWidget(back);
    layout->addLayout(column);

    layout->addWidget(CreateProviderFrame(page));
    layout->addSpacing(20);
    AddInviteField(page, layout);
    QLabel *policy = CreateLink(&page, "label_policy",
                                KX_TR_NOOP("By creating account, I agree that I have read and "
                                           "accepted the Terms of Use and Privacy Policy."),
                                &CUILoginAndReg::slotClickPolicy);
    policy->setWordWrap(true);
    layout->addWidget(policy);
    layout->addStretch();
    m_pStackedWidget->addWidget(page.page);
}

void CUILoginAndReg::AddAccountFields(STAccountPage &page, QVBoxLayout *layout)
{
    const LanguageManager *language = LanguageManager::GetInstance();
    page.email = new QLineEdit(page.page);
    page.email->setObjectName("edit_email");
    page.email->setFixedHeight(kFieldHeight);
    page.email->setAlignment(LanguageManager::GetInstance()->GetLeadingAlignment());
    page.email->setAttribute(Qt::WA_MacShowFocusRect, false);
    page.email->setContextMenuPolicy(Qt::NoContextMenu);
    page.email->setPlaceholderText(Tr("*Email Address"));
    page.emailTip = CreateTip(page.page);

    page.password = new CustomButtonEdit(language->IsRTL(), page.page);
    page.password->setObjectName("edit_psw");
    page.password->setFixedHeight(kFieldHeight);
    page.password->setAlignment(LanguageManager::GetInstance()->GetLeadingAlignment());
    page.password->setContextMenuPolicy(Qt::NoContextMenu);
    page.password->setValidator(CLoginAndRegCommon::CreatePasswordValidator(page.password));
    page.password->setPlaceholderText(Tr("*Password"));
    page.passwordTip = CreateTip(page.page);

    layout->addWidget(page.email);
    layout->addWidget(page.emailTip);
    layout->addWidget(page.password);
    layout->addWidget(page.passwordTip);
}

void CUILoginAndReg::AddInviteField(STAccountPage &page, QVBoxLayout *layout)
{
    page.inviteButton = new QPushButton(Tr("Have an invite code?"), page.page);
    page.inviteButton->setObjectName("btn_have_invicode");
    CWidgetSupport::PolishStyle(page.inviteButton,
                                {{"rtl", LanguageManager::GetInstance()->IsRTL()}});
    // The call fills in both pointers, and adding the widgets to the page's layout below makes the
    // page their parent.
    CLoginAndRegCommon::CreateInviteCodeEdit(page.invite, page.inviteTip);
    layout->addWidget(page.inviteButton);
    layout->addWidget(page.invite);
    layout->addSpacing(4);
    layout->addWidget(page.inviteTip);
}

QFrame *CUILoginAndReg::CreateProviderFrame(STAccountPage &page)
{
    page.providerFrame = new QFrame(page.page);
    page.providerFrame->setObjectName("frame_third_party");
    auto *layout = new QVBoxLayout(page.providerFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *orRow = new QHBoxLayout;
    orRow->setSpacing(12);
    page.orLabel = new QLabel(Tr("Or"), page.providerFrame);
    page.orLabel->setObjectName("label_or");
    page.orLabel->setAlignment(Qt::AlignCenter);
    orRow->addWidget(CreateLine(page.providerFrame));
    orRow->addWidget(page.orLabel);
    orRow->addWidget(CreateLine(page.providerFrame));
    layout->addLayout(orRow);
    layout->addSpacing(16);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(30);
    buttons->addStretch();
    for (const STProvider &provider : kProviders) {
        auto *button = new QPushButton(page.providerFrame);
        button->setObjectName(provider.objectName);
        button->setFixedSize(kProviderButtonSize, kProviderButtonSize);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        button->setAttribute(Qt::WA_StyledBackground);
        buttons->addWidget(button);
        // This runs once per form, so a provider type is inserted twice, with a different button
        // for each page.
        m_mapThirdPartyBtn.insert(provider.type, button);
        // The lambda keeps its own copy of the type, because the loop variable is gone by the time
        // of a click.
        const ENThirdLoginType type = provider.type;
        connect(button, &QPushButton::clicked, this, [this, type] { StartThirdPartyLogin(type); });
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    return page.providerFrame;
}

namespace {

// The frame of the waiting and the not-detected page around its icon; the page's tip label.
QLabel *BuildStatusPage(QWidget *page, QLabel *icon, const QString &textName,
                        const QString &textKey, const QString &tipName, const QString &tipKey,
                        QLabel *back)
{
    // Icon and Back label are made by the caller and placed here. The tip is returned because the
    // waiting page has to change its text for each provider.
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(40, 0, 40, 0);
    layout->setSpacing(0);
    layout->addLayout(
        CLoginAndRegCommon::CreateLogoArea(CMemberHandler::GetInstance()->GetProName()));
    layout->addStretch();
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(40);
    QLabel *text = CreateLabel(textName, textKey, page);
    QLabel *tip = CreateLabel(tipName, tipKey, page);
    for (QLabel *label : {text, tip}) {
        label->setFixedWidth(kTextWidth);
        label->setAlignment(Qt::AlignCenter);
    }
    layout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    layout->addWidget(tip, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    back->setAlignment(Qt::AlignCenter);
    layout->addWidget(back);
    layout->addStretch();
    // Two equal stretches would centre the block in the room under the logo; the fixed 64 pixels
    // at the bottom lift it by half of that, 32 pixels.
    layout->addSpacing(64);
    return tip;
}

} // namespace

void CUILoginAndReg::BuildWaitingPage()
{
    auto *page = new QWidget(m_pStackedWidget);
    m_pLoadingLabel = new QLabel(page);
    m_pLoadingLabel->setObjectName("label_third_party_loading");
    m_pLoadingLabel->setFixedSize(kLoadingSize, kLoadingSize);
    // The label owns the movie. It is only loaded here; OnPageChanged starts and stops it, so it
    // does not run on other pages.
    m_pLoadingMovie = new QMovie(CPathConfig::GetImgPath() + "loading_ex_big.gif", QByteArray(),
                                 m_pLoadingLabel);
    m_pLoadingMovie->setScaledSize(QSize(kLoadingSize, kLoadingSize));
    m_pLoadingLabel->setMovie(m_pLoadingMovie);
    // The tip starts empty, since StartThirdPartyLogin writes the provider's name into it just
    // before the page shows.
    m_pWaitingTip = BuildStatusPage(page, m_pLoadingLabel, "label_third_party_waiting_text",
                                    KX_TR_NOOP("We have opened your browser to login for you."),
                                    "label_third_party_waiting_tip", QString(),
                                    CreateLink(nullptr, "label_back", KX_TR_NOOP("Back"),
                                               &CUILoginAndReg::slotBackLastPageForThirdParty));
    m_pStackedWidget->addWidget(page);
}

void CUILoginAndReg::BuildNotDetectedPage()
{
    auto *page = new QWidget(m_pStackedWidget);
    auto *icon = new QLabel(page);
    icon->setObjectName("label_third_party_failed_icon");
    icon->setFixedSize(kFailedIconSize, kFailedIconSize);
    BuildStatusPage(page, icon, "label_third_party_failed_text",
                    KX_TR_NOOP("The system did not detect your login."),
                    "label_third_party_failed_tip", KX_TR_NOOP("Please return to log in again."),
                    CreateLink(nullptr, "label_back", KX_TR_NOOP("Back"),
                               &CUILoginAndReg::slotBackLastPageForThirdParty));
    m_pStackedWidget->addWidget(page);
}

void CUILoginAndReg::ApplyProviderVisibility()
{
    QVector<ENThirdLoginType> supported;
    QVector<ENThirdLoginType> disabled;
    CCacheMemberData::GetInstance()->GetOnlineSupportedTPLType(supported);
    CCacheMemberData::GetInstance()->GetDisabledThirdPartyLoginType(disabled);
    for (auto it = m_mapThirdPartyBtn.cbegin(); it != m_mapThirdPartyBtn.cend(); ++it) {
        const auto type = static_cast<ENThirdLoginType>(it.key());
        // A provider has to be on the supported list and absent from the disabled one; when it is
        // on both, it stays hidden.
        it.value()->setVisible(supported.contains(type) && !disabled.contains(type));
    }
    for (STAccountPage *page : {&m_login, &m_create}) {
        // With no button left, the whole frame goes, including the "Or" row. isHidden() is asked
        // because isVisible() would be false for all of them while the dialog is not yet shown.
        const QList<QPushButton *> buttons = page->providerFrame->findChildren<QPushButton *>(
            QString(), Qt::FindDirectChildrenOnly);
        page->providerFrame->setVisible(std::any_of(buttons.begin(), buttons.end(),
                                                    [](QPushButton *b) { return !b->isHidden(); }));
    }
}

void CUILoginAndReg::InitConnect()
{
    CMemberHandler *handler = CMemberHandler::GetInstance();
    connect(m_login.button, &QPushButton::clicked, this, &CUILoginAndReg::slotClickLogin);
    connect(m_create.button, &QPushButton::clicked, this, &CUILoginAndReg::slotClickCreate);
    for (QPushButton *button : {m_login.inviteButton, m_create.inviteButton})
        connect(button, &QPushButton::clicked, this, &CUILoginAndReg::slotSetInvicodeEditVisible);

    // The login signal is connected twice. This slot takes the answers to password sign-ins, while
    // the queued connection below takes those to token sign-ins; m_enPendingSignIn makes each skip
    // the other's.
    connect(handler, &CMemberHandler::SignalLoginResult, this, &CUILoginAndReg::slotLoginResult);
    // After the facade's own queued handling has filled the member cache.
    connect(
        handler, &CMemberHandler::SignalLoginResult, this,
        [this](int nErrCode) { OnThirdPartyLoginResult(nErrCode); }, Qt::QueuedConnection);
    connect(handler, &CMemberHandler::SignalCreateResult, this, &CUILoginAndReg::slotCreateResult);
    connect(handler, &CMemberHandler::SignalGetThirdPartyAuthLoginInfoResult, this,
            &CUILoginAndReg::slotGetThirdPartyAuthLoginInfoResult);
    connect(handler, &CMemberHandler::SignalCheckAccountResult, this,
            [this](const CommonResponseData &response, const QString &, const QString &token) {
                OnCheckAccountResult(response, token);
            });
    // Signal to signal: emitting signalStopRequest asks the handler to end a running login or
    // registration.
    connect(this, &CUILoginAndReg::signalStopRequest, handler,
            &CMemberHandler::SignalStopLoginOrRegister);
    // Closing through the title stops the request only while there is no token, so a finished
    // sign-in is left alone.
    connect(m_pTitle, &CWidgetTitle::signalCilckClose, this, [this] {
        if (!CMemberHandler::GetInstance()->IsTokenExist())
            emit signalStopRequest();
    });
    // Connected after the pages are built, because adding the first page already changes the
    // current index and OnPageChanged uses the movie of the waiting page.
    connect(m_pStackedWidget, &QStackedWidget::currentChanged, this,
            &CUILoginAndReg::OnPageChanged);
}

void CUILoginAndReg::ShowMessageWidget(const QString &text, bool success)
{
    // Label and spacer come and go together, so an empty message leaves no gap. The size is
    // adjusted in both cases.
    if (text.isEmpty()) {
        m_pMessageLabel->hide();
        m_pSpacerLabel->hide();
        m_pMessageLabel->clear();
    } else {
        CWidgetSupport::PolishStyle(m_pMessageLabel, {{"success", success}});
        m_pMessageLabel->show();
        m_pSpacerLabel->show();
        m_pMessageLabel->setText(text);
    }
    adjustSize();
}

void CUILoginAndReg::ClearLoginAllTips()
{
    ClearPage(m_login);
}

void CUILoginAndReg::ClearCreateAllTips()
{
    ClearPage(m_create);
}

void CUILoginAndReg::ClearPage(STAccountPage &page)
{
    // The message line is shared by all pages, so clearing one form also removes a message left by
    // another. Texts typed into the fields are kept; only tips and error marks go.
    ShowMessageWidget(QString());
    for (QLabel *tip : {page.emailTip, page.passwordTip, page.inviteTip})
        tip->clear();
    for (QWidget *field :
         {static_cast<QWidget *>(page.email), static_cast<QWidget *>(page.password),
          static_cast<QWidget *>(page.invite)})
        editError(field, false);
}

void CUILoginAndReg::EnableLoginWidget(bool enable, bool animate)
{
    EnablePage(m_login, enable, animate);
}

void CUILoginAndReg::EnableCreateWidget(bool enable, bool animate)
{
    EnablePage(m_create, enable, animate);
}

void CUILoginAndReg::EnablePage(STAccountPage &page, bool enable, bool animate)
{
    // The list type is spelled out because the pointers have different classes and the compiler
    // could not deduce a common one.
    for (QWidget *widget :
         std::initializer_list<QWidget *> {page.button, page.email, page.password, page.invite,
                                           page.inviteButton, page.providerFrame})
        widget->setEnabled(enable);
    // The gif turns only for a disabled page with animate set. Enabling a page stops it whatever
    // animate says, so callers need no separate call.
    page.button->showGif(!enable && animate);
    SetLinkTexts(page.links, enable);
}

void CUILoginAndReg::SetLinkTexts(const QList<Link> &links, bool enabled)
{
    // The colour is part of the link's own markup, so disabling the label alone would not change
    // its look. The text is therefore built again at each change of state.
    const QColor color = property(enabled ? "linkColor" : "disabledLinkColor").value<QColor>();
    for (const Link &link : links) {
        link.first->setEnabled(enabled);
        link.first->setText(CPublicFunction::GetLinkText(Tr(link.second), color));
    }
}

void CUILoginAndReg::ShowFieldError(QWidget *field, QLabel *tip, const QString &key)
{
    tip->setText(Tr(key));
    editError(field, true);
}

bool CUILoginAndReg::CheckInvicodeOf(STAccountPage &page)
{
    // The check waits in a local event loop, in which the dialog can be closed and deleted.
    const QPointer<CUILoginAndReg> guard(this);
    // While this waits, the user can act on the dialog, so callers disable the form first.
    const bool valid = CLoginAndRegCommon::CheckInvicodeValid(page.invite, page.inviteTip);
    // The guard is tested before isVisible(), which would otherwise run on a deleted object. False
    // tells the caller to return without touching members, as the dialog may no longer exist.
    if (!guard || !isVisible())
        return false;
    // A refused code gives both forms back, because a provider sign-in disables both. After a
    // valid code they stay disabled and the caller decides what comes next.
    if (!valid) {
        EnableLoginWidget(true, false);
        EnableCreateWidget(true, false);
    }
    return valid;
}

void CUILoginAndReg::slotClickLogin()
{
    ClearLoginAllTips();
    // The checks run from the top field down and stop at the first failure, so one error shows at
    // a time. The network is tested last, when the input is worth sending.
    const QString email = m_login.email->text().trimmed();
    if (email.isEmpty())
        return ShowFieldError(m_login.email, m_login.emailTip,
                              KX_TR_NOOP("Please enter an email address."));
    if (!IsSignInEmail(email))
        return ShowFieldError(m_login.email, m_login.emailTip, kInvalidEmail);
    const QString password = m_login.password->text().trimmed();
    if (password.isEmpty())
        return ShowFieldError(m_login.password, m_login.passwordTip,
                              KX_TR_NOOP("Please enter a password."));
    if (!CPublicFunction::CheckNetworkIsValid())
        return ShowMessageWidget(Tr(kNetworkError));

    LogHandlerA("Login", __FILE__, __LINE__, 1, "Login For UI");
    // When the handler does not take the request, nothing is pending and the form stays usable.
    // Otherwise the page is locked until slotLoginResult opens it again.
    if (CMemberHandler::GetInstance()->LogIn(email, password, QString(), QString())) {
        m_enPendingSignIn = PasswordSignIn;
        EnableLoginWidget(false, true);
    }
}

void CUILoginAndReg::slotLoginResult(int nErrCode, QString, bool)
{
    // The handler is shared, so this signal also reports sign-ins begun elsewhere or with a token;
    // without the password mark they are ignored.
    if (m_enPendingSignIn != PasswordSignIn)
        return;
    // Cleared before the answer is handled, so a second signal for the same request finds nothing
    // pending.
    m_enPendingSignIn = NoSignIn;
    if (nErrCode == 200) {
        // The field has been disabled since the request went out, so the user cannot have typed
        // another address in the meantime.
        RecordLastLoginUserInfo(m_login.email->text().trimmed());
        accept();
    } else {
        const STAnswer &answer = service_answer::Find(kLoginAnswers, nErrCode);
        ShowAnswer(m_login, answer.place, answer.key);
    }
    EnableLoginWidget(true, false);
}

void CUILoginAndReg::ShowAnswer(STAccountPage &page, int place, const char *key)
{
    // The place arrives as an int because its enum is local to this source file. Anything other
    // than the two field places goes to the message line.
    if (place == EmailTip)
        ShowFieldError(page.email, page.emailTip, key);
    else if (place == PasswordTip)
        ShowFieldError(page.password, page.passwordTip, key);
    else
        ShowMessageWidget(Tr(key));
}

void CUILoginAndReg::slotClickCreate()
{
    ClearCreateAllTips();
    const QString email = m_create.email->text().trimmed();
    if (email.isEmpty())
        return ShowFieldError(m_create.email, m_create.emailTip,
                              KX_TR_NOOP("Please enter an email address."));
    // An address of 50 characters passes and one of 51 is refused; spaces at either end are
    // already trimmed and do not count.
    if (email.size() > kMaxEmailLength)
        return ShowFieldError(m_create.email, m_create.emailTip,
                              KX_TR_NOOP("Email address must be no longer than 50 characters."));
    if (!CLoginAndRegCommon::EmailPattern().match(email).hasMatch())
        return ShowFieldError(m_create.email, m_create.emailTip, kInvalidEmail);
    const QString password = m_create.password->text().trimmed();
    if (password.isEmpty())
        return ShowFieldError(m_create.password, m_create.passwordTip,
                              KX_TR_NOOP("Please enter a password."));
    // Past the empty case only the length rule of the common check is left.
    if (!CLoginAndRegCommon::CheckPasswordValid(password).isEmpty())
        return ShowFieldError(m_create.password, m_create.passwordTip,
                              KX_TR_NOOP("Password length must be 6-16 characters."));
    if (!CPublicFunction::CheckNetworkIsValid())
        return ShowMessageWidget(Tr(kNetworkError));

    // The page is locked before the invite check, because that check runs an event loop in which a
    // second click on the button would start another registration.
    EnableCreateWidget(false, true);
    // CheckInvicodeOf has already unlocked the forms after a refused code. When the dialog was
    // closed meanwhile, the return keeps this method from using a deleted object.
    if (!CheckInvicodeOf(m_create))
        return;
    // Set before the call, so that an answer arriving while CreateAccount still runs is taken as
    // this dialog's own.
    m_bCreateStarted = true;
    CMemberHandler::GetInstance()->CreateAccount(email, password, QString(), QString(),
                                                 m_create.invite->text().trimmed());
}

void CUILoginAndReg::slotCreateResult(int nErrCode, QString)
{
    // Answers to registrations that this dialog did not start are ignored; clearing the flag next
    // does the same for a repeated answer.
    if (!m_bCreateStarted)
        return;
    m_bCreateStarted = false;
    if (nErrCode != 200) {
        const STAnswer &answer = service_answer::Find(kCreateAnswers, nErrCode);
        ShowAnswer(m_create, answer.place, answer.key);
        EnableCreateWidget(true, false);
        return;
    }
    RecordLastLoginUserInfo(m_create.email->text().trimmed());
    ShowMessageWidget(Tr("Register successfully, enter the member center in 3 seconds"), true);
    // The page stays disabled until the dialog closes.
    m_create.button->showGif(false);
    // The dialog is the timer's context, so when it is destroyed earlier the lambda does not run.
    // A coarse timer keeps to about 5 percent, here 150 ms either way, which is fine for a text
    // that says 3 seconds.
    QTimer::singleShot(kSignUpPageDelayMs, Qt::CoarseTimer, this, [this] {
        OpenPage(PageSignUp);
        accept();
    });
}

void CUILoginAndReg::slotClickForgotPsw(QString)
{
    OpenPage(PagePasswordReset);
}

void CUILoginAndReg::slotClickSignUp(QString)
{
    ShowMessageWidget(QString());
    m_pStackedWidget->setCurrentIndex(CreatePage);
}

void CUILoginAndReg::slotClickBackToLogin(QString)
{
    ShowMessageWidget(QString());
    m_pStackedWidget->setCurrentIndex(LoginPage);
}

void CUILoginAndReg::slotClickPolicy(QString link)
{
    // The link's target tells which of the two words was clicked; any other target opens nothing.
    if (link == QLatin1String("Terms"))
        OpenPage(PageTerms);
    else if (link == QLatin1String("Policy"))
        OpenPage(PagePrivacyPolicy);
}

void CUILoginAndReg::slotSetInvicodeEditVisible()
{
    // Both invite buttons lead here, so the current page tells which form is meant.
    STAccountPage &page = m_pStackedWidget->currentIndex() == CreatePage ? m_create : m_login;
    if (page.invite->isHidden()) {
        page.invite->show();
    } else {
        // Hiding the field also empties it. Registration and provider sign-in read the text
        // whether or not the field shows, so a code left behind would be checked and sent unseen.
        page.invite->clear();
        for (STAccountPage *each : {&m_login, &m_create}) {
            each->inviteTip->clear();
            editError(each->invite, false);
        }
        page.invite->hide();
    }
    adjustSize();
}

void CUILoginAndReg::slotBackLastPageForThirdParty()
{
    ShowMessageWidget(QString());
    // Leaving the waiting page this way runs OnPageChanged, which stops the poll and drops the
    // request id; no further cancelling is needed here.
    m_pStackedWidget->setCurrentIndex(m_nReturnPage);
}

void CUILoginAndReg::StartThirdPartyLogin(ENThirdLoginType type)
{
    ClearLoginAllTips();
    ClearCreateAllTips();
    // Remembered before the switch to the waiting page, so that Back returns to the form the user
    // came from, and that form's invite code is the one used.
    m_nReturnPage = m_pStackedWidget->currentIndex();
    STAccountPage &page = m_nReturnPage == CreatePage ? m_create : m_login;
    const QString invite = page.invite->text().trimmed();
    if (!invite.isEmpty()) {
        // Both forms are locked without the gif, as neither main button was pressed. An empty code
        // skips the check and this lock.
        EnableLoginWidget(false, false);
        EnableCreateWidget(false, false);
        if (!CheckInvicodeOf(page))
            return;
    }
    // The forms are unlocked before the waiting page covers them, so that they can be used at once
    // after Back.
    EnableLoginWidget(true, false);
    EnableCreateWidget(true, false);

    const QString provider = CLoginAndRegCommon::ConvertProviderCode(type);
    m_pWaitingTip->setText(Tr("Please wait, the program will automatically login for you after "
                              "successfully logging in your %1 ID in the browser.")
                               .arg(provider));
    // The page changes before the request is sent, because IsOwnThirdPartyAnswer accepts answers
    // only while the waiting page is current.
    m_pStackedWidget->setCurrentIndex(WaitingPage);
    // A new id for each attempt sets it apart from earlier ones: an answer to an abandoned attempt
    // carries the old id and no longer matches.
    m_strThirdPartyRequestId = QUuid::createUuid().toString();
    // The tip shows the provider's name as it is, while the request uses it in lower case. The
    // answer is recognised by the id, compared with its request tag.
    CMemberHandler::GetInstance()->GetThirdPartyAuthLoginInfo(
        m_strThirdPartyRequestId, provider.toLower(), m_strThirdPartyRequestId, invite);
}

bool CUILoginAndReg::IsOwnThirdPartyAnswer(const CommonResponseData &response) const
{
    // The test for an empty id matters because an answer with an empty tag would otherwise match
    // after the id was cleared. Letter case is ignored in the comparison.
    return m_pStackedWidget->currentIndex() == WaitingPage && !m_strThirdPartyRequestId.isEmpty()
        && response.requestTag.compare(m_strThirdPartyRequestId, Qt::CaseInsensitive) == 0;
}

void CUILoginAndReg::slotGetThirdPartyAuthLoginInfoResult(CommonResponseData struResponseData,
                                                          QString url)
{
    if (!IsOwnThirdPartyAnswer(struResponseData))
        return;
    const QUrl page(url, QUrl::StrictMode);
    if (struResponseData.code != 200 || !secure_address::IsHttpsWithHost(page)
        || !CUrlOpener::Open(page)) {
        m_pStackedWidget->setCurrentIndex(NotDetectedPage);
        return;
    }
    const CCacheMemberData *cache = CCacheMemberData::GetInstance();
    m_nPollDeadline = NowSeconds() + static_cast<unsigned int>(cache->GetCheckLoginTimeoutS());
    if (!m_pPollTimer) {
        m_pPollTimer = new QTimer(this);
        connect(m_pPollTimer, &QTimer::timeout, this, &CUILoginAndReg::OnPollTimeout);
    }
    m_pPollTimer->setInterval(cache->GetRequestLoginMS());
    if (!m_pPollTimer->isActive())
        m_pPollTimer->start();
}

void CUILoginAndReg::OnPollTimeout()
{
    // The last second still counts: with a deadline of 1300 a tick at 1300 asks once more, and the
    // first tick from 1301 on gives up. The answers come to OnCheckAccountResult.
    if (NowSeconds() <= m_nPollDeadline) {
        CMemberHandler::GetInstance()->CheckAccountForGuest(m_strThirdPartyRequestId,
                                                            m_strThirdPartyRequestId);
        return;
    }
    m_pPollTimer->stop();
    m_pStackedWidget->setCurrentIndex(NotDetectedPage);
}

void CUILoginAndReg::OnCheckAccountResult(const CommonResponseData &response, const QString &token)
{
    if (!IsOwnThirdPartyAnswer(response))
        return;
    // Without a token the handler would sign in with the stored one: not completed yet.
    if (response.code != 200 || token.isEmpty()) {
        // The poll goes on in either case, so a brief loss of the network does not end the
        // attempt; the user is merely told about it.
        if (!CPublicFunction::CheckNetworkIsValid())
            ShowMessageWidget(Tr(kNetworkError));
        return;
    }
    // Polling ends before the login starts, so the timer sends no more checks while the token is
    // being used.
    m_pPollTimer->stop();
    // The mark is set after the call returns. That is early enough because token results reach
    // OnThirdPartyLoginResult through a queued connection, even if the handler emits during the
    // call.
    if (CMemberHandler::GetInstance()->LogInByToken(token))
        m_enPendingSignIn = TokenSignIn;
    else
        m_pStackedWidget->setCurrentIndex(NotDetectedPage);
}

void CUILoginAndReg::OnThirdPartyLoginResult(int nErrCode)
{
    if (m_enPendingSignIn != TokenSignIn)
        return;
    // Cleared before the page is tested, so a result that comes after the user went back is used
    // up here and does not affect a later attempt.
    m_enPendingSignIn = NoSignIn;
    if (m_pStackedWidget->currentIndex() != WaitingPage)
        return;
    if (nErrCode != 200) {
        m_pStackedWidget->setCurrentIndex(NotDetectedPage);
        return;
    }
    // The address comes from the member data, as nothing had to be typed for this sign-in. The
    // queued connection matters here: read too early, the data might not be filled yet.
    RecordLastLoginUserInfo(CMemberHandler::GetInstance()->GetMemberInfo()->email);
    accept();
}

void CUILoginAndReg::OnPageChanged(int index)
{
    // Entering the waiting page only starts the animation. The id is left alone, and the poll
    // waits until the browser page has been opened.
    if (index == WaitingPage) {
        m_pLoadingMovie->start();
        return;
    }
    // Any other page ends the attempt, whether by Back, timeout or failure. Changes between the
    // two forms pass here too, where the timer may not exist yet.
    if (m_pPollTimer)
        m_pPollTimer->stop();
    m_pLoadingMovie->stop();
    // With the id gone, answers still on their way fail IsOwnThirdPartyAnswer and can neither open
    // a browser page nor log in.
    m_strThirdPartyRequestId.clear();
}
