#include "CAccountStore.h"

#include "CAccountSamples.h"

#include <QMutexLocker>
#include <QRandomGenerator>
#include <QUuid>

namespace {

// 32 random hex digits.
QString RandomHex()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

QString CodeKey(const QString &address)
{
    return address.trimmed().toLower();
}

} // namespace

CAccountStore::CAccountStore()
    : m_catalog(CAccountSamples::Catalog())
{ }

STSampleAccount CAccountStore::AddAccount(const STSampleAccount &account)
{
    QMutexLocker locker(&m_mutex);
    STSampleAccount stored = account;
    if (stored.memberId == 0)
        stored.memberId = m_nextMemberId;
    if (stored.headPhoto.startsWith('/'))
        stored.headPhoto.prepend(m_serviceAddress);
    m_nextMemberId = qMax(m_nextMemberId, stored.memberId + 1);
    m_accounts.insert(stored.memberId, stored);
    return stored;
}

std::optional<STSampleAccount> CAccountStore::Account(qint64 memberId) const
{
    QMutexLocker locker(&m_mutex);
    const auto found = m_accounts.constFind(memberId);
    return found == m_accounts.constEnd() ? std::nullopt : std::optional<STSampleAccount>(*found);
}

std::optional<STSampleAccount> CAccountStore::FindAccount(const QString &address) const
{
    QMutexLocker locker(&m_mutex);
    const QString wanted = address.trimmed();
    for (const STSampleAccount &account : m_accounts) {
        // The isEmpty checks keep an empty address from matching an account that has no e-mail or
        // mobile. The map runs in member id order, so the lowest id wins when several accounts
        // match.
        const bool byEmail
            = !account.email.isEmpty() && account.email.compare(wanted, Qt::CaseInsensitive) == 0;
        const bool byMobile = !account.mobile.isEmpty() && account.mobile == wanted;
        if (byEmail || byMobile)
            return account;
    }
    return std::nullopt;
}

bool CAccountStore::UpdateAccount(const STSampleAccount &account)
{
    QMutexLocker locker(&m_mutex);
    if (!m_accounts.contains(account.memberId))
        return false;
    m_accounts.insert(account.memberId, account);
    return true;
}

QString CAccountStore::IssueToken(qint64 memberId)
{
    QMutexLocker locker(&m_mutex);
    const QString token = RandomHex();
    // Adds to the member's tokens without replacing earlier ones, so several sign-ins can be valid
    // at once. The member id is not checked until AccountForToken.
    m_tokens.insert(token, memberId);
    return token;
}

std::optional<STSampleAccount> CAccountStore::AccountForToken(const QString &token) const
{
    QMutexLocker locker(&m_mutex);
    const auto member = m_tokens.constFind(token);
    if (token.isEmpty() || member == m_tokens.constEnd() || !m_accounts.contains(*member))
        return std::nullopt;
    // Read afresh on each call, so a token shows the account as UpdateAccount last left it.
    return m_accounts.value(*member);
}

void CAccountStore::ExpireToken(const QString &token)
{
    QMutexLocker locker(&m_mutex);
    m_tokens.remove(token);
}

QString CAccountStore::IssueCode(const QString &address)
{
    QMutexLocker locker(&m_mutex);
    // Draws 0 to 999999 and pads on the left, so 42 becomes "000042". A new code replaces the
    // address's earlier one.
    const QString code
        = QString::number(QRandomGenerator::global()->bounded(1000000)).rightJustified(6, '0');
    m_codes.insert(CodeKey(address), code);
    return code;
}

QString CAccountStore::LastCode(const QString &address) const
{
    QMutexLocker locker(&m_mutex);
    return m_codes.value(CodeKey(address));
}

bool CAccountStore::TakeCode(const QString &address, const QString &code)
{
    QMutexLocker locker(&m_mutex);
    const QString key = CodeKey(address);
    // An address without a code yields an empty string, which would equal an empty code; the
    // isEmpty check turns that down. A wrong code leaves the stored one usable.
    if (code.isEmpty() || m_codes.value(key) != code)
        return false;
    m_codes.remove(key);
    return true;
}

