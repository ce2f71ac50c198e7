#pragma once
// The result of every activity call of the facade and the first argument of its activity
// signals. The numbers belong to the host interface and never change.

#include <QMetaType>

enum ENActivityRelatedErrorType : int
{
    // Accepted and sent (at the call), or answered 200 (in a signal).
    ActivityOk = 0,
    // Failed: a time-out, a cancel, an unusable answer or a code not listed here.
    ActivityFailed = -1,
    // The call needs the member's token and none is stored.
    ActivityNotLoggedIn = -2,
    ActivityEmptyName = -3,
    // The service's activity codes.
    ActivityCode484 = -4,
    ActivityCode486 = -5,
    ActivityCode481 = -6,
    ActivityCode483 = -7,
    ActivityCode489 = -8,
    ActivityCode492 = -9,
    ActivityCode490 = -10,
    ActivityEmptyInvicode = -11,
};
Q_DECLARE_METATYPE(ENActivityRelatedErrorType)
