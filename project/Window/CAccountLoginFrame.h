#pragma once
// The input group of the domestic sign-in: account, verification code with its send button, and
// password. The login type chooses which of code and password shows. Owned by its page.

#include "kxmember_export.h"

#include <QFrame>

class CGifButton;
class CustomButtonEdit;
class QLabel;
class QLineEdit;

class KXMEMBER_EXPORT CAccountLoginFrame : public QFrame
{
    Q_OBJECT
public:
    explicit CAccountLoginFrame(QWidget *parent);

    // 0 verification code, 1 password; before the first call every field shows.
    void SetLoginType(int type);
    int GetLoginType() const { return m_nLoginType; }
    void ClearLoginAllTips();
    // Sends a sign-in code to a valid account and starts the countdown; an invalid account only
    // shows the check's message.
    void ClickToSendVertificationCode();
    // Enabling also ends a running countdown at its next step.
    void EnableWidget(bool enable);
    // The width the rows of both login types need, the hidden ones included.
    int WidthOfBothTypes() const;

    // The widgets the dialog reaches into.
    QLineEdit *m_pAccountEdit = nullptr;
    QLabel *m_pAccountTip = nullptr;
    QLineEdit *m_pCodeEdit = nullptr;
    CGifButton *m_pSendCodeButton = nullptr;
    QLabel *m_pCodeTip = nullptr;
    CustomButtonEdit *m_pPasswordEdit = nullptr;
    QLabel *m_pPasswordTip = nullptr;

private:
    int m_nLoginType = -1;
};
