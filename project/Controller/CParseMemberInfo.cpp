#include "CParseMemberInfo.h"

#include "CAtomicFile.h"
#include "CCredentialStore.h"
#include "CFileScrambler.h"
#include "CXmlInput.h"
#include "CXmlOutput.h"
#include "KXLog.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <optional>
#include <vector>

QString CParseMemberInfo::ms_strDataFilePath;
QString CParseMemberInfo::m_qStrNonTokenDataFilePath;
QMutex CParseMemberInfo::m_mutex;
QMutex CParseMemberInfo::m_mutexNonToken;
quint64 CParseMemberInfo::s_dataFileGeneration = 0;
quint64 CParseMemberInfo::s_nonTokenFileGeneration = 0;
std::optional<QByteArray> CParseMemberInfo::s_unsavedDataFile;
std::optional<QByteArray> CParseMemberInfo::s_unsavedNonTokenFile;
bool CParseMemberInfo::s_isDataFileLeft = false;

namespace {

const QString kFeatureSeparator = QStringLiteral(" ?? ");
constexpr int kRemoveRetryMs = 200;

// One key of a file and the record field it carries: a text or an integer.
template<typename Record> struct STField
{
    const char *key;
    // One of the two member pointers is set and the other is null. The visitors test text and
    // otherwise use number without a check, so an entry must have one of them.
    QString Record::*text;
    int Record::*number;
};

// Table order is the order in which attributes are written. AttributeValue relies on it for speed
// but not for correctness.
template<typename Record> using FieldTable = std::vector<STField<Record>>;

template<typename Record> STField<Record> Text(const char *key, QString Record::*field)
{
    return {key, field, nullptr};
}

template<typename Record> STField<Record> Number(const char *key, int Record::*field)
{
    return {key, nullptr, field};
}

// The password value and token are left out on purpose: a field added here is written to the file.
const FieldTable<STMemberInfo> kAccountFields = {
    Text("email", &STMemberInfo::email),   Text("notify_email", &STMemberInfo::notify_email),
    Text("url", &STMemberInfo::url),       Number("member_id", &STMemberInfo::member_id),
    Text("mobile", &STMemberInfo::mobile),
};

// The keys are the file format, spelling included. Renaming one makes existing files read as 0 or
// empty text for that field.
const FieldTable<STPermissionInfo> kBenefitFields = {
    Number("id", &STPermissionInfo::id),
    Number("subscribe_state", &STPermissionInfo::subscribe_state),
    Number("avalible_state", &STPermissionInfo::avalible_state),
    Text("name", &STPermissionInfo::name),
    Text("buy_url", &STPermissionInfo::buy_url),
    Text("expires", &STPermissionInfo::expires),
    Number("button_type", &STPermissionInfo::button_type),
    Text("button_text", &STPermissionInfo::button_text),
    Number("pay_channel", &STPermissionInfo::pay_channel),
    Number("is_unsubscribe", &STPermissionInfo::is_unsubscribe),
    Number("is_consumable", &STPermissionInfo::is_consumable),
};

const FieldTable<STPermissionItem> kItemFields = {
    Text("item_name", &STPermissionItem::item_name),
    Number("id", &STPermissionItem::id),
    Number("avalible_num", &STPermissionItem::avalible_num),
    Number("total_num", &STPermissionItem::total_num),
    Text("avalible_text", &STPermissionItem::avalible_text),
    Text("total_text", &STPermissionItem::total_text),
    Text("unit", &STPermissionItem::unit),
    Text("avalibleAndTotal_text", &STPermissionItem::avalibleAndTotal_text),
    Number("button_type", &STPermissionItem::button_type),
    Text("button_text", &STPermissionItem::button_text),
};

// The features list travels joined, apart from this table.
const FieldTable<STLicenseInfo> kOfferFields = {
    Text("license_name", &STLicenseInfo::license_name),
    Text("button_text", &STLicenseInfo::button_text),
    Number("license_id", &STLicenseInfo::license_id),
    Number("is_hot", &STLicenseInfo::is_hot),
    Number("license_day", &STLicenseInfo::license_day),
    Number("is_consumable", &STLicenseInfo::is_consumable),
    Text("add_des", &STLicenseInfo::add_des),
};

const FieldTable<STLicenseItem> kPriceOptionFields = {
    Text("item_name", &STLicenseItem::item_name),
    Text("real_price", &STLicenseItem::real_price),
    Text("virtual_price", &STLicenseItem::virtual_price),
    Text("buy_url", &STLicenseItem::buy_url),
    Text("average_price_text", &STLicenseItem::average_price_text),
    Text("average_day_price_text", &STLicenseItem::average_day_price_text),
};

// Child benefits keep no consumable flag, their items no id; the offers file keeps no button.
constexpr const char *kNoSkip = "";
constexpr const char *kChildBenefitSkip = "is_consumable";
constexpr const char *kChildItemSkip = "id";
constexpr const char *kStoredOfferSkip = "button_text";

// Leaves out the one key equal to skip. A reader given a skip does not touch that field, so the
// record keeps the value it had.
template<typename Record, typename Visit>
void ForEachField(const FieldTable<Record> &fields, const char *skip, Visit visit)
{
    for (const STField<Record> &field : fields) {
        if (qstrcmp(field.key, skip) != 0)
            visit(field);
    }
}

// The value of the attribute, looked for first where the one before it was found: the library
// writes them in table order.
QStringRef AttributeValue(const QXmlStreamAttributes &attributes, const char *key, int &next)
{
    const QLatin1String name(key);
    const int size = attributes.size();
    for (int n = 0; n < size; ++n) {
        // The search starts at next and wraps round. With 5 attributes and the last one just
        // matched, next is 5 and n = 0 gives index 0. An empty list does not enter the loop, so
        // there is no remainder by zero.
        const int i = (next + n) % size;
        if (attributes.at(i).qualifiedName() == name) {
            // Moves on only after a hit; a missing key leaves the starting place as it was for the
            // next key.
            next = i + 1;
            return attributes.at(i).value();
        }
    }
    // A null reference turns into empty text or 0 in ReadAttributes, so a missing attribute reads
    // like an empty one.
    return QStringRef();
}

template<typename Record>
void ReadAttributes(const QXmlStreamAttributes &attributes, Record &record,
                    const FieldTable<Record> &fields, const char *skip = kNoSkip)
{
    // Shared by all the lookups of this record. For a file written in table order, "email" is
    // found at index 0 and "notify_email" at the first comparison, index 1, which saves a scan
    // from the start for each field.
    int next = 0;
    ForEachField(fields, skip, [&](const STField<Record> &field) {
        // Every visited field is assigned, found or not. Text that is no integer gives 0.
        const QStringRef value = AttributeValue(attributes, field.key, next);
        if (field.text)
            record.*field.text = value.toString();
        else
            record.*field.number = value.toInt();
    });
}

template<typename Record>
void ReadAttributes(CXmlInput &input, Record &record, const FieldTable<Record> &fields,
                    const char *skip = kNoSkip)
{
    // The reader's attributes belong to the start tag it stands on, so this has to run before
    // anything moves on to the element's children.
    ReadAttributes(input.Reader().attributes(), record, fields, skip);
}

// Attributes belong to the start tag: call this right after StartElement and before any child is
// written.
template<typename Record>
void WriteAttributes(CXmlOutput &output, const Record &record, const FieldTable<Record> &fields,
                     const char *skip = kNoSkip)
{
    ForEachField(fields, skip, [&](const STField<Record> &field) {
        if (field.text)
            output.Attribute(field.key, record.*field.text);
        else
            output.Attribute(field.key, record.*field.number);
    });
}

template<typename Record>
void ReadMembers(const QJsonObject &object, Record &record, const FieldTable<Record> &fields,
                 const char *skip = kNoSkip)
{
    ForEachField(fields, skip, [&](const STField<Record> &field) {
        // JSON values are not converted between types, unlike attributes: a number field stored as
        // the text "30" reads as 0, and a text field stored as a number reads as empty.
        const QJsonValue value = object.value(field.key);
        if (field.text)
            record.*field.text = value.toString();
        else
            record.*field.number = value.toInt();
    });
}

template<typename Record>
void WriteMembers(QJsonObject &object, const Record &record, const FieldTable<Record> &fields,
                  const char *skip = kNoSkip)
{
    ForEachField(fields, skip, [&](const STField<Record> &field) {
        if (field.text)
            object.insert(field.key, record.*field.text);
        else
            object.insert(field.key, record.*field.number);
    });
}

QStringList SplitFeatures(const QString &joined)
{
    // Splitting an empty text would give a list with one empty entry, so an offer without features
    // would come back with one.
    return joined.isEmpty() ? QStringList() : joined.split(kFeatureSeparator);
}

// Calls visit for each child element of the input's current element; visit reads the child
// through to its end.
template<typename Visit> void ForEachChildElement(CXmlInput &input, Visit visit)
{
    // Taken before the loop, while the input still stands on the parent. Nested calls each hold
    // their own parent's level, so an inner loop ends with its own element; the root's level is 1.
    const int level = input.Level();
    while (input.ReadChildElement(level))
        visit();
}

bool IsNamed(CXmlInput &input, const char *name)
{
    return input.Reader().qualifiedName() == QLatin1String(name);
}

// Each child element counts as an option whatever its name, so the callers must stand on an
// element that has nothing but options as children.
QVector<STLicenseItem> ReadPriceOptions(CXmlInput &input)
{
    QVector<STLicenseItem> options;
    ForEachChildElement(input, [&] {
        STLicenseItem option;
        ReadAttributes(input, option, kPriceOptionFields);
        options.append(option);
        // Options have no children that are read, but the element still has to be consumed to its
        // end before the loop asks for the next one.
        input.SkipElement();
    });
    return options;
}

void WritePriceOptions(CXmlOutput &output, const QVector<STLicenseItem> &options)
{
    for (const STLicenseItem &option : options) {
        output.StartElement("item");
        WriteAttributes(output, option, kPriceOptionFields);
        output.EndElement();
    }
}

STPermissionItem ReadItem(CXmlInput &input)
{
    // The item's own attributes come first, because ReadPriceOptions moves the reader past this
    // start tag.
    STPermissionItem item;
    ReadAttributes(input, item, kItemFields);
    item.item = ReadPriceOptions(input);
    return item;
}

// A child benefit is one level deep: its items are read without price options, and no further
// child benefits or offers are taken from it. AddPermission writes the same reduced form, so those
// parts of a child record do not survive a save and a load.
STPermissionInfo ReadChildBenefit(CXmlInput &input)
{
    STPermissionInfo child;
    ReadAttributes(input, child, kBenefitFields, kChildBenefitSkip);
    ForEachChildElement(input, [&] {
        STPermissionItem item;
        ReadAttributes(input, item, kItemFields, kChildItemSkip);
        child.permission_item.append(item);
        input.SkipElement();
    });
    return child;
}

STLicenseInfo ReadAttachedOffer(CXmlInput &input)
{
    STLicenseInfo offer;
    ReadAttributes(input, offer, kOfferFields);
    // Still read from the "license_add" start tag, hence before ReadPriceOptions moves on. Here
    // the offer keeps its button text, which the offers file leaves out.
    offer.license_features
        = SplitFeatures(input.Reader().attributes().value("license_features").toString());
    offer.item = ReadPriceOptions(input);
    return offer;
}

QJsonObject OfferToJson(const STLicenseInfo &offer)
{
    QJsonObject object;
    WriteMembers(object, offer, kOfferFields, kStoredOfferSkip);
    object.insert("license_features", offer.license_features.join(kFeatureSeparator));
    QJsonArray options;
    for (const STLicenseItem &option : offer.item) {
        QJsonObject optionObject;
        WriteMembers(optionObject, option, kPriceOptionFields);
        options.append(optionObject);
    }
    object.insert("item", options);
    return object;
}

STLicenseInfo OfferFromJson(const QJsonObject &object)
{
    STLicenseInfo offer;
    ReadMembers(object, offer, kOfferFields, kStoredOfferSkip);
    offer.license_features = SplitFeatures(object.value("license_features").toString());
    for (const QJsonValue &value : object.value("item").toArray()) {
        STLicenseItem option;
        ReadMembers(value.toObject(), option, kPriceOptionFields);
        offer.item.append(option);
    }
    return offer;
}

// Removes the file. When it is there but will not go, one more try follows 200 ms later,
// unless the file has been written since. Called with the file's mutex held.
void RemoveWithRetry(const QString &path, QMutex &mutex, const quint64 &generation)
{
    if (CAtomicFile::Remove(path))
        return;
    const quint64 failedGeneration = generation;
    QTimer::singleShot(kRemoveRetryMs, Qt::PreciseTimer, QCoreApplication::instance(),
                       [path, &mutex, &generation, failedGeneration] {
                           QMutexLocker locker(&mutex);
                           if (generation == failedGeneration)
                               CAtomicFile::Remove(path);
                       });
}

// The member's secrets live in one entry of the credential store, so they always change
// together; its name comes from the data folder, so no two hosts share it.
struct STMemberSecrets
{
    QString psw;
    QString token;
};

// "psw" and "token" that a file written before the credential store carries on "member".
struct STLegacySecrets
{
    // No value means that the file has no such attribute; an empty text means that it has an empty
    // one, which still wins over the store.
    std::optional<QString> psw;
    std::optional<QString> token;

