#pragma once
// The member cache's own records: sign-in providers, invite-code missions, the guest identity
// and the cancellation reasons. Plain values; CCacheMemberData holds the live ones.

#include <QString>
#include <QVector>

// An external sign-in provider.
enum ENThirdLoginType : int
{
    ThirdLoginGoogle = 0,
    ThirdLoginApple = 1,
    ThirdLoginFacebook = 2,
    ThirdLoginWeChat = 3,
};

// What a one-shot invite code from the host is used for.
enum ENMissionType : int
{
    // Sent with the next sign-in or sign-up request that has no code of its own.
    MissionLoginOrRegister = 0,
    // Appended to the next purchase page address.
    MissionPurchase = 1,
};

struct STGuestInfo
{
    // Returned by the account service for the guest report.
    QString guest_id;
    // The machine's guest identifier of "guestinfo.json".
    QString guest_uuid;
};

// One cancellation reason the account service offers.
struct STReasonInfo
{
    QString text;
    // 1 is the free-text other reason.
    int id = 0;
};

// The reasons ticked in the cancellation questionnaire.
struct STReportReasonInfo
{
    QVector<int> reason_ids;
    QString other_text;
};
