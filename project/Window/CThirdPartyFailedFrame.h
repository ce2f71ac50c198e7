#pragma once
// The sub-page shown when no sign-in was detected; the dialog fills and handles its link.

#include "CLoginSubFrame.h"

class KXMEMBER_EXPORT CThirdPartyFailedFrame : public CLoginSubFrame
{
    Q_OBJECT
public:
    explicit CThirdPartyFailedFrame(QWidget *parent);

    QLabel *m_pLinkLabel = nullptr;
};