    bool Any() const { return psw || token; }
};

const QString kCredentialService = QStringLiteral("KXMember");

// Gives "member " and the first 16 of the digest's 64 hex digits. Cleaning the path lets
// "data/x/.." and "data" lead to the same entry. A data folder that is moved or renamed gets
// another name, and the earlier entry is then not found.
QString CredentialKey(const QString &dataFilePath)
{
    const QString folder = QDir::cleanPath(QFileInfo(dataFilePath).absolutePath());
    const QByteArray digest
        = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex();
    return "member " + QString::fromLatin1(digest.left(16));
}

STMemberSecrets StoredSecrets(const QString &dataFilePath)
{
    const QString stored = CCredentialStore::Get(kCredentialService, CredentialKey(dataFilePath));
    // Stored text that is not a JSON object parses to an empty one, which gives two empty secrets
    // and no error.
    const QJsonObject object = QJsonDocument::fromJson(stored.toUtf8()).object();
    return {object.value("psw").toString(), object.value("token").toString()};
}

// True when the store took the secrets (or holds none, when both are empty).
bool StoreSecrets(const QString &dataFilePath, const STMemberSecrets &secrets)
{
    const QString key = CredentialKey(dataFilePath);
    // Only when both are empty does the entry go. With one empty, both are still written, so an
    // old value of the empty one cannot linger.
    if (secrets.psw.isEmpty() && secrets.token.isEmpty())
        return CCredentialStore::Remove(kCredentialService, key);
    const QJsonObject object {{"psw", secrets.psw}, {"token", secrets.token}};
    return CCredentialStore::Set(
        kCredentialService, key,
        QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

const QLatin1String kLegacyPsw("psw");
const QLatin1String kLegacyToken("token");

STLegacySecrets LegacySecrets(const QXmlStreamAttributes &member)
{
    STLegacySecrets legacy;
    if (member.hasAttribute(kLegacyPsw))
        legacy.psw = member.value(kLegacyPsw).toString();
    if (member.hasAttribute(kLegacyToken))
        legacy.token = member.value(kLegacyToken).toString();
    return legacy;
}

bool IsLegacySecret(const QStringRef &name)
{
    return name == kLegacyPsw || name == kLegacyToken;
}

// What a file written before the store carries wins over the store.
STMemberSecrets ResolveSecrets(const STLegacySecrets &legacy, const QString &dataFilePath)
{
    STMemberSecrets secrets;
    // Each secret is settled on its own: a file that carries just the token takes the psw from the
    // store. When the file has both, the store is not asked at all.
    if (!legacy.psw || !legacy.token)
        secrets = StoredSecrets(dataFilePath);
    secrets.psw = legacy.psw.value_or(secrets.psw);
    secrets.token = legacy.token.value_or(secrets.token);
    return secrets;
}

// The legacy secrets of the file's first "member"; none when the payload holds no document.
STLegacySecrets ReadLegacySecrets(const QByteArray &payload)
{
    // Stops at the first "member", the same one that ReadRootChild takes, and does not check the
    // rest of the document. RewriteRoot does that before anything is saved.
    CXmlInput input(payload);
    if (!input.ReadRoot())
        return {};
    while (input.ReadChildElement(1)) {
        if (IsNamed(input, "member"))
            return LegacySecrets(input.Reader().attributes());
        input.SkipElement();
    }
    return {};
}

// What one pass over the member data file found: its first "member", "base" and "permission".
struct STMemberFileContent
{
    STMemberInfo read;
    STLegacySecrets legacy;
    // The flags tell an absent element from one with empty values, and ReadHasTokenInfo copies
    // only the parts that were found. They also make the first element of each name win.
    bool hasAccount = false;
    bool hasProfile = false;
    bool hasPermission = false;
};

void ReadProfile(CXmlInput &input, STMemberInfo &info)
{
    const QXmlStreamAttributes attributes = input.Reader().attributes();
    info.is_member_vip = attributes.value("is_member_vip").toInt() != 0;
    info.is_product_vip = attributes.value("is_product_vip").toInt() != 0;
    info.member_name = attributes.value("member_name").toString();
}

// Called for each child element of the root, which it reads through to its end.
void ReadRootChild(CXmlInput &input, STMemberFileContent &content)
{
    if (IsNamed(input, "member") && !content.hasAccount) {
        ReadAttributes(input, content.read, kAccountFields);
        content.legacy = LegacySecrets(input.Reader().attributes());
        content.hasAccount = true;
    } else if (IsNamed(input, "base") && !content.hasProfile) {
        ReadProfile(input, content.read);
        content.hasProfile = true;
    } else if (IsNamed(input, "permission") && !content.hasPermission) {
        ReadPermissionInfo(input, content.read.permission);
        content.hasPermission = true;
        // ReadPermissionInfo has already read the element through to its end. Skipping here as
        // well would act on whatever the reader has reached since. A second "permission" fails the
        // test above and is skipped as a whole.
        return;
    }
    input.SkipElement();
}

// False when the payload is no well-formed document within the depth limit.
bool ReadMemberFile(const QByteArray &payload, STMemberFileContent &content)
{
    CXmlInput input(payload);
    if (!input.ReadRoot())
        return false;
    while (input.ReadChildElement(1))
        ReadRootChild(input, content);
    // Damage behind the last useful element shows up only here, when content is already filled, so
    // a caller must not use content after false.
    return input.ReadToEnd();
}

void WriteMember(CXmlOutput &output, const STMemberInfo &info, const STLegacySecrets &kept)
{
    output.StartElement("member");
    WriteAttributes(output, info, kAccountFields);
    if (kept.psw)
        output.Attribute("psw", *kept.psw);
    if (kept.token)
        output.Attribute("token", *kept.token);
    output.EndElement();
}

// Writes attributes only; the caller opens and closes the "base" element around it.
void WriteProfile(CXmlOutput &output, const STMemberInfo &info)
{
    output.Attribute("is_member_vip", info.is_member_vip ? 1 : 0);
    output.Attribute("is_product_vip", info.is_product_vip ? 1 : 0);
    output.Attribute("member_name", info.member_name);
}

// The document with every root child of that name replaced by one new last child; false when
// the payload is no document. Without a payload the document is new. Legacy secrets go only
// when the store has them.
bool RewriteRoot(const std::optional<QByteArray> &payload, const char *tagName,
                 const std::function<void(CXmlOutput &)> &write, bool dropLegacy,
                 QByteArray &rewritten)
{
    CXmlOutput output;
    std::optional<CXmlInput> input;
    if (!payload) {
        // Both branches leave the root open, one with a new start tag and the other with the
        // source's own, so that the new child can follow. The last EndElement below closes it.
        CreateMemberDataFile(output);
    } else {
        input.emplace(*payload);
        if (!input->ReadRoot())
            return false;
        output.CopyStartTag(*input);
        const auto keep = [](const QStringRef &name) { return !IsLegacySecret(name); };
        // Goes through all child nodes, not just elements, so that other content is copied too.
        // With member, base and permission in the file, writing "base" gives member, permission,
        // base; the readers go by name, so the changed order does not matter.
        while (input->ReadChild(1)) {
            if (!input->Reader().isStartElement())
                output.CopyNode(*input);
            else if (IsNamed(*input, tagName))
                input->SkipElement();
            else if (dropLegacy && IsNamed(*input, "member"))
                output.CopyNode(*input, keep);
            else
                output.CopyNode(*input);
        }
    }
    output.StartElement(tagName);
    write(output);
    output.EndElement();
    output.EndElement();
    // The source must prove well formed to its end before the result is handed out; on false,
    // rewritten is untouched and the caller keeps the old file.
    if (input && !input->ReadToEnd())
        return false;
    rewritten = output.Bytes();
    return true;
}

} // namespace

// One of the two member files, used with its lock held: the payload a failed write was to put
// there is read and rewritten in place of the file.
struct CParseMemberInfo::STFileSlot
{
    // The slot refers to the static members and owns nothing, which is why the const Save can
    // still change the unsaved payload and the generation.
    const QString &path;
    std::optional<QByteArray> &unsaved;
    quint64 &generation;
    const char *what;

    bool Load(QByteArray &payload) const
    {
        if (unsaved) {
            payload = *unsaved;
            return true;
        }
        return CFileScrambler::ReadFile(path, payload);
    }

    bool Save(const QByteArray &payload) const
    {
        if (!CFileScrambler::WriteFile(path, payload)) {
            KXLOG_TEXT(QString("%1 not written, kept for this session: %2").arg(what, path));
            unsaved = payload;
            return false;
        }
        unsaved.reset();
        // Counts successful writes only. After a failed one the disk still has the old file, so a
        // pending removal may go ahead while the unsaved payload stays in memory.
        ++generation;
        return true;
    }
};

CParseMemberInfo::STFileSlot CParseMemberInfo::DataFileSlot()
{
    return {ms_strDataFilePath, s_unsavedDataFile, s_dataFileGeneration, "member data file"};
}

CParseMemberInfo::STFileSlot CParseMemberInfo::NonTokenSlot()
{
    return {m_qStrNonTokenDataFilePath, s_unsavedNonTokenFile, s_nonTokenFileGeneration,
            "offers file"};
}

void CreateMemberDataFile(CXmlOutput &output)
{
    output.StartElement("Resourse");
}

void ReadPermissionInfo(CXmlInput &input, QVector<STPermissionInfo> &permissions)
{
    ForEachChildElement(input, [&] {
        STPermissionInfo permission;
        // The attributes go before AddPermission, which moves on to the children. It also reads
        // the element to its end, so no SkipElement follows.
        ReadAttributes(input, permission, kBenefitFields);
        AddPermission(input, permission);
        permissions.append(permission);
    });
}

void AddPermission(CXmlInput &input, STPermissionInfo &permission)
{
    // Children with other names are skipped and so are missing from the record. They survive a
    // profile write, which copies the "permission" element, but not a new write of the benefits.
    ForEachChildElement(input, [&] {
        if (IsNamed(input, "permission_item"))
            permission.permission_item.append(ReadItem(input));
        else if (IsNamed(input, "permission_add"))
            permission.permission_add.append(ReadChildBenefit(input));
        else if (IsNamed(input, "license_add"))
            permission.license_add.append(ReadAttachedOffer(input));
        else
            input.SkipElement();
    });
}

// The mirror of the reading overload, which tells items, child benefits and offers apart by these
// element names. They must match on both sides.
void AddPermission(CXmlOutput &output, const STPermissionInfo &permission)
{
    output.StartElement("permission_node");
    WriteAttributes(output, permission, kBenefitFields);
    for (const STPermissionItem &item : permission.permission_item) {
        output.StartElement("permission_item");
        WriteAttributes(output, item, kItemFields);
        WritePriceOptions(output, item.item);
        output.EndElement();
    }
    for (const STPermissionInfo &child : permission.permission_add) {
        output.StartElement("permission_add");
        WriteAttributes(output, child, kBenefitFields, kChildBenefitSkip);
        for (const STPermissionItem &item : child.permission_item) {
            output.StartElement("item");
            WriteAttributes(output, item, kItemFields, kChildItemSkip);
            output.EndElement();
        }
        output.EndElement();
    }
    for (const STLicenseInfo &offer : permission.license_add) {
        output.StartElement("license_add");
        WriteAttributes(output, offer, kOfferFields);
        // Not in the field table, since it is a list; it must still come before the price options,
        // which close the start tag's attributes.
        output.Attribute("license_features", offer.license_features.join(kFeatureSeparator));
        WritePriceOptions(output, offer.item);
        output.EndElement();
    }
    output.EndElement();
}

void CParseMemberInfo::SetDataFilePath(const QString &strDataFilePath,
                                       const QString &strNonTokenDataFilePath)
{
    // Assigned without a lock, so no other function may be running. The data file's folder also
    // decides which credential entry is used.
    ms_strDataFilePath = strDataFilePath;
    m_qStrNonTokenDataFilePath = strNonTokenDataFilePath;
}

void CParseMemberInfo::ReadMemberData(STMemberInfo &info)
{
    ReadHasTokenInfo(info);
    // ReadNonTokenInfo appends, so a fresh cache makes a second read replace the record's offers
    // instead of doubling them.
    NonTokenCache cache;
    ReadNonTokenInfo(cache);
    info.license = cache.license;
}

bool CParseMemberInfo::ReadHasTokenInfo(STMemberInfo &info)
{
    QByteArray payload;
    {
        QMutexLocker locker(&m_mutex);
        if (!DataFileSlot().Load(payload))
            return false;
    }
    // Parsed into a separate record first, so a file that turns out damaged half way leaves info
    // as it was.
    STMemberFileContent content;
    if (!ReadMemberFile(payload, content))
        return false;
    // The store is asked outside the lock: its wait may run an event loop that calls back in.
    if (content.hasAccount) {
        const STMemberSecrets secrets = ResolveSecrets(content.legacy, ms_strDataFilePath);
        content.read.psw = secrets.psw;
        content.read.token = secrets.token;
        // Copied field by field, because assigning the whole record would also clear the profile,
        // benefits and offers that info already holds.
        for (const STField<STMemberInfo> &field : kAccountFields) {
            if (field.text)
                info.*field.text = content.read.*field.text;
            else
                info.*field.number = content.read.*field.number;
        }
        info.psw = content.read.psw;
        info.token = content.read.token;
    }
    if (content.hasProfile) {
        info.is_member_vip = content.read.is_member_vip;
        info.is_product_vip = content.read.is_product_vip;
        info.member_name = content.read.member_name;
    }
    // A file without the element leaves the benefits in info alone, while an empty element clears
    // them.
    if (content.hasPermission)
        info.permission = content.read.permission;
    return true;
}

bool CParseMemberInfo::ReadNonTokenInfo(NonTokenCache &cache)
{
    QByteArray payload;
    {
        QMutexLocker locker(&m_mutexNonToken);
        if (!NonTokenSlot().Load(payload))
            return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    // Valid JSON without a "license" array is a success with no offers, and entries that are not
    // objects are passed over.
    for (const QJsonValue &value : document.object().value("license").toArray()) {
        if (value.isObject())
            cache.license.append(OfferFromJson(value.toObject()));
    }
    return true;
}

// The new file holds the account alone: any "base" and "permission" elements are gone afterwards
// and have to be written again.
bool CParseMemberInfo::WirteAccountInfo(const STMemberInfo &info)
{
    return WriteAccount(info, false);
}

// Keeps the profile by writing it along, but the file's "permission" element is dropped here too.
bool CParseMemberInfo::WirteAccountAndBaseInfo(const STMemberInfo &info)
{
    return WriteAccount(info, true);
}

bool CParseMemberInfo::WirteBaseInfo(const STMemberInfo &info)
{
    return ReplaceRootElement("base", [&info](CXmlOutput &output) { WriteProfile(output, info); });
}

// An empty list still writes an empty "permission" element, so the next read clears the benefits
// rather than leaving old ones. The callback runs before ReplaceRootElement returns, so capturing
// by reference is enough.
bool CParseMemberInfo::WirtePermissionInfo(const QVector<STPermissionInfo> &permissions)
{
    return ReplaceRootElement("permission", [&permissions](CXmlOutput &output) {
        for (const STPermissionInfo &permission : permissions)
            AddPermission(output, permission);
    });
}

bool CParseMemberInfo::WirteNonTokenInfo(const NonTokenCache &cache)
{
    QMutexLocker locker(&m_mutexNonToken);
    QDir().mkpath(QFileInfo(m_qStrNonTokenDataFilePath).absolutePath());
    QJsonArray offers;
    for (const STLicenseInfo &offer : cache.license)
        offers.append(OfferToJson(offer));
    const QJsonDocument document(QJsonObject {{"license", offers}});
    return NonTokenSlot().Save(document.toJson(QJsonDocument::Compact));
}

void CParseMemberInfo::RemoveMemberData()
{
    {
        QMutexLocker locker(&m_mutex);
        s_unsavedDataFile.reset();
        s_isDataFileLeft = false;
        RemoveWithRetry(ms_strDataFilePath, m_mutex, s_dataFileGeneration);
    }
    CCredentialStore::Remove(kCredentialService, CredentialKey(ms_strDataFilePath));
}

void CParseMemberInfo::RemoveNonTokenInfo()
{
    QMutexLocker locker(&m_mutexNonToken);
    s_unsavedNonTokenFile.reset();
    RemoveWithRetry(m_qStrNonTokenDataFilePath, m_mutexNonToken, s_nonTokenFileGeneration);
}

// The secrets go to the store first; when it refuses them, secrets the old file itself carried
// stay in the new one as long as they are the member's, so the next start still finds them.
bool CParseMemberInfo::WriteAccount(const STMemberInfo &info, bool withProfile)
{
    const bool isStored = StoreSecrets(ms_strDataFilePath, {info.psw, info.token});
    QMutexLocker locker(&m_mutex);
    STLegacySecrets kept;
    QByteArray old;
    if (!isStored && DataFileSlot().Load(old)) {
        kept = ReadLegacySecrets(old);
        if (kept.psw != info.psw)
            kept.psw.reset();
        if (kept.token != info.token)
            kept.token.reset();
    }
    CXmlOutput output;
    CreateMemberDataFile(output);
    WriteMember(output, info, kept);
    if (withProfile) {
        output.StartElement("base");
        WriteProfile(output, info);
        output.EndElement();
    }
    output.EndElement();
    // The whole file is new: whatever the old one held, this one may replace it.
    s_isDataFileLeft = false;
    return DataFileSlot().Save(output.Bytes());
}

// Secrets of a file written before the store leave it only once the store has taken them. A file
// that exists but cannot be read or parsed is left as it is; the session still gets the element.
bool CParseMemberInfo::ReplaceRootElement(const char *tagName, const ElementWriter &write)
{
    QMutexLocker locker(&m_mutex);
    std::optional<QByteArray> payload;
    bool isReadable = LoadForRewrite(payload);
    bool dropLegacy = false;
    const STLegacySecrets legacy = payload ? ReadLegacySecrets(*payload) : STLegacySecrets();
    if (legacy.Any()) {
        locker.unlock();
        dropLegacy = StoreSecrets(ms_strDataFilePath, ResolveSecrets(legacy, ms_strDataFilePath));
        locker.relock();
        isReadable = LoadForRewrite(payload);
    }
    QByteArray rewritten;
    if (isReadable && RewriteRoot(payload, tagName, write, dropLegacy, rewritten)) {
        if (!s_isDataFileLeft)
            return DataFileSlot().Save(rewritten);
        s_unsavedDataFile = rewritten;
        return false;
    }
    KXLOG_TEXT(QString("member data file unreadable, left as it is; kept for this session: %1")
                   .arg(ms_strDataFilePath));
    RewriteRoot(std::nullopt, tagName, write, false, rewritten);
    s_unsavedDataFile = rewritten;
    s_isDataFileLeft = true;
    return false;
}

bool CParseMemberInfo::LoadForRewrite(std::optional<QByteArray> &payload)
{
    payload.reset();
    if (!s_unsavedDataFile && !QFileInfo::exists(ms_strDataFilePath))
        return true;
    QByteArray loaded;
    if (!DataFileSlot().Load(loaded))
        return false;
    payload = loaded;
    return true;
}
