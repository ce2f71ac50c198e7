#pragma once
// The member records: what the library knows about the member, passed between the service
// answers, the member files and the windows. Plain values; the member cache holds the live one.
// Field names follow the keys of the member data file, spelling included.

#include "kxmember_export.h"

#include <QString>
#include <QStringList>
#include <QVector>

// One price option of an offer or of a benefit's item.
struct KXMEMBER_EXPORT STLicenseItem
{
    QString item_name;
    QString real_price;
    QString virtual_price;
    QString buy_url;
    QString average_day_price_text;
    QString average_price_text;

    bool operator==(const STLicenseItem &other) const;
    bool operator!=(const STLicenseItem &other) const { return !(*this == other); }
};

// One offer that can be bought.
struct KXMEMBER_EXPORT STLicenseInfo
{
    QString license_name;
    int license_id = 0;
    QStringList license_features;
    QString add_des;
    QString button_text;
    QVector<STLicenseItem> item;
    int is_hot = -1;
    int license_day = -1;
    int is_consumable = -1;

    bool operator==(const STLicenseInfo &other) const;
    bool operator!=(const STLicenseInfo &other) const { return !(*this == other); }
};

// One item of a benefit: a quantity the member may use.
struct KXMEMBER_EXPORT STPermissionItem
{
    QString item_name;
    int id = 0;
    int avalible_num = 0;
    int total_num = 0;
    QString avalible_text;
    QString total_text;
    QString unit;
    QString avalibleAndTotal_text;
    int button_type = 0;
    QString button_text;
    QVector<STLicenseItem> item;

    bool operator==(const STPermissionItem &other) const;
    bool operator!=(const STPermissionItem &other) const { return !(*this == other); }
};

// One benefit or subscription, with its items, child benefits and attached offers.
struct KXMEMBER_EXPORT STPermissionInfo
{
    int id = 0;
    int subscribe_state = 0;
    int avalible_state = 0;
    QString name;
    QString buy_url;
    QString expires;
    int button_type = 0;
    QString button_text;
    int pay_channel = -1;
    int is_unsubscribe = -1;
    int is_consumable = -1;
    QVector<STPermissionItem> permission_item;
    QVector<STPermissionInfo> permission_add;
    QVector<STLicenseInfo> license_add;

    bool operator==(const STPermissionInfo &other) const;
    bool operator!=(const STPermissionInfo &other) const { return !(*this == other); }
};

// The member: account, profile, benefits and offers.
struct KXMEMBER_EXPORT STMemberInfo
{
    QString email;
    QString psw;
    QString url;
    QString token;
    int member_id = 0;
    bool is_member_vip = false;
    bool is_product_vip = false;
    QVector<STPermissionInfo> permission;
    QVector<STLicenseInfo> license;
    QString notify_email;
    QString member_name;
    QString mobile;

    // Empties the record for a sign-out; the offers list goes only when asked, the mobile
    // number stays until the next read of the member data file.
    void Clear(bool clearLicense);

    bool operator==(const STMemberInfo &other) const;
    bool operator!=(const STMemberInfo &other) const { return !(*this == other); }
};

// The offers list as the offers file keeps it, for visitors and members alike.
struct KXMEMBER_EXPORT NonTokenCache
{
    QVector<STLicenseInfo> license;

    bool operator==(const NonTokenCache &other) const { return license == other.license; }
    bool operator!=(const NonTokenCache &other) const { return !(*this == other); }
};
