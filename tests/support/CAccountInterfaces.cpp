/*
 * Answers the account service's requests from one table that pairs a path with its HTTP method,
 * signing rule, token rule and handler. A caller looks up the row with Find and hands it to Reply
 * with the request's members and, where there is one, the signed-in account; the handler reads the
 * members as text and builds an Ok or a Refusal. Accounts, tokens, codes and sign-ins live in the
 * shared store, so requests depend on earlier ones: a code must be issued before it can be taken,
 * and "/auth-login" must open a sign-in before it can be polled or bound. Reply checks no rules
 * itself.
 */
#include "CAccountInterfaces.h"

#include "CAccountStore.h"
#include "CConnectServer.h"
#include "CPublicFunction.h"

#include <QHash>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

using Sign = CAccountInterfaces::ENSignRule;
using Token = CAccountInterfaces::ENTokenRule;
using Index = CConnectServer::ENInterfaceIndex;

// Refusal reads its message here. A code without a row still makes a reply, but with an empty
// text, so a new code needs a row too.
const QHash<int, QString> kCodeTexts = {
    {OperationFailed, "The operation failure."},
    {TokenExpired, "Login has expired. Please login again."},
    {SignInPending, "Not logged in yet."},
    {EmailRegistered, "The email address has been registered."},
    {WrongPassword, "Please enter the correct password."},
    {NoSuchAccount, "This account doesn't exist."},
    {InvalidEmail, "Please enter a valid email address."},
    {WrongCode, "Please enter the correct verification code."},
    {RewardReceived, "The reward has been received."},
    {InviteCodeInvalid, "Invitation is invalid or expired."},
};

const QString kAccountCentre = "https://account.kxmember.test/center";

// A member as text: a POST member of any JSON type, or a GET query item.
QString Text(const QJsonObject &members, const QString &key)
{
    // A missing key reads as empty text, so handlers need no separate test for absence. Numbers
    // need their own branch because toString() gives empty text for a JSON double: 2 becomes "2",
    // and a fraction is cut off, so 2.9 becomes "2" as well.
    const QJsonValue value = members.value(key);
    return value.isDouble() ? QString::number(qint64(value.toDouble())) : value.toString();
}

// Text that is no number, or doesn't fit an int, gives 0. For the benefit type in Unsubscribe that
// matches neither 1 nor 2, so nothing is cancelled.
int Number(const QJsonObject &members, const QString &key)
{
    return Text(members, key).toInt();
}

QString Flag(bool value)
{
    // Flags go out as JSON strings, not as booleans, like the numbers in these answers.
    return value ? "1" : "0";
}

// The sign-in dialog's own test of an e-mail address.
bool IsEmail(const QString &text)
{
    // After the "@" come one character other than a quote or hyphen and at least one more: "a@bc"
    // passes, "a@b" and "a@-bc" fail. No dot is needed. The static pattern is built once, on the
    // first call.
    static const QRegularExpression pattern(R"(^.+@[^"\-].+$)");
    return pattern.match(text).hasMatch();
}

// Without an argument the reply still carries an empty object as its data.
STScriptedReply Ok(const QJsonValue &data = QJsonObject())
{
    return STScriptedReply::Json(200, "success", data);
}

QString MemberId(const STSampleAccount &account)
{
    return QString::number(account.memberId);
}

// The account a sign-in code or a binding makes for an address nobody has yet.
STSampleAccount NewAccount(const QString &address)
{
    // Text that fails IsEmail is taken for a mobile number without further checks. memberId stays
    // 0, which makes AddAccount assign an id, and the password stays empty until a caller sets
    // one.
    STSampleAccount account;
    (IsEmail(address) ? account.email : account.mobile) = address;
    account.accountUrl = kAccountCentre;
    return account;
}

// A cancelled subscription renews no more and offers Renew instead.
QJsonObject Cancelled(QJsonObject entry)
{
    // The entry is a copy, and insert overwrites a member that exists already, so the id, nested
    // children and other members come through unchanged.
    entry.insert("automatically_subscribe", "0");
    entry.insert("is_unsubscribe", "0");
    entry.insert("button_type", "4");
    entry.insert("button_text", "Renew");
    return entry;
}

