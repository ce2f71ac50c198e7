#pragma once
// The checks and edit factories the sign-in dialogs share, and the codes of the sign-in
// providers. Static functions only; the widgets they build belong to the caller.

#include "STCacheMemberInfo.h"
#include "kxmember_export.h"

#include <QString>
#include <Qt>

class CGifButton;
class CustomButtonEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QObject;
class QRegularExpression;
class QValidator;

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

    // The same checks on an edit's trimmed text: on failure the tip shows the message, the edit
    // is marked "error" and the result is false; on success nothing changes.
    static bool CheckAccountValid(QLineEdit *edit, QLabel *tip, QString &type);
    static bool CheckPasswordValid(QLineEdit *edit, QLabel *tip);
    // Returns false, touching neither, when the edit or the tip went away during the wait.
    static bool CheckInvicodeValid(QLineEdit *edit, QLabel *tip);
    static bool CheckVertificationCodeValid(QLineEdit *edit, QLabel *tip);

    // The edits of the sign-in pages, each with its tip label; the caller adopts them.
    static void CreateAccountEdit(QLineEdit *&edit, QLabel *&tip);
    static void CreateVertificationEdit(QLineEdit *&edit, CGifButton *&sendButton, QLabel *&tip);
    static void CreatePasswordEdit(CustomButtonEdit *&edit, QLabel *&tip);
    static void CreateInviteCodeEdit(QLineEdit *&edit, QLabel *&tip);
    // The logo and the name beside it.
    static QHBoxLayout *CreateLogoArea(const QString &name);
    // One or more printable ASCII characters other than the space.
    static QValidator *CreatePasswordValidator(QObject *parent);

    // The provider name the service takes, and the local code of the domestic sign-in.
    static QString ConvertProviderCode(ENThirdLoginType type);
    static QString ConvertLocalCode(ENThirdLoginType type);

    // Matched against the whole text.
    static const QRegularExpression &EmailPattern();
    static const QRegularExpression &MobilePattern();
};
