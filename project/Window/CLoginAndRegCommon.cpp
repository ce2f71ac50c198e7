#include "CLoginAndRegCommon.h"

#include "CMemberHandler.h"
#include "LanguageManager.h"

#include <QHash>
#include <QRegularExpression>

namespace {

constexpr int kMinPasswordLength = 6;
constexpr int kMaxPasswordLength = 16;
constexpr int kVertificationCodeLength = 6;

QString Text(const char *key)
{
    return LanguageManager::GetInstance()->GetValue(QString::fromLatin1(key));
}

const char *const kEmptyField = "The input box cannot be empty.";

bool MatchesWhole(const QRegularExpression &pattern, const QString &text)
{
    return pattern.match(text).hasMatch();
}

} // namespace

const QRegularExpression &CLoginAndRegCommon::EmailPattern()
{
    // The class "+-\." runs from "+" to ".", so it also admits the comma and the hyphen.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        R"(^[a-z0-9A-Z+-\._]+@([a-z0-9A-Z]+(-[a-z0-9A-Z]+)*\.)+[a-zA-Z]{2,}$)"));
    return pattern;
}

const QRegularExpression &CLoginAndRegCommon::MobilePattern()
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(R"(^([1-9]\d{10})$)"));
    return pattern;
}

QString CLoginAndRegCommon::CheckAccountValid(const QString &account, QString &type)
{
    if (account.isEmpty())
        return Text(kEmptyField);
    if (MatchesWhole(EmailPattern(), account)) {
        type = "email";
        return QString();
    }
    if (MatchesWhole(MobilePattern(), account)) {
        type = "mobile";
        return QString();
    }
    return Text("Please enter a valid mobile phone number or email address.");
}

QString CLoginAndRegCommon::CheckPasswordValid(const QString &password)
{
    if (password.isEmpty())
        return Text(kEmptyField);
    if (password.size() < kMinPasswordLength || password.size() > kMaxPasswordLength)
        return Text("Password length must be 6-16 characters.");
    return QString();
}

QString CLoginAndRegCommon::CheckInvicodeValid(const QString &invicode)
{
    if (invicode.isEmpty() || CMemberHandler::GetInstance()->GetActivityStatus(invicode))
        return QString();
    return Text("Invitation is invalid or expired.");
}

QString CLoginAndRegCommon::CheckVertificationCodeValid(const QString &code)
{
    if (code.isEmpty())
        return Text(kEmptyField);
    if (code.size() != kVertificationCodeLength)
        return Text("Please enter the correct verification code.");
    return QString();
}

QString CLoginAndRegCommon::ConvertProviderCode(ENThirdLoginType type)
{
    static const QHash<int, QString> codes = {{ThirdLoginGoogle, "Google"},
                                              {ThirdLoginApple, "Apple"},
                                              {ThirdLoginFacebook, "Facebook"},
                                              {ThirdLoginWeChat, "wechatofficial"}};
    return codes.value(type);
}

QString CLoginAndRegCommon::ConvertLocalCode(ENThirdLoginType type)
{
    return type == ThirdLoginWeChat ? QString("m_wechat") : QString();
}
