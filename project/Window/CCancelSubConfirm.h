#pragma once
// First step of cancelling a subscription: asks whether the member is sure and, on "I'm sure",
// asks the window hub for the questionnaire or the verification-code dialog. The member window
// creates it on the heap as its child and opens it with open(); it deletes itself on close.

#include "CInnerDialogBase.h"
#include "CUIPermissionItem.h"
#include "kxmember_export.h"

class CWidgetTitle;

class KXMEMBER_EXPORT CCancelSubConfirm : public CInnerDialogBase
{
    Q_OBJECT

public:
    CCancelSubConfirm(const CUIPermissionItem::STCancelSubscribeInfo &cancelInfo, QWidget *parent);

    // Every text is set at construction.
    void UpdateText() override { }

private:
    void initUi();
    void SlotSureClicked();

    CWidgetTitle *m_pTitle = nullptr;
    CUIPermissionItem::STCancelSubscribeInfo m_stCancelInfo;
};
