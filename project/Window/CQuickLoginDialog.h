#pragma once
// Signs in the account that bought an offer on this computer: asks the service which account
// used this computer's quick sign-in id and signs it in, hands a known e-mail address to the
// sign-in dialog, or offers the ordinary sign-in. Opened by the member window; deleted on close.

#include "CQuickLoginDialogUI.h"
#include "CStyleDialog.h"
#include "MemberHandlerRecords.h"
#include "kxmember_export.h"

#include <QPointer>
#include <QString>

class QLabel;

class KXMEMBER_EXPORT CQuickLoginDialog : public CStyleDialog
{
    Q_OBJECT

public:
    explicit CQuickLoginDialog(QWidget *parent);
    ~CQuickLoginDialog() override;

signals:
    void SignalLoginHereBtnClicked();

public slots:
    void SlotQuickLoginBtnClick();
    // Acts only on the answer to this dialog's own check.
    void SlotCheckAccountResult(CommonResponseData struResponseData, QString strLoginCode,
                                QString strToken, QString strEmail);
    // Acts only on the result of this dialog's own sign-in by token.
    void SlotLoginResult(int nErrCode, QString strToken, bool bSilence);

protected:
    void showEvent(QShowEvent *event) override;

private:
    enum ENSignIn
    {
        NoSignIn,
        SignInSent,
        SignInAnswered
    };

    void InitConnect();
    void ShowFailureView();
    void SignInByToken(const QString &strToken);

    CQuickLoginDialogUI m_ui;
    // A child of the parent window, which may delete it first; none without a parent.
    QPointer<QLabel> m_pMaskLabel;
    // The id of the check in flight; empty when none is.
    QString m_strRequestId;
    ENSignIn m_enSignIn = NoSignIn;
};
