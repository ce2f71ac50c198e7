#pragma once
// The sub-page that binds a mobile number or e-mail address to an account signed in by QR code:
// an account group with code and no password, Complete and a link back. The dialog sends the
// bind and handles its answer.

#include "CLoginSubFrame.h"

class CAccountLoginFrame;
class QPushButton;

class KXMEMBER_EXPORT CBindFrame : public CLoginSubFrame
{
    Q_OBJECT
public:
    explicit CBindFrame(QWidget *parent);

    void EnableWidget(bool enable);

    // The widgets the dialog reaches into.
    CAccountLoginFrame *m_pAccountFrame = nullptr;
    QPushButton *m_pCompleteButton = nullptr;
    QLabel *m_pLinkLabel = nullptr;
    // "has_register_password" of the last bind answer, -1 before any; the dialog's alone.
    int m_nHasPassword = -1;

private slots:
    void SlotClickSendCode();
};
