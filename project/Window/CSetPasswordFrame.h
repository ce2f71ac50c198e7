#pragma once
// The sub-page that sets the password of an account that has none: two entries checked alike,
// then a password reset request whose answer goes to the dialog. The dialog fills its link.

#include "CLoginSubFrame.h"

class CustomButtonEdit;
class QPushButton;

class KXMEMBER_EXPORT CSetPasswordFrame : public CLoginSubFrame
{
    Q_OBJECT
public:
    explicit CSetPasswordFrame(QWidget *parent);

    // The widgets the dialog reaches into.
    QLabel *m_pLinkLabel = nullptr;
    CustomButtonEdit *m_pPasswordEdit = nullptr;
    QLabel *m_pPasswordTip = nullptr;
    CustomButtonEdit *m_pConfirmEdit = nullptr;
    QLabel *m_pConfirmTip = nullptr;
    QPushButton *m_pSaveButton = nullptr;

private slots:
    void SlotClickSave();
};