// Cancels the benefit (type 1) or child benefit (type 2) with the id; false when there is none.
bool CancelBenefit(STSampleAccount &account, int type, const QString &id)
{
    // Qt's JSON containers hand out elements by value, so a change counts only once it is written
    // back with replace. The search stops at the first match; a type other than 1 or 2 runs
    // through without finding anything.
    for (int i = 0; i < account.benefits.size(); ++i) {
        QJsonObject benefit = account.benefits.at(i).toObject();
        if (type == 1 && benefit.value("id").toString() == id) {
            account.benefits.replace(i, Cancelled(benefit));
            return true;
        }
        QJsonArray children = benefit.value("alone_data").toArray();
        // The type test in the loop condition keeps child ids from matching a type 1 request. A
        // benefit without "alone_data" gives an empty array and is passed over.
        for (int j = 0; type == 2 && j < children.size(); ++j) {
            if (children.at(j).toObject().value("id").toString() != id)
                continue;
            // The copies go back from the inside out: child into children, children into benefit,
            // benefit into account. Leaving out one of these steps would lose the change while
            // still returning true.
            children.replace(j, Cancelled(children.at(j).toObject()));
            benefit.insert("alone_data", children);
            account.benefits.replace(i, benefit);
            return true;
        }
    }
    return false;
}

} // namespace

// The key is kept as text because the scrambling call in AuthLogin is given text. Bytes that
// aren't valid UTF-8 would not survive this conversion.
CAccountInterfaces::CAccountInterfaces(CAccountStore &store, const QByteArray &cipherKey)
    : m_store(store)
    , m_cipherKey(QString::fromUtf8(cipherKey))
{ }

// The table is built on the first call and then stays constant, which keeps the row pointers from
// Find valid. A handler that dereferences the account without a test, such as Permissions or
// ResetPassword, must keep Token::Required in its row.
const QList<CAccountInterfaces::STInterface> &CAccountInterfaces::All()
{
    using C = CAccountInterfaces;
    static const QList<STInterface> interfaces = {
        {Index::Login, "/login", "POST", Sign::Unsigned, Token::Optional, &C::LogIn},
        {Index::Logout, "/logout", "POST", Sign::Unsigned, Token::Required, &C::LogOut},
        {Index::Register, "/register", "POST", Sign::Unsigned, Token::NotRead, &C::Register},
        {Index::Permissions, "/permissions", "GET", Sign::Signed, Token::Required, &C::Permissions},
        {Index::SkuList, "/sku-list", "GET", Sign::Signed, Token::Optional, &C::SkuList},
        {Index::MemberInfo, "/info", "GET", Sign::Signed, Token::Required, &C::MemberInfo},
        {Index::RecordTime, "/record-time", "POST", Sign::Unsigned, Token::NotRead, &C::RecordTime},
        {Index::SendCode, "/send-code", "POST", Sign::Unsigned, Token::NotRead, &C::SendCode},
        {Index::Unsubscribe, "/unsubscribe", "POST", Sign::Signed, Token::Required,
         &C::Unsubscribe},
        {Index::CouponCount, "/my-coupon-count", "GET", Sign::Signed, Token::Required,
         &C::CouponCount},
        {Index::ReportData, "/report-data", "POST", Sign::Unsigned, Token::NotRead, &C::ReportData},
        {Index::CheckTouristsLogin, "/check-tourists-login", "POST", Sign::Unsigned, Token::NotRead,
         &C::CheckTouristsLogin},
        {Index::AuthLogin, "/auth-login", "POST", Sign::Unsigned, Token::NotRead, &C::AuthLogin},
        {Index::CheckAuth, "/check-auth", "GET", Sign::Unsigned, Token::NotRead, &C::CheckAuth},
        {Index::CheckLogin, "/check-login", "GET", Sign::Signed, Token::Required, &C::CheckLogin},
        {Index::GenInviteCode, "/gen-invite-code", "POST", Sign::SignedWithToken, Token::Optional,
         &C::CreateInvicode},
        {Index::ActivityInfo, "/get-activity-info", "POST", Sign::Unsigned, Token::NotRead,
         &C::ActivityInfo},
        {Index::ActivityInfoForMember, "/get-activity-data", "POST", Sign::Signed, Token::Required,
         &C::ActivityInfoForMember},
        {Index::ActivityStatus, "/get-activity-status", "POST", Sign::Unsigned, Token::NotRead,
         &C::ActivityStatus},
        {Index::RewardReceipt, "/receive-reward", "POST", Sign::Signed, Token::Required,
         &C::ReceiveReward},
        {Index::ActivityReportData, "/activity-report-data", "POST", Sign::Signed, Token::Required,
         &C::ActivityReportData},
        {Index::SendSmsCode, "/send-sms-code", "POST", Sign::Unsigned, Token::NotRead,
         &C::SendSmsCode},
        {Index::PasswordReset, "/reset-password", "POST", Sign::Signed, Token::Required,
         &C::ResetPassword},
        {Index::CheckScanState, "/check-state", "POST", Sign::Unsigned, Token::NotRead,
         &C::CheckScanState},
        {Index::BindEmail, "/auth-bind-email", "POST", Sign::Unsigned, Token::NotRead,
         &C::BindEmail},
        {Index::CancelSubQuestion, "/unsubscribe-reason", "GET", Sign::Signed, Token::Required,
         &C::CancelSubQuestion},
    };
    return interfaces;
}

