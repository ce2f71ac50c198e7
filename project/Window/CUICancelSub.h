#pragma once
// The verification-code dialog of an overseas account: the code goes by e-mail, and "Change"
// lets the member pick the account or the notification e-mail instead.

#include "CBaseCancelSub.h"

class KXMEMBER_EXPORT CUICancelSub : public CBaseCancelSub
{
    Q_OBJECT

public:
    CUICancelSub(const CUIPermissionItem::STCancelSubscribeInfo &info, const QString &email,
                 QWidget *parent);

private:
    void SlotChange();
};
