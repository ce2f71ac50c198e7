#pragma once
// The verification-code dialog of a domestic account: the code goes by text message to the
// mobile number or by e-mail, and a link switches between the two.

#include "CBaseCancelSub.h"

class KXMEMBER_EXPORT CInternalCancelSub : public CBaseCancelSub
{
    Q_OBJECT

public:
    // nReceiverMask: bit 1 allows the mobile number, bit 2 the account e-mail; the first one
    // allowed that the member has is the receiver.
    CInternalCancelSub(const CUIPermissionItem::STCancelSubscribeInfo &info, int nReceiverMask,
                       QWidget *parent);

    // 1 the mobile number, 2 the account e-mail; any other value changes nothing.
    void switchReceiveType(int nType);

    void UpdateText() override;

private:
    void SlotSwitch();
};
