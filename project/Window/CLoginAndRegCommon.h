#pragma once
// The checks and edit factories the sign-in dialogs share, and the codes of the sign-in
// providers. Static functions only; the widgets they build belong to the caller.

#include "STCacheMemberInfo.h"
#include "kxmember_export.h"

#include <QString>

class QRegularExpression;

class KXMEMBER_EXPORT CLoginAndRegCommon
{
public:
    CLoginAndRegCommon() = delete;

    // Each check gives an empty text for a valid value, else the translated message.
    // type becomes "email" or "mobile" for a valid account.
    static QString CheckAccountValid(const QString &account, QString &type);
    static QString CheckPasswordValid(const QString &password);
    // Asks the service whether the code is usable, waiting up to 20 s; an empty code is valid.
    static QString CheckInvicodeValid(const QString &invicode);
    static QString CheckVertificationCodeValid(const QString &code);

    // The provider name the service takes, and the local code of the domestic sign-in.
    static QString ConvertProviderCode(ENThirdLoginType type);
    static QString ConvertLocalCode(ENThirdLoginType type);

    // Matched against the whole text.
    static const QRegularExpression &EmailPattern();
    static const QRegularExpression &MobilePattern();
};
