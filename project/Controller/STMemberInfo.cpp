/*
 * Compares the member records by value and empties the member for a sign-out. Each Fields overload
 * ties all fields of its record into a tuple of references, and the equality operators compare two
 * such tuples. Nested lists compare through the same operators, so a change deep inside a benefit
 * makes the whole member unequal.
 */
#include "STMemberInfo.h"

#include <tuple>

namespace {

// A field added to a record must be added to its Fields overload too, or a change in it goes
// unnoticed. The tuple only refers to the record and must not outlive it.
auto Fields(const STLicenseItem &r)
{
    return std::tie(r.item_name, r.real_price, r.virtual_price, r.buy_url, r.average_day_price_text,
                    r.average_price_text);
}

auto Fields(const STLicenseInfo &r)
{
    return std::tie(r.license_name, r.license_id, r.license_features, r.add_des, r.button_text,
                    r.item, r.is_hot, r.license_day, r.is_consumable);
}

auto Fields(const STPermissionItem &r)
{
    return std::tie(r.item_name, r.id, r.avalible_num, r.total_num, r.avalible_text, r.total_text,
                    r.unit, r.avalibleAndTotal_text, r.button_type, r.button_text, r.item);
}

// permission_add holds records of this same type, so comparing it recurses. List order counts.
auto Fields(const STPermissionInfo &r)
{
    return std::tie(r.id, r.subscribe_state, r.avalible_state, r.name, r.buy_url, r.expires,
                    r.button_type, r.button_text, r.pay_channel, r.is_unsubscribe, r.is_consumable,
                    r.permission_item, r.permission_add, r.license_add);
}

auto Fields(const STMemberInfo &r)
{
    return std::tie(r.email, r.psw, r.url, r.token, r.member_id, r.is_member_vip, r.is_product_vip,
                    r.permission, r.license, r.notify_email, r.member_name, r.mobile);
}

} // namespace

bool STLicenseItem::operator==(const STLicenseItem &other) const
{
    return Fields(*this) == Fields(other);
}

bool STLicenseInfo::operator==(const STLicenseInfo &other) const
{
    return Fields(*this) == Fields(other);
}

bool STPermissionItem::operator==(const STPermissionItem &other) const
{
    return Fields(*this) == Fields(other);
}

bool STPermissionInfo::operator==(const STPermissionInfo &other) const
{
    return Fields(*this) == Fields(other);
}

bool STMemberInfo::operator==(const STMemberInfo &other) const
{
    return Fields(*this) == Fields(other);
}

void STMemberInfo::Clear(bool clearLicense)
{
    email.clear();
    psw.clear();
    token.clear();
    url.clear();
    member_id = 0;
    is_member_vip = false;
    is_product_vip = false;
    permission.clear();
    if (clearLicense)
        license.clear();
    notify_email.clear();
    member_name.clear();
}
