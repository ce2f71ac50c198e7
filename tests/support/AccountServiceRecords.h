#pragma once
// The records the account service keeps: members, sign-ins through a provider, invite codes and
// the fixed values it shares with the library. Held by CAccountStore; the tests seed them.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// One member account. Numbers travel as decimal text in the answers, as the library reads them.
struct STSampleAccount
{
    qint64 memberId = 0; // 0: the store gives the next free id
    QString email;
    // The password value exactly as the client sends it (the MD5 hex or Base64 text of the
    // salted password); empty when the account has none, as after a code or provider sign-up.
    QString password;
    QString mobile;
    QString firstName;
    QString lastName;
    QString noticeEmail;
    int vipType = 1; // 2: a member VIP
    int vipTypeOfProduct = 1; // 2: a VIP of this product
    QString headPhoto;
    QString accountUrl;
    QJsonArray benefits; // the "data" entries of "/permissions"
    int couponCount = 0;
};

// The coupon "/unsubscribe" offers after a cancellation.
struct STCancelCoupon
{
    QString name;
    QString couponText;
    QJsonObject linkParams; // sent as the text of this object
};

// What the service offers everybody, signed in or not.
struct STCatalog
{
    QJsonArray offers; // the "data" entries of "/sku-list"
    QJsonArray reasons; // the "data" entries of "/unsubscribe-reason"
    STCancelCoupon coupon;
    QStringList providers; // "/check-auth"
};

// A sign-in through a provider page or a QR code, opened by "/auth-login" under the client's
// sign-in code, completed by the test (CAccountStore::CompleteSignIn) or by "/auth-bind-email".
struct STProviderSignIn
{
    QString loginCode; // "software_login_code"
    QString provider;
    QString state; // handed out inside the page address, polled by "/check-state"
    bool scanned = false;
    bool timedOut = false;
    qint64 memberId = 0; // the account it completed for; 0 while it waits
    bool needBind = false; // completed, but the account still needs an e-mail or mobile bound
};

// An invite code of an activity, made by "/gen-invite-code".
struct STInviteCode
{
    QString code;
    QString activity;
    bool rewardReceived = false;
};

// The fixed values the service shares with the library.
struct STServiceKeys
{
    QByteArray signSuffix; // "Service/SignSuffix": the tail of every signature
    QByteArray cipherKey; // "Cipher/Key": scrambles the "params" of a provider page address

    bool IsValid() const { return !signSuffix.isEmpty() && !cipherKey.isEmpty(); }

    // The values the library itself reads (CMemberKeys, the host bundle's "conf/keys.ini").
    static STServiceKeys FromMemberKeys();
    // The values of a keys.ini elsewhere; nothing when the file lacks one of them.
    static std::optional<STServiceKeys> FromFile(const QString &path);
};
