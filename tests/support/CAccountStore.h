#pragma once
// The account service's data in memory: accounts, the tokens issued at sign-in, verification
// codes, provider sign-ins, invite codes and the product's catalogue. Owned by CAccountService;
// the test seeds and reads it. Every method may be called from any thread.

#include "AccountServiceRecords.h"

#include <QHash>
#include <QJsonArray>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class CAccountStore
{
public:
    // No account yet; the catalogue of CAccountSamples::Catalog().
    CAccountStore();

    // The address of the service that serves the store: a head photo given as a path is there.
    void SetServiceAddress(const QString &baseUrl) { m_serviceAddress = baseUrl; }
    // Stores the account (a member id of 0 gets the next free one, a head photo given as a path
    // the service's address) and returns it as stored.
    STSampleAccount AddAccount(const STSampleAccount &account);
    std::optional<STSampleAccount> Account(qint64 memberId) const;
    // The account with this e-mail address (any case) or mobile number.
    std::optional<STSampleAccount> FindAccount(const QString &address) const;
    // Replaces the account with the same member id; false when there is none.
    bool UpdateAccount(const STSampleAccount &account);

    // A new token for the account, valid until signed out or expired.
    QString IssueToken(qint64 memberId);
    std::optional<STSampleAccount> AccountForToken(const QString &token) const;
    // Makes the token unknown, as a sign-out or its expiry does.
    void ExpireToken(const QString &token);

    // A new six-digit verification code for an e-mail address or mobile number.
    QString IssueCode(const QString &address);
    // The last code sent to the address and not used yet; empty when none.
    QString LastCode(const QString &address) const;
    // Uses the code up when it is the address's last one.
    bool TakeCode(const QString &address, const QString &code);

    STCatalog Catalog() const;
    void SetCatalog(const STCatalog &catalog);

    // The guest id of a guest identifier, the same one on every report.
    QString GuestId(const QString &softwareCode);

    // Opens (or reopens, with a new state) the sign-in under the client's sign-in code.
    STProviderSignIn OpenSignIn(const QString &loginCode, const QString &provider);
    std::optional<STProviderSignIn> SignIn(const QString &loginCode) const;
    std::optional<STProviderSignIn> SignInByState(const QString &state) const;
    // What the person at the phone or browser does; false when no such sign-in is open.
    bool MarkScanned(const QString &loginCode);
    bool ExpireScan(const QString &loginCode);
    bool CompleteSignIn(const QString &loginCode, qint64 memberId, bool needBind);

    STInviteCode CreateInviteCode(const QString &activity);
    std::optional<STInviteCode> InviteCode(const QString &code) const;
    // Marks the reward of a known code received; false when it was received before.
    bool ReceiveReward(const QString &code);

private:
    // Applies change to the open sign-in; false when there is none.
    bool ChangeSignIn(const QString &loginCode,
                      const std::function<void(STProviderSignIn &)> &change);

    mutable QMutex m_mutex;
    QMap<qint64, STSampleAccount> m_accounts;
    qint64 m_nextMemberId = 10001;
    QString m_serviceAddress;
    QHash<QString, qint64> m_tokens;
    QHash<QString, QString> m_codes; // address in lower case -> code
    STCatalog m_catalog;
    QHash<QString, QString> m_guestIds;
    QHash<QString, STProviderSignIn> m_signIns; // by sign-in code
    QHash<QString, STInviteCode> m_inviteCodes;
};