const CAccountInterfaces::STInterface *CAccountInterfaces::Find(const QString &path)
{
    // The comparison is exact and case-sensitive, so the path has to arrive without its query. An
    // unknown path gives null, which the caller must test before Reply.
    for (const STInterface &row : All()) {
        if (path == QLatin1String(row.path))
            return &row;
    }
    return nullptr;
}

STScriptedReply CAccountInterfaces::Reply(const STInterface &row, const QJsonObject &members,
                                          const std::optional<STSampleAccount> &account)
{
    // The signing and token rules have to be applied before this call. For a Token::Required row
    // the account must be filled, since several of those handlers read it unchecked.
    return (this->*row.answer)(members, account);
}

STScriptedReply CAccountInterfaces::Refusal(int code)
{
    return STScriptedReply::Json(code, kCodeTexts.value(code));
}

STScriptedReply CAccountInterfaces::LogIn(const QJsonObject &members, const Account &account)
{
    // The account tells that the request's token was accepted, so that same token goes back and no
    // new one is issued. This comes before any address, code or password is looked at.
    if (account)
        return SignedIn(*account, Text(members, "token"));
    // The presence of "mobile" decides, even when its value is empty; an "email" sent along with
    // it is then ignored and the e-mail test is skipped.
    const bool byMobile = members.contains("mobile");
    const QString address = Text(members, byMobile ? "mobile" : "email");
    if (!byMobile && !IsEmail(address))
        return Refusal(InvalidEmail);
    const QString code = Text(members, "code");
    std::optional<STSampleAccount> found = m_store.FindAccount(address);
    // A code outranks a password sent with it. Only this branch can go on without an existing
    // account; the password branch below refuses an unknown address.
    if (!code.isEmpty()) {
        // A first sign-in by code makes the account.
        if (!m_store.TakeCode(address, code))
            return Refusal(WrongCode);
        return SignedIn(found ? *found : m_store.AddAccount(NewAccount(address)));
    }
    if (!found)
        return Refusal(NoSuchAccount);
    // Without the empty test, an account made by a code sign-in could be entered with no password
    // at all, because empty text would equal the missing member. The values are compared just as
    // the client sent them.
    if (found->password.isEmpty() || found->password != Text(members, "password"))
        return Refusal(WrongPassword);
    return SignedIn(*found);
}

STScriptedReply CAccountInterfaces::LogOut(const QJsonObject &members, const Account &)
{
    // The token comes from the members, as the account doesn't carry it.
    m_store.ExpireToken(Text(members, "token"));
    return Ok();
}

STScriptedReply CAccountInterfaces::Register(const QJsonObject &members, const Account &)
{
    const QString email = Text(members, "email");
    if (!IsEmail(email))
        return Refusal(InvalidEmail);
    if (m_store.FindAccount(email))
        return Refusal(EmailRegistered);
    STSampleAccount account = NewAccount(email);
    account.password = Text(members, "password");
    account.firstName = Text(members, "first_name");
    account.lastName = Text(members, "last_name");
    // This is the last of three refusals, and all of them come before AddAccount, so a refused
    // registration leaves no account behind.
    if (account.password.isEmpty())
        return Refusal(OperationFailed);
    // The returned account replaces the local one because it carries the assigned id; the local
    // memberId is still 0 and would give the wrong member to IssueToken and the answer.
    account = m_store.AddAccount(account);
    return Ok(QJsonObject {{"email", account.email},
                           {"account_url", account.accountUrl},
                           {"member_id", MemberId(account)},
                           {"token", m_store.IssueToken(account.memberId)}});
}

STScriptedReply CAccountInterfaces::Permissions(const QJsonObject &, const Account &account)
{
    return Ok(account->benefits);
}

STScriptedReply CAccountInterfaces::SkuList(const QJsonObject &, const Account &)
{
    return Ok(m_store.Catalog().offers);
}

