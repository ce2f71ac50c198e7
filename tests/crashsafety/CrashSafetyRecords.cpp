/*
 * Builds member records and offer lists purely from a generation number, so the process that
 * writes them and the test that reads them back can each make equal copies without passing data
 * between them.
 */
#include "CrashSafetyRecords.h"

namespace {

STLicenseInfo Offer(int generation, int index)
{
    STLicenseInfo offer;
    offer.license_id = index;
    offer.license_name = QString("Offer %1 of generation %2").arg(index).arg(generation);
    // Generation 0 repeats 'a' 200 times and generation 1 repeats 'b', so a list mixing offers of
    // both equals neither.
    offer.license_features = QStringList{QString(200, QChar('a' + generation)), "feature"};
    offer.item = {STLicenseItem{"Monthly", "9.99", "12.99", "https://shop.test/buy", "", ""}};
    return offer;
}

} // namespace

STMemberInfo GenerationMember(int generation)
{
    STMemberInfo member;
    member.email = QString("generation%1@example.com").arg(generation);
    member.url = "https://account.test/";
    member.member_id = 1000 + generation;
    member.member_name = QString("Member %1").arg(generation);
    for (int i = 0; i < 40; ++i) {
        STPermissionInfo benefit;
        benefit.id = i;
        benefit.name = QString("Benefit %1 of generation %2").arg(i).arg(generation);
        benefit.expires = "2030-01-01";
        member.permission.append(benefit);
    }
    return member;
}

NonTokenCache GenerationOffers(int generation)
{
    NonTokenCache cache;
    for (int i = 0; i < 30; ++i)
        cache.license.append(Offer(generation, i));
    return cache;
}
