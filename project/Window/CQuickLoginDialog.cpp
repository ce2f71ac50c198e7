/*
 * Runs a sign-in in two steps, each answered by a signal of the shared CMemberHandler. A click
 * sends an account check; its answer leads to a sign-in by token, to the login window with an
 * e-mail address, or to the failure view. m_strRequestId picks out this dialog's check, and
 * m_enSignIn goes from NoSignIn through SignInSent and SignInAnswered back to NoSignIn to pick out
 * its sign-in.
 */
#include "CQuickLoginDialog.h"

#include "CCacheMemberData.h"
#include "CGifButton.h"
#include "CMemberHandler.h"
#include "CPathConfig.h"
#include "CPublicFunction.h"
#include "CWidgetSupport.h"
#include "CWidgetTitle.h"
#include "DialogMask.h"
#include "LanguageManager.h"
#include "MemberText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QUuid>

namespace {

constexpr int kSuccess = 200;

using member_text::Tr;

} // namespace

CQuickLoginDialog::CQuickLoginDialog(QWidget *parent)
    : CStyleDialog(parent)
{
    m_ui.setupUi(this);
    setLayoutDirection(LanguageManager::GetInstance()->GetLayoutDirection());
    m_pMaskLabel = KXDialogMask::Create(parentWidget());
    InitConnect();
    m_ui.widgetTitle->setEnabledMouseDrag(this, true);
    setAttribute(Qt::WA_DeleteOnClose);
}

CQuickLoginDialog::~CQuickLoginDialog()
{
    // The mask belongs to the parent window and would outlive the dialog. If the parent has
    // already deleted it, the QPointer is null and delete does nothing.
    delete m_pMaskLabel;
    m_ui.widgetTitle->setEnabledMouseDrag(this, false);
    CCacheMemberData::GetInstance()->ClearRandomIDForQuickLogin();
}

void CQuickLoginDialog::InitConnect()
{
    connect(m_ui.button_quicklogin, &QPushButton::clicked, this,
            &CQuickLoginDialog::SlotQuickLoginBtnClick);
    // Emitting after close() works because WA_DeleteOnClose deletes the dialog later, from the
    // event loop, not inside close().
    connect(m_ui.button_loginhere, &QPushButton::clicked, this, [this] {
        close();
        emit SignalLoginHereBtnClicked();
    });
    connect(m_ui.button_cancel, &QPushButton::clicked, this, &QDialog::close);

    CMemberHandler *handler = CMemberHandler::GetInstance();
    connect(handler, &CMemberHandler::SignalCheckAccountResult, this,
            &CQuickLoginDialog::SlotCheckAccountResult, Qt::DirectConnection);
    // Marks the result of this dialog's own sign-in as it is emitted; the queued slot then acts
    // after the facade's queued handling has filled the member cache.
    connect(handler, &CMemberHandler::SignalLoginResult, this, [this] {
        if (m_enSignIn == SignInSent)
            m_enSignIn = SignInAnswered;
    });
    connect(handler, &CMemberHandler::SignalLoginResult, this, &CQuickLoginDialog::SlotLoginResult,
            Qt::QueuedConnection);
}

void CQuickLoginDialog::showEvent(QShowEvent *event)
{
    KXDialogMask::Cover(m_pMaskLabel);
    CStyleDialog::showEvent(event);
}

void CQuickLoginDialog::SlotQuickLoginBtnClick()
{
    m_ui.button_cancel->hide();
    m_ui.button_quicklogin->setEnabled(false);
    m_ui.button_quicklogin->showGif(true);
    m_ui.button_quicklogin->setText(Tr("Loading"));
    // A new id for each check, so that a late answer to an older one does not match.
    m_strRequestId = QUuid::createUuid().toString();
    CMemberHandler::GetInstance()->CheckAccountForGuest(
        m_strRequestId, CCacheMemberData::GetInstance()->GetRandomIDForQuickLogin());
}

void CQuickLoginDialog::SlotCheckAccountResult(CommonResponseData struResponseData, QString,
                                               QString strToken, QString strEmail)
{
    // The sign-in dialogs poll the same interface with ids of their own.
    if (m_strRequestId.isEmpty()
        || struResponseData.requestTag.compare(m_strRequestId, Qt::CaseInsensitive) != 0)
        return;
    // Cleared at the first match, so a repeated answer is ignored.
    m_strRequestId.clear();
    CCacheMemberData::GetInstance()->ClearRandomIDForQuickLogin();
    if (struResponseData.code != kSuccess)
        return ShowFailureView();
    // A token wins over an e-mail address when the answer has both.
    if (!strToken.isEmpty())
        return SignInByToken(strToken);
    if (strEmail.isEmpty())
        // Signing in with an empty token would take the stored one; waiting would never end.
        return ShowFailureView();
    emit CWidgetSupport::Instance()->signalShowLoginWindow(strEmail);
    close();
}

void CQuickLoginDialog::SignInByToken(const QString &strToken)
{
    // Refused while another sign-in runs: its result is not this dialog's.
    if (CMemberHandler::GetInstance()->LogInByToken(strToken))
        m_enSignIn = SignInSent;
    else
        ShowFailureView();
}

void CQuickLoginDialog::SlotLoginResult(int nErrCode, QString, bool)
{
    // A result emitted before this dialog's sign-in was sent may still be queued; it finds
    // SignInSent here, not SignInAnswered, and is dropped.
    if (m_enSignIn != SignInAnswered)
        return;
    m_enSignIn = NoSignIn;
    if (nErrCode != kSuccess)
        return ShowFailureView();
    // The address comes from the member cache, not from the signal, which is why this slot has to
    // run queued.
    const QJsonObject record {
        {"lastLoginUser", CMemberHandler::GetInstance()->GetMemberInfo()->email}};
    CPublicFunction::RecordLastLoginUserInfo(CPathConfig::GetLastLoginEmailInfo(),
                                             QJsonDocument(record).toJson(QJsonDocument::Compact));
    close();
}

// Shared end of every failed step. The cancel button, hidden since the click, returns as "OK" and
// still closes the dialog through its existing connection.
void CQuickLoginDialog::ShowFailureView()
{
    m_ui.button_cancel->setText(Tr("OK"));
    m_ui.button_cancel->show();
    m_ui.button_quicklogin->showGif(false);
    m_ui.button_quicklogin->hide();
    m_ui.button_loginhere->show();
    m_ui.label_title->setText(Tr("Failed to find your purchase account."));
}