STScriptedReply CAccountInterfaces::MemberInfo(const QJsonObject &, const Account &account)
{
    return Ok(QJsonObject {{"vip_type", QString::number(account->vipType)},
                           {"vip_type_of_product", QString::number(account->vipTypeOfProduct)},
                           {"first_name", account->firstName},
                           {"email", account->email},
                           {"notice_email", account->noticeEmail},
                           {"mobile", account->mobile},
                           {"head_photo", account->headPhoto}});
}

STScriptedReply CAccountInterfaces::RecordTime(const QJsonObject &, const Account &)
{
    // Accepts the report and stores nothing.
    return Ok();
}

STScriptedReply CAccountInterfaces::SendCode(const QJsonObject &members, const Account &)
{
    const QString email = Text(members, "email");
    if (!IsEmail(email))
        return Refusal(InvalidEmail);
    // The code is issued whether or not an account has this address, which is what lets LogIn
    // create one from a code. The answer itself doesn't contain the code.
    m_store.IssueCode(email);
    return Ok();
}

STScriptedReply CAccountInterfaces::Unsubscribe(const QJsonObject &members, const Account &account)
{
    // The cancellation is tried on a copy first. An unknown id is thus refused before any code is
    // taken, and a wrong code leaves the stored account as it was.
    STSampleAccount changed = *account;
    if (!CancelBenefit(changed, Number(members, "type"), Text(members, "id")))
        return Refusal(OperationFailed);
    // A text-message code went to the mobile, an e-mail code to either address of the account.
    const QString code = Text(members, "code");
    // Any other value, or none, counts as an e-mail code.
    const bool bySms = Text(members, "code_type") == "sms";
    const bool codeTaken = bySms
        ? m_store.TakeCode(changed.mobile, code)
        : (m_store.TakeCode(changed.email, code) || m_store.TakeCode(changed.noticeEmail, code));
    if (!codeTaken)
        return Refusal(WrongCode);
    // Only now does the cancellation reach the store; later "/permissions" answers read the
    // benefits from there.
    m_store.UpdateAccount(changed);
    const STCancelCoupon coupon = m_store.Catalog().coupon;
    // The link parameters go out as one string holding compact JSON, not as a nested object, so
    // the client has to parse them a second time.
    const QByteArray linkParams = QJsonDocument(coupon.linkParams).toJson(QJsonDocument::Compact);
    return Ok(QJsonObject {{"name", coupon.name},
                           {"coupon_text", coupon.couponText},
                           {"link_params", QString::fromUtf8(linkParams)}});
}

STScriptedReply CAccountInterfaces::CouponCount(const QJsonObject &, const Account &account)
{
    return Ok(QJsonObject {{"count", QString::number(account->couponCount)}});
}

STScriptedReply CAccountInterfaces::ReportData(const QJsonObject &members, const Account &)
{
    return Ok(QJsonObject {{"tourists_code", m_store.GuestId(Text(members, "software_code"))}});
}

STScriptedReply CAccountInterfaces::CheckTouristsLogin(const QJsonObject &members, const Account &)
{
    // An unknown login code and a sign-in whose account can't be found both end in SignInPending,
    // so a polling client sees one "not yet" answer for either.
    const std::optional<STProviderSignIn> signIn
        = m_store.SignIn(Text(members, "software_login_code"));
    const std::optional<STSampleAccount> account
        = signIn ? m_store.Account(signIn->memberId) : std::nullopt;
    if (!account)
        return Refusal(SignInPending);
    // An account that still needs an address bound gets its token from the binding.
    const QString token = signIn->needBind ? QString() : m_store.IssueToken(account->memberId);
    // When "is_bind" is "1" the token is empty. Otherwise every successful poll asks the store for
    // a token again.
    return Ok(QJsonObject {{"software_login_code", signIn->loginCode},
                           {"token", token},
                           {"email", account->email},
                           {"is_bind", Flag(signIn->needBind)}});
}

