/*
 * Turns the "data" array of two service answers into member records. Tables pair each JSON key
 * with a record field and the way its value is sent, and ReadFields walks such a table, so most
 * keys are handled by a table entry and not by code. The Read functions add the nested arrays on
 * top: parsePermissionInfo builds benefits with items, child benefits and offers and hands the
 * list to CParseMemberInfo, while parseLicenseInfo appends offers to the caller's list. Values of
 * an unexpected type never stop the reading; they become empty texts, zeros or empty lists.
 */
#include "ParseServiceAnswer.h"

#include "CParseMemberInfo.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <vector>

namespace {

// How the service sends a value: a text, a decimal integer inside a text, or a JSON number.
// A value of another type reads as the empty text or 0.
enum class ENValueKind { Text, NumberText, Number };

// Ties one JSON key to one field of Record through a member pointer. Exactly one of text and
// number is set, and ReadFields tests text to tell which; with both null it would write through a
// null member pointer.
template<typename Record>
struct STAnswerField
{
    const char *key;
    ENValueKind kind;
    QString Record::*text;
    int Record::*number;
};

template<typename Record>
using AnswerFields = std::vector<STAnswerField<Record>>;

// This helper and the two after it keep the kind and the filled pointer in step, which a
// hand-written entry could get wrong.
template<typename Record>
STAnswerField<Record> Text(const char *key, QString Record::*field)
{
    return {key, ENValueKind::Text, field, nullptr};
}

template<typename Record>
STAnswerField<Record> NumberText(const char *key, int Record::*field)
{
    return {key, ENValueKind::NumberText, nullptr, field};
}

template<typename Record>
STAnswerField<Record> Number(const char *key, int Record::*field)
{
    return {key, ENValueKind::Number, nullptr, field};
}

// The first list is taken by value, so the shared table passed in stays as it is and only the copy
// grows.
template<typename Record>
AnswerFields<Record> Joined(AnswerFields<Record> fields, const AnswerFields<Record> &more)
{
    fields.insert(fields.end(), more.begin(), more.end());
    return fields;
}

// A number is not printed into text: 5 sent without quotes reads as empty.
QString ReadText(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString();
}

// The kinds are strict both ways. As NumberText, "12" gives 12 but a bare 12 gives 0; as Number it
// is the reverse. A fraction gives 0 under either kind.
int ReadNumber(const QJsonValue &value, ENValueKind kind)
{
    if (kind == ENValueKind::Number)
        return value.isDouble() ? value.toInt() : 0;
    if (!value.isString())
        return 0;
    // Text that is no whole decimal number, or one too large for int, clears ok and reads as 0.
    bool ok = false;
    const int number = value.toString().toInt(&ok, 10);
    return ok ? number : 0;
}

// Writes every field of the table, also when its key is absent: is_hot starts at -1 in
// STLicenseInfo but becomes 0 if a listed offer lacks the key. A field outside the table keeps its
// default, so is_hot of an attached offer stays -1.
template<typename Record>
void ReadFields(const QJsonObject &object, Record &record, const AnswerFields<Record> &fields)
{
    for (const STAnswerField<Record> &field : fields) {
        const QJsonValue value = object.value(field.key);
        if (field.text)
            record.*field.text = ReadText(value);
        else
            record.*field.number = ReadNumber(value, field.kind);
    }
}

// A child benefit ("alone_data") carries all of these, a benefit also its consumable flag.
const AnswerFields<STPermissionInfo> kChildBenefitFields = {
    NumberText("id", &STPermissionInfo::id),
    Text("permissions_name", &STPermissionInfo::name),
    Text("failure_time_text", &STPermissionInfo::expires),
    NumberText("status", &STPermissionInfo::avalible_state),
    NumberText("automatically_subscribe", &STPermissionInfo::subscribe_state),
    NumberText("button_type", &STPermissionInfo::button_type),
    Text("button_text", &STPermissionInfo::button_text),
    Text("buy_url", &STPermissionInfo::buy_url),
    NumberText("pay_channel", &STPermissionInfo::pay_channel),
    NumberText("is_unsubscribe", &STPermissionInfo::is_unsubscribe),
};
// Joined copies kChildBenefitFields during start-up, and objects of one source file are
// initialised in the order they stand. This table must therefore stay below the one it extends, as
// must the other joined tables.
const AnswerFields<STPermissionInfo> kBenefitFields = Joined(
        kChildBenefitFields, {NumberText("is_consumable", &STPermissionInfo::is_consumable)});

// The one item of a child benefit carries the quantities, an item of "self_data" more.
const AnswerFields<STPermissionItem> kQuantityFields = {
    Text("permissions_name", &STPermissionItem::item_name),
    NumberText("surplus_num", &STPermissionItem::avalible_num),
    NumberText("total_num", &STPermissionItem::total_num),
    Text("surplus_num_text", &STPermissionItem::avalible_text),
    Text("total_num_text", &STPermissionItem::total_text),
    Text("unit", &STPermissionItem::unit),
    Text("available_text", &STPermissionItem::avalibleAndTotal_text),
};
const AnswerFields<STPermissionItem> kItemFields = Joined(
        kQuantityFields, {NumberText("id", &STPermissionItem::id),
                          NumberText("button_type", &STPermissionItem::button_type),
                          Text("button_text", &STPermissionItem::button_text)});

// A benefit item's price option is a link only; an offer's has its prices too.
const AnswerFields<STLicenseItem> kPriceLinkFields = {
    Text("func_name", &STLicenseItem::item_name),
    Text("buy_url", &STLicenseItem::buy_url),
};
const AnswerFields<STLicenseItem> kPriceFields = Joined(
        kPriceLinkFields, {Text("actual_price_text", &STLicenseItem::real_price),
                           Text("virtual_price_text", &STLicenseItem::virtual_price),
                           Text("average_price_text", &STLicenseItem::average_price_text),
                           Text("average_day_price_text", &STLicenseItem::average_day_price_text)});

// An offer attached to a benefit sends its id as a JSON number, one of the offers list in a text.
const AnswerFields<STLicenseInfo> kAttachedOfferFields = {
    Text("name", &STLicenseInfo::license_name),
    Number("feature_id", &STLicenseInfo::license_id),
    Text("button_text", &STLicenseInfo::button_text),
};
const AnswerFields<STLicenseInfo> kOfferFields = {
    Text("name", &STLicenseInfo::license_name),
    NumberText("feature_id", &STLicenseInfo::license_id),
    NumberText("is_hot", &STLicenseInfo::is_hot),
    NumberText("license_day", &STLicenseInfo::license_day),
    NumberText("is_consumable", &STLicenseInfo::is_consumable),
};

// Nested entries that are not objects read as objects without keys.
template<typename Record>
QVector<Record> ReadEntries(const QJsonValue &array, const AnswerFields<Record> &fields)
{
    QVector<Record> records;
    // A value that is missing or no array gives an empty array here, and so an empty list.
    for (const QJsonValue &entry : array.toArray()) {
        Record record;
        ReadFields(entry.toObject(), record, fields);
        records.append(record);
    }
    return records;
}

// Top-level "data" entries that are not objects are skipped.
template<typename Visit>
void ForEachDataObject(const QJsonObject &answer, Visit visit)
{
    for (const QJsonValue &entry : answer.value("data").toArray()) {
        if (entry.isObject())
            visit(entry.toObject());
    }
}

// The "buy_list" options are read with the link table, so their price texts stay empty.
STPermissionItem ReadItem(const QJsonObject &object)
{
    STPermissionItem item;
    ReadFields(object, item, kItemFields);
    item.item = ReadEntries(object.value("buy_list"), kPriceLinkFields);
    return item;
}

// The service sends a child benefit flat, so the same object is read twice: once for the benefit
// and once for its single item. "permissions_name" thus lands in both names. The item is added
// even when its quantity keys are missing, and its id stays 0.
STPermissionInfo ReadChildBenefit(const QJsonObject &object)
{
    STPermissionInfo child;
    ReadFields(object, child, kChildBenefitFields);
    STPermissionItem item;
    ReadFields(object, item, kQuantityFields);
    child.permission_item.append(item);
    return child;
}

STLicenseInfo ReadAttachedOffer(const QJsonObject &object)
{
    STLicenseInfo offer;
    ReadFields(object, offer, kAttachedOfferFields);
    offer.item = ReadEntries(object.value("buy_list"), kPriceFields);
    return offer;
}

// Goes one level deep: a child from "alone_data" gets no children or offers of its own.
STPermissionInfo ReadBenefit(const QJsonObject &object)
{
    STPermissionInfo benefit;
    ReadFields(object, benefit, kBenefitFields);
    for (const QJsonValue &entry : object.value("self_data").toArray())
        benefit.permission_item.append(ReadItem(entry.toObject()));
    for (const QJsonValue &entry : object.value("alone_data").toArray())
        benefit.permission_add.append(ReadChildBenefit(entry.toObject()));
    for (const QJsonValue &entry : object.value("exclude_data").toArray())
        benefit.license_add.append(ReadAttachedOffer(entry.toObject()));
    return benefit;
}

// The content's lines are the features; a last line that starts with "&" is the description.
void ReadContent(const QString &content, STLicenseInfo &offer)
{
    // Splitting an empty text would give one empty feature line.
    if (content.isEmpty())
        return;
    // "A\nB\n&C" gives the features A and B and the description "C"; "&C" alone gives no features.
    // Empty lines in between are kept as features, and the list has at least one entry, so last()
    // has something to return.
    QStringList lines = content.split('\n');
    if (lines.last().startsWith('&'))
        offer.add_des = lines.takeLast().mid(1);
    offer.license_features = lines;
}

} // namespace

void parsePermissionInfo(const QJsonObject &answer)
{
    QVector<STPermissionInfo> permissions;
    ForEachDataObject(answer, [&permissions](const QJsonObject &object) {
        permissions.append(ReadBenefit(object));
    });
    CParseMemberInfo::WirtePermissionInfo(permissions);
}

// Calling it twice with the same list keeps both sets, duplicates included; a caller that wants a
// fresh list must empty it first.
void parseLicenseInfo(QVector<STLicenseInfo> &offers, const QJsonObject &answer)
{
    ForEachDataObject(answer, [&offers](const QJsonObject &object) {
        STLicenseInfo offer;
        ReadFields(object, offer, kOfferFields);
        // Read apart from the table because this one text fills two fields, license_features and
        // add_des.
        ReadContent(ReadText(object.value("content")), offer);
        offer.item = ReadEntries(object.value("buy_list"), kPriceFields);
        offers.append(offer);
    });
}
