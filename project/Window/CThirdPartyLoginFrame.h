#pragma once
// The provider row of the domestic sign-in: a separator with its text and one button per
// provider. The dialog connects the buttons and calls CheckVisible once it is built.

#include "STCacheMemberInfo.h"
#include "kxmember_export.h"

#include <QFrame>
#include <QMap>

class QPushButton;

class KXMEMBER_EXPORT CThirdPartyLoginFrame : public QFrame
{
    Q_OBJECT
public:
    explicit CThirdPartyLoginFrame(QWidget *parent);

    // Shows the buttons of the providers the service supports and the host has not disabled;
    // without any, the whole row hides.
    void CheckVisible();

    QMap<ENThirdLoginType, QPushButton *> m_mapThirdPartyButtons;
};