STScriptedReply CAccountInterfaces::AuthLogin(const QJsonObject &members, const Account &)
{
    const QString loginCode = Text(members, "software_login_code");
    const QString provider = Text(members, "provider");
    // Both values are needed: the login code is what the client polls with later, and the provider
    // becomes part of the page address.
    if (loginCode.isEmpty() || provider.isEmpty())
        return Refusal(OperationFailed);
    const STProviderSignIn signIn = m_store.OpenSignIn(loginCode, provider);
    // The page address carries the sign-in state scrambled with the shared cipher key.
    const QByteArray params
        = QJsonDocument(QJsonObject {{"state", signIn.state}}).toJson(QJsonDocument::Compact);
    QUrlQuery query;
    // QUrlQuery leaves a plus sign as it is, and form decoding would read it as a space. Encoding
    // the scrambled text first turns "+" into "%2B", and the fully encoded output below keeps it
    // that way.
    query.addQueryItem(
        "params",
        QString::fromUtf8(QUrl::toPercentEncoding(
            CPublicFunction::getEncryptDecryptByte(QString::fromUtf8(params), m_cipherKey))));
    // The constructor takes no base address, so m_baseUrl must have been set before this runs for
    // the page address to be absolute.
    QUrl page(m_baseUrl + "/auth-page/" + provider);
    page.setQuery(query);
    return Ok(QJsonObject {{"url", page.toString(QUrl::FullyEncoded)}});
}

STScriptedReply CAccountInterfaces::CheckAuth(const QJsonObject &, const Account &)
{
    return Ok(QJsonObject {{"provider", QJsonArray::fromStringList(m_store.Catalog().providers)}});
}

STScriptedReply CAccountInterfaces::CheckLogin(const QJsonObject &, const Account &account)
{
    return Ok(QJsonObject {{"email", account->email},
                           {"account_url", account->accountUrl},
                           {"member_id", MemberId(*account)}});
}

STScriptedReply CAccountInterfaces::CreateInvicode(const QJsonObject &members, const Account &)
{
    const QString activity = Text(members, "activity_identifier");
    if (activity.isEmpty())
        return Refusal(OperationFailed);
    const STInviteCode invite = m_store.CreateInviteCode(activity);
    // The query starts from the one already in the address, so its items survive: "page?a=1"
    // becomes "page?a=1&invite_code=" plus the code. Starting from an empty query would drop
    // "a=1".
    QUrl address(Text(members, "url"));
    QUrlQuery query(address);
    query.addQueryItem("invite_code", invite.code);
    address.setQuery(query);
    return Ok(QJsonObject {{"invite_code", invite.code}, {"url", address.toString()}});
}

STScriptedReply CAccountInterfaces::ActivityInfo(const QJsonObject &members, const Account &)
{
    const QString activity = Text(members, "activity_identifier");
    if (activity.isEmpty())
        return Refusal(OperationFailed);
    // The activity isn't looked up: any name that isn't empty is reported back with status "1".
    return Ok(QJsonObject {{"activity_identifier", activity}, {"status", "1"}});
}

STScriptedReply CAccountInterfaces::ActivityInfoForMember(const QJsonObject &members,
                                                          const Account &)
{
    // The invite is found by its code alone; the signed-in member plays no part in the answer.
    const std::optional<STInviteCode> invite = m_store.InviteCode(Text(members, "invite_code"));
    if (!invite)
        return Refusal(InviteCodeInvalid);
    return Ok(QJsonObject {{"invite_code", invite->code},
                           {"activity_identifier", invite->activity},
                           {"reward_received", Flag(invite->rewardReceived)}});
}

STScriptedReply CAccountInterfaces::ActivityStatus(const QJsonObject &members, const Account &)
{
    const std::optional<STInviteCode> invite = m_store.InviteCode(Text(members, "invite_code"));
    // An unknown code is no error here, unlike in the other invite requests: it gives status "0",
    // the same as a code whose reward was received. Only an unused, known code gives "1".
    return Ok(QJsonObject {{"status", Flag(invite && !invite->rewardReceived)}});
}

STScriptedReply CAccountInterfaces::ReceiveReward(const QJsonObject &members, const Account &)
{
    const QString code = Text(members, "invite_code");
    // Testing for the code first keeps the two refusals apart, because ReceiveReward reports only
    // success or failure. After this test a failure can be answered as a reward received before.
    if (!m_store.InviteCode(code))
        return Refusal(InviteCodeInvalid);
    return m_store.ReceiveReward(code) ? Ok() : Refusal(RewardReceived);
}

STScriptedReply CAccountInterfaces::ActivityReportData(const QJsonObject &members, const Account &)
{
    // Only the invite code is checked; the reported data isn't kept.
    return m_store.InviteCode(Text(members, "invite_code")) ? Ok() : Refusal(InviteCodeInvalid);
}

STScriptedReply CAccountInterfaces::SendSmsCode(const QJsonObject &members, const Account &)
{
    const QString mobile = Text(members, "mobile");
    // Only emptiness is refused. The number must later be sent in the same form, since LogIn and
    // BindEmail pass it to TakeCode unchanged.
    if (mobile.isEmpty())
        return Refusal(OperationFailed);
    m_store.IssueCode(mobile);
    return Ok();
}

