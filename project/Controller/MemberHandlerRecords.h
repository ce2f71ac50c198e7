#pragma once
// The records of the request handler's interface: the result its signals hand to the windows
// and the facade, and the web pages whose addresses it builds.

#include <QMetaType>
#include <QString>

// One result of the account service as the windows see it.
struct CommonResponseData
{
    // The caller's request id (activity name or invite code for the activity calls), or the
    // request object's id; empty when the interface carries none.
    QString requestTag;
    // The service's "code", or 199 (no usable answer), 500 (timed out), 501 (cancelled).
    int code = 199;
    // The service's "msg" on the request-object road; empty on the client road.
    QString message;
};
Q_DECLARE_METATYPE(CommonResponseData)

// The web pages of the account site that CMemberHandler::GetUrl builds addresses for.
enum ENUrlType : int
{
    PageAccountCenter = 0,
    PagePasswordReset = 1,
    PageTerms = 2,
    PagePrivacyPolicy = 3,
    PageSignUp = 4,
    PageCoupons = 5,
    PageUserGuide = 6,
    PageAccountInformation = 7,
};
