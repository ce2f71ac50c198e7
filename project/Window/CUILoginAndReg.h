#pragma once
// The overseas sign-in dialog: e-mail sign-in, sign-up (then the member centre's page opens),
// and sign-in through a provider's web page while the dialog polls the service. Built by the
// sign-in factory and run modally; deletes itself when closed.

#include "CBaseLoginAndReg.h"
#include "MemberHandlerRecords.h"
#include "STCacheMemberInfo.h"

#include <QList>
#include <QMultiMap>
#include <QPair>

class CGifButton;
class CustomButtonEdit;
class QFrame;
class QLineEdit;
class QMovie;
class QTimer;
class QVBoxLayout;

class KXMEMBER_EXPORT CUILoginAndReg : public CBaseLoginAndReg
{
    Q_OBJECT

public:
    // With a message the sign-in page opens under it; without, showLogin chooses between the
    // sign-in and the sign-up page.
    CUILoginAndReg(const QString &message, bool showLogin, QWidget *parent = nullptr);
    ~CUILoginAndReg() override;

    void UpdateUI(const QString &account) override;

signals:
    // Stops a running sign-in or sign-up request.
    void signalStopRequest();

private slots:
    void slotClickLogin();
    void slotClickForgotPsw(QString link);
    void slotClickSignUp(QString link);
    void slotClickCreate();
    void slotClickBackToLogin(QString link);
    void slotClickPolicy(QString link);
    void slotLoginResult(int nErrCode, QString strToken, bool bSilence);
    void slotCreateResult(int nErrCode, QString strToken);
    void slotGetThirdPartyAuthLoginInfoResult(CommonResponseData struResponseData, QString url);
    void slotSetInvicodeEditVisible();
    void slotBackLastPageForThirdParty();

protected:
    void UpdateText() override;

private:
    enum ENPage
    {
        LoginPage = 0,
        CreatePage = 1,
        WaitingPage = 2,
        NotDetectedPage = 3
    };
    // The sign-in this dialog started and waits for; any other result is not its own.
    enum ENPendingSignIn
    {
        NoSignIn,
        PasswordSignIn,
        TokenSignIn
    };
    // A link label and the language key of its rich text.
    using Link = QPair<QLabel *, QString>;

    // What the sign-in and the sign-up page both hold.
    struct STAccountPage
    {
        QWidget *page = nullptr;
        QLineEdit *email = nullptr;
        QLabel *emailTip = nullptr;
        CustomButtonEdit *password = nullptr;
        QLabel *passwordTip = nullptr;
        CGifButton *button = nullptr;
        QPushButton *inviteButton = nullptr;
        QLineEdit *invite = nullptr;
        QLabel *inviteTip = nullptr;
        QFrame *providerFrame = nullptr;
        QLabel *orLabel = nullptr;
        QList<Link> links;
    };

    // Pages.
    void BuildLoginPage();
    void BuildCreatePage();
    void BuildWaitingPage();
    void BuildNotDetectedPage();
    void AddAccountFields(STAccountPage &page, QVBoxLayout *layout);
    void AddInviteField(STAccountPage &page, QVBoxLayout *layout);
    QFrame *CreateProviderFrame(STAccountPage &page);
    // A link of the page, or with no page one of the two "Back" links.
    template<typename Slot>
    QLabel *CreateLink(STAccountPage *page, const QString &objectName, const QString &key,
                       Slot slot);
    void ApplyProviderVisibility();
    void InitConnect();

    // Message line and page state.
    void ShowMessageWidget(const QString &text, bool success = false);
    void ClearLoginAllTips();
    void ClearCreateAllTips();
    void ClearPage(STAccountPage &page);
    void EnableLoginWidget(bool enable, bool animate);
    void EnableCreateWidget(bool enable, bool animate);
    void EnablePage(STAccountPage &page, bool enable, bool animate);
    void SetLinkTexts(const QList<Link> &links, bool enabled);
    // The message under the field, and the field marked.
    void ShowFieldError(QWidget *field, QLabel *tip, const QString &key);
    // A refusal of the service, where its answer table places it.
    void ShowAnswer(STAccountPage &page, int place, const char *key);
    // False when the code was refused or the dialog closed during the check: stop there.
    bool CheckInvicodeOf(STAccountPage &page);

    // Provider sign-in.
    void StartThirdPartyLogin(ENThirdLoginType type);
    void OnPageChanged(int index);
    void OnPollTimeout();
    void OnCheckAccountResult(const CommonResponseData &response, const QString &token);
    void OnThirdPartyLoginResult(int nErrCode);
    bool IsOwnThirdPartyAnswer(const CommonResponseData &response) const;

    STAccountPage m_login;
    STAccountPage m_create;
    QLabel *m_pWaitingTip = nullptr;
    QLabel *m_pLoadingLabel = nullptr;
    QMovie *m_pLoadingMovie = nullptr;
    QList<Link> m_backLinks;
    QMultiMap<int, QPushButton *> m_mapThirdPartyBtn;

    QString m_strThirdPartyRequestId;
    QTimer *m_pPollTimer = nullptr;
    unsigned int m_nPollDeadline = 0;
    int m_nReturnPage = LoginPage;
    ENPendingSignIn m_enPendingSignIn = NoSignIn;
    bool m_bCreateStarted = false;
};
