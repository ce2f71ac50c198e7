#pragma once
// Sample member records as the library keeps them in memory and in its member files: one
// builder for the tests, the benchmarks and the fuzz seeds. Texts carry their tag, so records
// built with different tags differ in every text.

#include "STMemberInfo.h"

class CMemberSamples
{
public:
    CMemberSamples() = delete;

    // A price option with non-ASCII and query characters in its texts.
    static STLicenseItem PriceOption(const QString &tag);
    // A quantity item with two price options.
    static STPermissionItem Item(int id, const QString &tag);
    // An offer with three feature lines (one empty, one non-ASCII) and one price option.
    static STLicenseInfo Offer(int id, const QString &tag);
    // A subscription benefit with two quantity items, no child benefit and no attached offer.
    static STPermissionInfo Benefit(int id, const QString &tag);
    // The benefit with a child benefit (id + 1) and an attached offer (id + 2).
    static STPermissionInfo BenefitWithChildren(int id, const QString &tag);

    // A signed-in member with every field set: a benefit with children, a plain one and an offer.
    static STMemberInfo FullMember();
    // FullMember's account and profile with that many benefits, each with one quantity item that
    // has one price option, and no offers: what the member data file holds whole.
    static STMemberInfo MemberWithBenefits(int count);
};
