/*
 * Builds a made-up signed-in member of a chosen size for the benchmarks. The helpers nest: each
 * benefit holds one quantity item, which holds one price option, so the data grows linearly with
 * the count.
 */
#include "BenchMember.h"

namespace {

STLicenseItem PriceOption(int id)
{
    STLicenseItem option;
    option.item_name = "Top-up 100";
    option.real_price = "$9.99";
    option.virtual_price = "$14.99";
    option.buy_url = "https://shop.example/buy?item=" + QString::number(id) + "&lang=EN";
    option.average_day_price_text = "$0.33/day";
    option.average_price_text = "$0.10 each";
    return option;
}

// The numbers and the texts state the same quantity twice, 40 of 50, so change them together.
STPermissionItem Quantity(int id)
{
    STPermissionItem item;
    item.item_name = "Cloud exports";
    item.id = id;
    item.avalible_num = 40;
    item.total_num = 50;
    item.avalible_text = "40 left";
    item.total_text = "50 in all";
    item.unit = "exports";
    item.avalibleAndTotal_text = "40/50";
    item.button_type = 3;
    item.button_text = "Add more";
    item.item = {PriceOption(id)};
    return item;
}

STPermissionInfo Benefit(int id)
{
    STPermissionInfo benefit;
    benefit.id = id;
    benefit.subscribe_state = 1;
    benefit.avalible_state = 1;
    benefit.name = "Studio Pro " + QString::number(id);
    benefit.buy_url = "https://shop.example/renew?id=" + QString::number(id);
    benefit.expires = "2031-01-31 23:59:59";
    benefit.button_type = 1;
    benefit.button_text = "Renew";
    benefit.is_unsubscribe = 1;
    benefit.is_consumable = 0;
    // The id is multiplied by ten on its way down: benefit 3 gets quantity item 30, and the price
    // option inside it links to item=30.
    benefit.permission_item = {Quantity(id * 10)};
    return benefit;
}

} // namespace

STMemberInfo MemberWithBenefits(int count)
{
    STMemberInfo member;
    member.email = "bench.member@example.com";
    member.psw = "bench-password-value";
    member.url = "https://account.example/center";
    member.token = "bench-token";
    member.member_id = 4242;
    member.is_member_vip = true;
    member.is_product_vip = true;
    member.notify_email = "notify@example.com";
    member.member_name = "Bench Member";
    member.mobile = "+1 555 0100";
    // Ids start at 1, so a count of 2 gives benefits 1 and 2; zero or less leaves the list empty.
    for (int id = 1; id <= count; ++id)
        member.permission.append(Benefit(id));
    return member;
}
