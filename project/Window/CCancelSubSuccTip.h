#pragma once
// The tip after a cancellation without a retention offer.

#include "CUICancelSubTip.h"

class QPushButton;

class KXMEMBER_EXPORT CCancelSubSuccTip : public CUICancelSubTip
{
    Q_OBJECT

public:
    explicit CCancelSubSuccTip(QWidget *parent);

private:
    QLabel *m_pTitleLabel = nullptr;
    QPushButton *m_pOkButton = nullptr;
};
