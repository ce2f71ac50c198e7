/*
 * One static flag picks the class; both constructors get the same message, login choice and
 * parent.
 */
#include "CreateLoginAndReg.h"

#include "CCacheMemberData.h"
#include "CInternalLoginAndReg.h"
#include "CUILoginAndReg.h"

CBaseLoginAndReg *CreateLoginAndReg(const QString &message, QWidget *parent, bool showLogin)
{
    if (CCacheMemberData::s_isOverseas)
        return new CUILoginAndReg(message, showLogin, parent);
    return new CInternalLoginAndReg(message, showLogin, parent);
}
