#pragma once
// The domestic sign-in dialog: a mobile number or e-mail address with a verification code (the
// first such sign-in creates the account) or a password, and WeChat sign-in by QR code with its
// bind, set-password and failed pages. Built by the sign-in factory; deletes itself when closed.

#include "CBaseLoginAndReg.h"
#include "MemberHandlerRecords.h"

#include <QHash>

class CAccountLinkFrame;
class CAccountLoginFrame;
class CBindFrame;
class CFirstLoginPolicyFrame;
class CGifButton;
class CQRCodeFrame;
class CSetPasswordFrame;
class CThirdPartyFailedFrame;
class CThirdPartyLoginFrame;
class QFrame;
class QLineEdit;
class QTimer;

class KXMEMBER_EXPORT CInternalLoginAndReg : public CBaseLoginAndReg
{
    Q_OBJECT

public:
    // The message shows above the form until the first action; showLogin has no effect here,
    // this dialog having no sign-up page.
    CInternalLoginAndReg(const QString &message, bool showLogin, QWidget *parent = nullptr);
    ~CInternalLoginAndReg() override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void UpdateUI(const QString &account) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void UpdateText() override;

private slots:
    void onClickLogin();
    void slotLoginResult(int nErrCode, QString strToken, bool bSilence, int hasRegisterPassword);
    void slotGetThirdPartyAuthLoginInfoResult(CommonResponseData struResponseData, QString url);
    void onClickComplete();
    void onBackLastPageForTPLogin();

private:
    // The sign-in this dialog started and waits for; any other result is not its own.
    enum ENPendingSignIn
    {
        NoSignIn,
        AccountSignIn,
        TokenSignIn,
        // The direct handling of a token sign-in ran; the queued one finishes it.
        TokenSignInAnswered
    };

    void initUI();
    QFrame *CreateInviteCodeFrame(QLineEdit *&edit, QLabel *&tip);
    void setLoginType(int type);
    void KeepTabsEquallyWide();
    void connectSignalAndSlot();
    void ShowMessageWidget(const QString &text, bool success);
    void ClearLoginAllTips();
    void EnableLoginWidget(bool enable, bool showLoading);
    bool ProcessError(const CommonResponseData &response);
    void ClickTPLButton(int type, const QString &provider);
    // The WeChat start again, from the event loop: the refresh button and the links ask for it.
    void QueueThirdPartyRestart();
    void setCurrentIndex(int page);

    QWidget *CreatePage(int page);
    void SetLinkTexts(bool enabled);
    QString PolicyText(int type, bool enabled) const;
    void ShowFieldError(QWidget *field, QLabel *tip, const char *key);
    // False when the code was refused, or the dialog went away or closed during the check; a
    // refusal enables the form again when asked.
    bool CheckInvicode(bool enableOnRefusal);
    void OnSendCodeResult(const CommonResponseData &response);
    void OnLoginPollTimeout();
    void OnCheckAccountResult(const CommonResponseData &response, const QString &token,
                              int needBind);
    void OnTokenLoginResult(int nErrCode);
    void OnBindAccountResult(const CommonResponseData &response, const QString &token,
                             int hasRegisterPassword);
    void OnQRCodeLink();
    void SignInByToken(const QString &token);
    void ShowQRCode(const QString &url, const QString &state);
    bool IsCurrentPage(int page) const;

    QLabel *m_pCodeTab = nullptr;
    QLabel *m_pPasswordTab = nullptr;
    CAccountLoginFrame *m_pAccountFrame = nullptr;
    CGifButton *m_pLoginButton = nullptr;
    CAccountLinkFrame *m_pLinkFrame = nullptr;
    CFirstLoginPolicyFrame *m_pPolicyFrame = nullptr;
    CThirdPartyLoginFrame *m_pThirdPartyFrame = nullptr;
    CThirdPartyFailedFrame *m_pFailedFrame = nullptr;
    CSetPasswordFrame *m_pSetPasswordFrame = nullptr;
    CQRCodeFrame *m_pQRCodeFrame = nullptr;
    CBindFrame *m_pBindFrame = nullptr;
    QFrame *m_pInviteFrame = nullptr;
    QLineEdit *m_pInviteEdit = nullptr;
    QLabel *m_pInviteTip = nullptr;

    QString m_strThirdPartyRequestId;
    QTimer *m_pLoginTimer = nullptr;
    unsigned int m_nPollDeadline = 0;
    QHash<int, int> m_mapPageIndex;

    // The account group whose send button asked for the code last: text-message answers carry
    // no request id, so this is where their answer goes.
    CAccountLoginFrame *m_pCodeSender = nullptr;
    QString m_strBindRequestId;
    ENPendingSignIn m_enPendingSignIn = NoSignIn;
    int m_nHasPassword = 1;
    bool m_bCheckingInvicode = false;
};
