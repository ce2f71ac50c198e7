/*
 * Builds member records from the inside out: price options go into items and offers, items into
 * benefits, and benefits and offers into a whole member. Values are fixed apart from the id and
 * tag passed in, so two calls with the same arguments give equal records and a round trip can be
 * compared field by field.
 */
#include "CMemberSamples.h"

STLicenseItem CMemberSamples::PriceOption(const QString &tag)
{
    STLicenseItem option;
    option.item_name = tag + " monthly";
    option.real_price = QString::fromUtf8("¥12.00");
    option.virtual_price = "$20";
    // The tag goes into the address as it is, without percent-encoding, so a tag with a space
    // leaves a space in the URL.
    option.buy_url = "https://shop.example/buy?option=" + tag + "&lang=EN";
    option.average_day_price_text = "0.40";
    option.average_price_text = tag + " average";
    return option;
}

STPermissionItem CMemberSamples::Item(int id, const QString &tag)
{
    STPermissionItem item;
    item.item_name = tag;
    item.id = id;
    item.avalible_num = 0;
    item.total_num = 100;
    item.avalible_text = "0 left";
    item.total_text = "100 in all";
    item.unit = "pages";
    item.avalibleAndTotal_text = "0/100";
    item.button_type = 3;
    item.button_text = "Add more";
    // The suffixes tell the two options apart: tag "Pro item" gives "Pro item-a monthly" and "Pro
    // item-b monthly".
    item.item = {PriceOption(tag + "-a"), PriceOption(tag + "-b")};
    return item;
}

STLicenseInfo CMemberSamples::Offer(int id, const QString &tag)
{
    STLicenseInfo offer;
    offer.license_name = tag;
    offer.license_id = id;
    offer.license_features = QStringList {"First line", "", QString::fromUtf8("Dritte Zeile ü")};
    offer.add_des = "Cancel any time";
    offer.button_text = "Buy now";
    offer.item = {PriceOption(tag)};
    offer.is_hot = -1;
    offer.license_day = 365;
    offer.is_consumable = 0;
    return offer;
}

STPermissionInfo CMemberSamples::Benefit(int id, const QString &tag)
{
    STPermissionInfo benefit;
    benefit.id = id;
    benefit.subscribe_state = 1;
    benefit.avalible_state = 1;
    benefit.name = tag;
    benefit.buy_url = "https://shop.example/renew?id=" + QString::number(id);
    benefit.expires = "2031-05-01 23:59:59";
    benefit.button_type = 1;
    benefit.button_text = "Cancel subscription";
    benefit.pay_channel = -1;
    benefit.is_unsubscribe = 1;
    benefit.is_consumable = 0;
    // The item ids are 11 and -12 in every benefit, so items of different benefits can be told
    // apart only by their tags.
    benefit.permission_item = {Item(11, tag + " item"), Item(-12, tag + " other item")};
    return benefit;
}

STPermissionInfo CMemberSamples::BenefitWithChildren(int id, const QString &tag)
{
    STPermissionInfo benefit = Benefit(id, tag);
    // The child comes from Benefit, so nesting stops one level down.
    benefit.permission_add = {Benefit(id + 1, tag + " child")};
    benefit.license_add = {Offer(id + 2, tag + " offer")};
    return benefit;
}

STMemberInfo CMemberSamples::FullMember()
{
    STMemberInfo info;
    info.email = "member@example.com";
    info.psw = "round-trip-psw";
    info.url = "https://account.example/center?uid=77&lang=EN";
    info.token = "round-trip-token";
    info.member_id = 123456;
    info.is_member_vip = true;
    info.is_product_vip = false;
    // "Pro" with id 1 brings a child with id 2 and an offer with id 3, so the ids 5 and 9 used
    // here do not clash with them.
    info.permission = {BenefitWithChildren(1, "Pro"), Benefit(5, "Cloud")};
    info.license = {Offer(9, "Lifetime")};
    info.notify_email = "notify@example.com";
    info.member_name = "Ada";
    info.mobile = "+44 20 7946 0000";
    return info;
}

STMemberInfo CMemberSamples::MemberWithBenefits(int count)
{
    STMemberInfo member = FullMember();
    member.license.clear();
    member.permission.clear();
    // Ids run from 1 to count; a count of 0 or less leaves the member without benefits.
    for (int id = 1; id <= count; ++id) {
        STPermissionInfo benefit = Benefit(id, "Studio Pro " + QString::number(id));
        // Benefit builds two items with two options each; the cuts keep the first of both. For id
        // 3 that is "Studio Pro 3 item" with the option tagged "Studio Pro 3 item-a".
        benefit.permission_item.resize(1);
        benefit.permission_item[0].item.resize(1);
        member.permission.append(benefit);
    }
    return member;
}