STCatalog CAccountStore::Catalog() const
{
    QMutexLocker locker(&m_mutex);
    return m_catalog;
}

void CAccountStore::SetCatalog(const STCatalog &catalog)
{
    QMutexLocker locker(&m_mutex);
    m_catalog = catalog;
}

QString CAccountStore::GuestId(const QString &softwareCode)
{
    QMutexLocker locker(&m_mutex);
    auto found = m_guestIds.find(softwareCode);
    // Numbers follow the count of known guests: the first gets 50001, the second 50002. Entries
    // are never removed, so no number comes up twice.
    if (found == m_guestIds.end())
        found = m_guestIds.insert(softwareCode, QString::number(50001 + m_guestIds.size()));
    return *found;
}

STProviderSignIn CAccountStore::OpenSignIn(const QString &loginCode, const QString &provider)
{
    QMutexLocker locker(&m_mutex);
    STProviderSignIn signIn;
    signIn.loginCode = loginCode;
    signIn.provider = provider;
    signIn.state = RandomHex();
    // Reopening replaces the whole record, so the earlier progress is gone and the earlier state
    // no longer finds it.
    m_signIns.insert(loginCode, signIn);
    return signIn;
}

std::optional<STProviderSignIn> CAccountStore::SignIn(const QString &loginCode) const
{
    QMutexLocker locker(&m_mutex);
    const auto found = m_signIns.constFind(loginCode);
    return found == m_signIns.constEnd() ? std::nullopt : std::optional<STProviderSignIn>(*found);
}

std::optional<STProviderSignIn> CAccountStore::SignInByState(const QString &state) const
{
    QMutexLocker locker(&m_mutex);
    for (const STProviderSignIn &signIn : m_signIns) {
        if (!state.isEmpty() && signIn.state == state)
            return signIn;
    }
    return std::nullopt;
}

bool CAccountStore::MarkScanned(const QString &loginCode)
{
    return ChangeSignIn(loginCode, [](STProviderSignIn &signIn) { signIn.scanned = true; });
}

bool CAccountStore::ExpireScan(const QString &loginCode)
{
    return ChangeSignIn(loginCode, [](STProviderSignIn &signIn) { signIn.timedOut = true; });
}

bool CAccountStore::CompleteSignIn(const QString &loginCode, qint64 memberId, bool needBind)
{
    // Account() has released the lock before ChangeSignIn takes it. Accounts are never removed, so
    // the check still holds by then.
    if (!Account(memberId))
        return false;
    return ChangeSignIn(loginCode, [memberId, needBind](STProviderSignIn &signIn) {
        signIn.memberId = memberId;
        signIn.needBind = needBind;
    });
}

STInviteCode CAccountStore::CreateInviteCode(const QString &activity)
{
    QMutexLocker locker(&m_mutex);
    // The code is eight upper-case characters, and InviteCode and ReceiveReward look it up exactly
    // as spelled.
    STInviteCode invite {RandomHex().left(8).toUpper(), activity, false};
    m_inviteCodes.insert(invite.code, invite);
    return invite;
}

std::optional<STInviteCode> CAccountStore::InviteCode(const QString &code) const
{
    QMutexLocker locker(&m_mutex);
    const auto found = m_inviteCodes.constFind(code);
    return found == m_inviteCodes.constEnd() ? std::nullopt : std::optional<STInviteCode>(*found);
}

bool CAccountStore::ReceiveReward(const QString &code)
{
    QMutexLocker locker(&m_mutex);
    const auto found = m_inviteCodes.find(code);
    // Test and set happen under one lock, so of two threads claiming the same code only one gets
    // true.
    if (found == m_inviteCodes.end() || found->rewardReceived)
        return false;
    found->rewardReceived = true;
    return true;
}

bool CAccountStore::ChangeSignIn(const QString &loginCode,
                                 const std::function<void(STProviderSignIn &)> &change)
{
    QMutexLocker locker(&m_mutex);
    const auto found = m_signIns.find(loginCode);
    if (found == m_signIns.end())
        return false;
    // Runs with the mutex held: change must not call back into the store, or it would deadlock.
    change(*found);
    return true;
}
