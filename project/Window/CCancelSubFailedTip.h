#pragma once
// The tip after a cancellation that failed for a reason the error filter does not handle;
// "Operate again" opens a fresh verification-code dialog for the same benefit.

#include "CUICancelSubTip.h"
#include "CUIPermissionItem.h"

class QPushButton;

class KXMEMBER_EXPORT CCancelSubFailedTip : public CUICancelSubTip
{
    Q_OBJECT

public:
    // nReceiverType: the receiver type of the dialog that failed, the mask of the domestic one
    // it opens again.
    CCancelSubFailedTip(const CUIPermissionItem::STCancelSubscribeInfo &info, int nReceiverType,
                        QWidget *parent);

private:
    void SlotOperateAgain();

    CUIPermissionItem::STCancelSubscribeInfo m_stCancelInfo;
    int m_nReceiverType = 0;
    QLabel *m_pFailedLabel = nullptr;
    QPushButton *m_pAgainButton = nullptr;
    QPushButton *m_pCancelButton = nullptr;
};
