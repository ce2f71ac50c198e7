#pragma once
// Realistic sample data for the account service, in the wire shape the library's parsers read:
// a member with a profile, benefits and coupons, the product's offers, the cancellation reasons.

#include "AccountServiceRecords.h"

#include <QJsonArray>

class CAccountSamples
{
public:
    CAccountSamples() = delete;

    // A VIP member with the sample benefits, two coupons and the sample head photo (PhotoPath(),
    // which the store turns into an address on its service); passwordValue as the client sends it.
    static STSampleAccount Member(const QString &email, const QString &passwordValue);
    // Where the service serves HeadPhoto(), a PNG drawn here.
    static QString PhotoPath();
    static QByteArray HeadPhoto();

    // "/permissions" entries: an automatic subscription (cancellable in the program, with items,
    // a child benefit and an attached offer) and an expired consumable bought through Apple.
    static QJsonArray Benefits();
    // Three offers with feature lines, a note line and price options; three cancellation
    // reasons; the coupon offered after a cancellation; the providers google, apple, facebook.
    static STCatalog Catalog();
};