STScriptedReply CAccountInterfaces::ResetPassword(const QJsonObject &members,
                                                  const Account &account)
{
    STSampleAccount changed = *account;
    // An account without a password, as after a code sign-in, may set its first one without a
    // current password; its accepted token is enough.
    if (!changed.password.isEmpty() && changed.password != Text(members, "current_password"))
        return Refusal(WrongPassword);
    // The new value is put into the copy before it is tested, which is harmless because the store
    // is updated only after the test.
    changed.password = Text(members, "password");
    if (changed.password.isEmpty())
        return Refusal(OperationFailed);
    m_store.UpdateAccount(changed);
    return Ok();
}

STScriptedReply CAccountInterfaces::CheckScanState(const QJsonObject &members, const Account &)
{
    const std::optional<STProviderSignIn> signIn = m_store.SignInByState(Text(members, "state"));
    // A state nobody handed out reads as an expired code.
    if (!signIn)
        return Ok(QJsonObject {{"is_timeout", "1"}, {"is_scan_code", "0"}});
    // "requestId" is the login code the sign-in was opened with, the value "/check-tourists-login"
    // expects as "software_login_code".
    return Ok(QJsonObject {{"requestId", signIn->loginCode},
                           {"is_timeout", Flag(signIn->timedOut)},
                           {"is_scan_code", Flag(signIn->scanned)}});
}

STScriptedReply CAccountInterfaces::BindEmail(const QJsonObject &members, const Account &)
{
    const std::optional<STProviderSignIn> signIn = m_store.SignInByState(Text(members, "state"));
    const bool byMobile = members.contains("mobile");
    const QString address = Text(members, byMobile ? "mobile" : "email");
    // The state must belong to a sign-in opened by AuthLogin. This and the form of the address are
    // tested before the code is taken, so a malformed request is refused without touching it.
    if (!signIn || address.isEmpty())
        return Refusal(OperationFailed);
    if (!byMobile && !IsEmail(address))
        return Refusal(InvalidEmail);
    if (!m_store.TakeCode(address, Text(members, "code")))
        return Refusal(WrongCode);

    // The address joins the provider's account unless an account has it already.
    std::optional<STSampleAccount> target = m_store.FindAccount(address);
    // When an account already has the address, this block is skipped: the sign-in goes to that
    // account, whose data and password stay unchanged, and a password in the request is ignored.
    if (!target) {
        // If the sign-in already completed for member 7, say, that account is loaded and gains the
        // address. If no account is found for it, a new one is made with memberId 0.
        STSampleAccount bound = m_store.Account(signIn->memberId).value_or(NewAccount(address));
        (byMobile ? bound.mobile : bound.email) = address;
        // A password the provider's account has already is kept; the one in the request only fills
        // a gap and may itself be empty.
        if (bound.password.isEmpty())
            bound.password = Text(members, "password");
        // An id of 0 marks the account just made, which must be added to get its id. For member 7
        // the stored account is updated instead, so no second one appears.
        if (bound.memberId == 0)
            bound = m_store.AddAccount(bound);
        else
            m_store.UpdateAccount(bound);
        target = bound;
    }
    // From here on a poll with the login code leads to the target account, even if the sign-in had
    // pointed to another one. It needs the final memberId, so it must follow AddAccount.
    m_store.CompleteSignIn(signIn->loginCode, target->memberId, false);
    return Ok(QJsonObject {{"token", m_store.IssueToken(target->memberId)},
                           {"has_register_password", Flag(!target->password.isEmpty())}});
}

STScriptedReply CAccountInterfaces::CancelSubQuestion(const QJsonObject &, const Account &)
{
    return Ok(m_store.Catalog().reasons);
}

STScriptedReply CAccountInterfaces::SignedIn(const STSampleAccount &account, const QString &token)
{
    // A token passed in is returned as it is, which LogIn uses for a request already signed in;
    // empty text makes the store issue one. "has_register_password" tells the client whether a
    // password sign-in is possible for this account.
    return Ok(
        QJsonObject {{"token", token.isEmpty() ? m_store.IssueToken(account.memberId) : token},
                     {"email", account.email},
                     {"mobile", account.mobile},
                     {"account_url", account.accountUrl},
                     {"member_id", MemberId(account)},
                     {"has_register_password", Flag(!account.password.isEmpty())}});
}
