#include "CParseMemberInfo.h"

#include "CCredentialStore.h"
#include "CFileScrambler.h"
#include "CXmlContent.h"
#include "KXLog.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDomDocument>
#include <QFile>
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

namespace {

const QString kFeatureSeparator = QStringLiteral(" ?? ");
constexpr int kRemoveRetryMs = 200;

// One key of a file and the record field it carries: a text or an integer.
template<typename Record> struct STField
{
    const char *key;
    QString Record::*text;
    int Record::*number;
};

template<typename Record> using FieldTable = std::vector<STField<Record>>;

template<typename Record> STField<Record> Text(const char *key, QString Record::*field)
{
    return {key, field, nullptr};
}

template<typename Record> STField<Record> Number(const char *key, int Record::*field)
{
    return {key, nullptr, field};
}

const FieldTable<STMemberInfo> kAccountFields = {
    Text("email", &STMemberInfo::email),   Text("notify_email", &STMemberInfo::notify_email),
    Text("url", &STMemberInfo::url),       Number("member_id", &STMemberInfo::member_id),
    Text("mobile", &STMemberInfo::mobile),
};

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

template<typename Record, typename Visit>
void ForEachField(const FieldTable<Record> &fields, const char *skip, Visit visit)
{
    for (const STField<Record> &field : fields) {
        if (qstrcmp(field.key, skip) != 0)
            visit(field);
    }
}

template<typename Record>
void ReadAttributes(const QDomElement &element, Record &record, const FieldTable<Record> &fields,
                    const char *skip = kNoSkip)
{
    ForEachField(fields, skip, [&](const STField<Record> &field) {
        const QString value = element.attribute(field.key);
        if (field.text)
            record.*field.text = value;
        else
            record.*field.number = value.toInt();
    });
}

// A character of the basic plane that XML can hold; surrogates are only held as pairs.
bool IsXmlCharacter(QChar character)
{
    const ushort code = character.unicode();
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF)
        || (code >= 0xE000 && code <= 0xFFFD);
}

// XML cannot hold most control characters, lone surrogates, U+FFFE and U+FFFF, not even
// escaped: one of them in a text from the service would leave the whole file unreadable.
void SetTextAttribute(QDomElement &element, const QString &name, const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar character = text.at(i);
        if (character.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            kept.append(character).append(text.at(++i));
        else if (IsXmlCharacter(character))
            kept.append(character);
    }
    element.setAttribute(name, kept);
}

template<typename Record>
void WriteAttributes(QDomElement &element, const Record &record, const FieldTable<Record> &fields,
                     const char *skip = kNoSkip)
{
    ForEachField(fields, skip, [&](const STField<Record> &field) {
        if (field.text)
            SetTextAttribute(element, field.key, record.*field.text);
        else
            element.setAttribute(field.key, record.*field.number);
    });
}

template<typename Record>
void ReadMembers(const QJsonObject &object, Record &record, const FieldTable<Record> &fields,
                 const char *skip = kNoSkip)
{
    ForEachField(fields, skip, [&](const STField<Record> &field) {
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
    return joined.isEmpty() ? QStringList() : joined.split(kFeatureSeparator);
}

template<typename Visit> void ForEachChildElement(const QDomElement &parent, Visit visit)
{
    for (QDomElement child = parent.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement())
        visit(child);
}

QVector<STLicenseItem> ReadPriceOptions(const QDomElement &parent)
{
    QVector<STLicenseItem> options;
    ForEachChildElement(parent, [&](const QDomElement &child) {
        STLicenseItem option;
        ReadAttributes(child, option, kPriceOptionFields);
        options.append(option);
    });
    return options;
}

void AppendPriceOptions(QDomDocument &document, QDomElement &parent,
                        const QVector<STLicenseItem> &options)
{
    for (const STLicenseItem &option : options) {
        QDomElement element = document.createElement("item");
        WriteAttributes(element, option, kPriceOptionFields);
        parent.appendChild(element);
    }
}

STPermissionItem ReadItem(const QDomElement &element)
{
    STPermissionItem item;
    ReadAttributes(element, item, kItemFields);
    item.item = ReadPriceOptions(element);
    return item;
}

STPermissionInfo ReadChildBenefit(const QDomElement &element)
{
    STPermissionInfo child;
    ReadAttributes(element, child, kBenefitFields, kChildBenefitSkip);
    ForEachChildElement(element, [&](const QDomElement &itemElement) {
        STPermissionItem item;
        ReadAttributes(itemElement, item, kItemFields, kChildItemSkip);
        child.permission_item.append(item);
    });
    return child;
}

STLicenseInfo ReadAttachedOffer(const QDomElement &element)
{
    STLicenseInfo offer;
    ReadAttributes(element, offer, kOfferFields);
    offer.license_features = SplitFeatures(element.attribute("license_features"));
    offer.item = ReadPriceOptions(element);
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

bool LoadMemberDocument(const QString &path, QDomDocument &document)
{
    QByteArray payload;
    return CFileScrambler::ReadFile(path, payload) && CXmlContent::Parse(payload, document);
}

// Removes the file. When it is there but will not go, one more try follows 200 ms later,
// unless the file has been written since. Called with the file's mutex held.
void RemoveWithRetry(const QString &path, QMutex &mutex, const quint64 &generation)
{
    if (QFile::remove(path) || !QFileInfo::exists(path))
        return;
    const quint64 failedGeneration = generation;
    QTimer::singleShot(kRemoveRetryMs, Qt::PreciseTimer, QCoreApplication::instance(),
                       [path, &mutex, &generation, failedGeneration] {
                           QMutexLocker locker(&mutex);
                           if (generation == failedGeneration)
                               QFile::remove(path);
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
    std::optional<QString> psw;
    std::optional<QString> token;

    bool Any() const { return psw || token; }
};

const QString kCredentialService = QStringLiteral("KXMember");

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
    const QJsonObject object = QJsonDocument::fromJson(stored.toUtf8()).object();
    return {object.value("psw").toString(), object.value("token").toString()};
}

void StoreSecrets(const QString &dataFilePath, const STMemberSecrets &secrets)
{
    const QString key = CredentialKey(dataFilePath);
    if (secrets.psw.isEmpty() && secrets.token.isEmpty()) {
        CCredentialStore::Remove(kCredentialService, key);
        return;
    }
    const QJsonObject object {{"psw", secrets.psw}, {"token", secrets.token}};
    CCredentialStore::Set(kCredentialService, key,
                          QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

STLegacySecrets LegacySecrets(const QDomElement &member)
{
    STLegacySecrets legacy;
    if (member.hasAttribute("psw"))
        legacy.psw = member.attribute("psw");
    if (member.hasAttribute("token"))
        legacy.token = member.attribute("token");
    return legacy;
}

// What a file written before the store carries wins over the store.
STMemberSecrets ResolveSecrets(const STLegacySecrets &legacy, const QString &dataFilePath)
{
    STMemberSecrets secrets;
    if (!legacy.psw || !legacy.token)
        secrets = StoredSecrets(dataFilePath);
    secrets.psw = legacy.psw.value_or(secrets.psw);
    secrets.token = legacy.token.value_or(secrets.token);
    return secrets;
}

void ReadAccount(const QDomElement &member, STMemberInfo &info, const QString &dataFilePath)
{
    ReadAttributes(member, info, kAccountFields);
    const STMemberSecrets secrets = ResolveSecrets(LegacySecrets(member), dataFilePath);
    info.psw = secrets.psw;
    info.token = secrets.token;
}

void ReadProfile(const QDomElement &base, STMemberInfo &info)
{
    info.is_member_vip = base.attribute("is_member_vip").toInt() != 0;
    info.is_product_vip = base.attribute("is_product_vip").toInt() != 0;
    info.member_name = base.attribute("member_name");
}

} // namespace

void CreateMemberDataFile(QDomDocument &document, QDomElement &root)
{
    document.appendChild(
        document.createProcessingInstruction("xml", R"(version="1.0" encoding="UTF-8")"));
    root = document.createElement("Resourse");
    document.appendChild(root);
}

void ReadPermissionInfo(const QDomElement &element, QVector<STPermissionInfo> &permissions)
{
    ForEachChildElement(element, [&](const QDomElement &node) {
        STPermissionInfo permission;
        ReadAttributes(node, permission, kBenefitFields);
        AddPermission(node, permission);
        permissions.append(permission);
    });
}

void AddPermission(const QDomElement &element, STPermissionInfo &permission)
{
    ForEachChildElement(element, [&](const QDomElement &child) {
        const QString tag = child.tagName();
        if (tag == "permission_item")
            permission.permission_item.append(ReadItem(child));
        else if (tag == "permission_add")
            permission.permission_add.append(ReadChildBenefit(child));
        else if (tag == "license_add")
            permission.license_add.append(ReadAttachedOffer(child));
    });
}

void AddPermission(QDomDocument &document, QDomElement &element, const STPermissionInfo &permission)
{
    QDomElement node = document.createElement("permission_node");
    WriteAttributes(node, permission, kBenefitFields);
    for (const STPermissionItem &item : permission.permission_item) {
        QDomElement itemElement = document.createElement("permission_item");
        WriteAttributes(itemElement, item, kItemFields);
        AppendPriceOptions(document, itemElement, item.item);
        node.appendChild(itemElement);
    }
    for (const STPermissionInfo &child : permission.permission_add) {
        QDomElement childElement = document.createElement("permission_add");
        WriteAttributes(childElement, child, kBenefitFields, kChildBenefitSkip);
        for (const STPermissionItem &item : child.permission_item) {
            QDomElement itemElement = document.createElement("item");
            WriteAttributes(itemElement, item, kItemFields, kChildItemSkip);
            childElement.appendChild(itemElement);
        }
        node.appendChild(childElement);
    }
    for (const STLicenseInfo &offer : permission.license_add) {
        QDomElement offerElement = document.createElement("license_add");
        WriteAttributes(offerElement, offer, kOfferFields);
        SetTextAttribute(offerElement, "license_features",
                         offer.license_features.join(kFeatureSeparator));
        AppendPriceOptions(document, offerElement, offer.item);
        node.appendChild(offerElement);
    }
    element.appendChild(node);
}

void CParseMemberInfo::SetDataFilePath(const QString &strDataFilePath,
                                       const QString &strNonTokenDataFilePath)
{
    ms_strDataFilePath = strDataFilePath;
    m_qStrNonTokenDataFilePath = strNonTokenDataFilePath;
}

void CParseMemberInfo::ReadMemberData(STMemberInfo &info)
{
    ReadHasTokenInfo(info);
    NonTokenCache cache;
    ReadNonTokenInfo(cache);
    info.license = cache.license;
}

bool CParseMemberInfo::ReadHasTokenInfo(STMemberInfo &info)
{
    QDomDocument document;
    {
        QMutexLocker locker(&m_mutex);
        if (!LoadMemberDocument(ms_strDataFilePath, document))
            return false;
    }
    // The store is asked outside the lock: its wait runs an event loop that may call back in.
    const QDomElement root = document.documentElement();
    const QDomElement member = root.firstChildElement("member");
    if (!member.isNull())
        ReadAccount(member, info, ms_strDataFilePath);
    const QDomElement base = root.firstChildElement("base");
    if (!base.isNull())
        ReadProfile(base, info);
    const QDomElement permission = root.firstChildElement("permission");
    if (!permission.isNull()) {
        info.permission.clear();
        ReadPermissionInfo(permission, info.permission);
    }
    return true;
}

bool CParseMemberInfo::ReadNonTokenInfo(NonTokenCache &cache)
{
    QByteArray payload;
    {
        QMutexLocker locker(&m_mutexNonToken);
        if (!CFileScrambler::ReadFile(m_qStrNonTokenDataFilePath, payload))
            return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    for (const QJsonValue &value : document.object().value("license").toArray()) {
        if (value.isObject())
            cache.license.append(OfferFromJson(value.toObject()));
    }
    return true;
}

bool CParseMemberInfo::WirteAccountInfo(const STMemberInfo &info)
{
    bool written = false;
    {
        QMutexLocker locker(&m_mutex);
        QDomDocument document;
        QDomElement root;
        CreateMemberDataFile(document, root);
        QDomElement member = document.createElement("member");
        WriteAttributes(member, info, kAccountFields);
        root.appendChild(member);
        written = SaveMemberDocument(document);
    }
    // Stored even when the file stays old: the session goes on with the new sign-in.
    StoreSecrets(ms_strDataFilePath, {info.psw, info.token});
    return written;
}

bool CParseMemberInfo::WirteBaseInfo(const STMemberInfo &info)
{
    return ReplaceRootElement("base", [&info](QDomDocument &, QDomElement &base) {
        base.setAttribute("is_member_vip", info.is_member_vip ? 1 : 0);
        base.setAttribute("is_product_vip", info.is_product_vip ? 1 : 0);
        SetTextAttribute(base, "member_name", info.member_name);
    });
}

bool CParseMemberInfo::WirtePermissionInfo(const QVector<STPermissionInfo> &permissions)
{
    return ReplaceRootElement("permission",
                              [&permissions](QDomDocument &document, QDomElement &element) {
                                  for (const STPermissionInfo &permission : permissions)
                                      AddPermission(document, element, permission);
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
    if (!CFileScrambler::WriteFile(m_qStrNonTokenDataFilePath,
                                   document.toJson(QJsonDocument::Compact))) {
        KXLOG_TEXT(QString("offers file not written: %1").arg(m_qStrNonTokenDataFilePath));
        return false;
    }
    ++s_nonTokenFileGeneration;
    return true;
}

void CParseMemberInfo::RemoveMemberData()
{
    {
        QMutexLocker locker(&m_mutex);
        RemoveWithRetry(ms_strDataFilePath, m_mutex, s_dataFileGeneration);
    }
    CCredentialStore::Remove(kCredentialService, CredentialKey(ms_strDataFilePath));
}

void CParseMemberInfo::RemoveNonTokenInfo()
{
    QMutexLocker locker(&m_mutexNonToken);
    RemoveWithRetry(m_qStrNonTokenDataFilePath, m_mutexNonToken, s_nonTokenFileGeneration);
}

// Replaces the root's first element of that name by a new last child. A file that exists but
// cannot be read or parsed is left alone; legacy secrets leave the file for the store.
bool CParseMemberInfo::ReplaceRootElement(const QString &tagName, const ElementFiller &fill)
{
    STLegacySecrets legacy;
    {
        QMutexLocker locker(&m_mutex);
        QDomDocument document;
        QDomElement root;
        if (!QFileInfo::exists(ms_strDataFilePath)) {
            CreateMemberDataFile(document, root);
        } else if (LoadMemberDocument(ms_strDataFilePath, document)) {
            root = document.documentElement();
        } else {
            KXLOG_TEXT(
                QString("member data file unreadable, not rewritten: %1").arg(ms_strDataFilePath));
            return false;
        }
        QDomElement member = root.firstChildElement("member");
        legacy = LegacySecrets(member);
        member.removeAttribute("psw");
        member.removeAttribute("token");
        root.removeChild(root.firstChildElement(tagName));
        QDomElement element = document.createElement(tagName);
        fill(document, element);
        root.appendChild(element);
        if (!SaveMemberDocument(document))
            return false;
    }
    if (legacy.Any())
        StoreSecrets(ms_strDataFilePath, ResolveSecrets(legacy, ms_strDataFilePath));
    return true;
}

// Called with m_mutex held.
bool CParseMemberInfo::SaveMemberDocument(QDomDocument &document)
{
    // The file is always UTF-8: a declaration of another encoding read from an old file would
    // make the serialiser drop every character that encoding lacks.
    const QDomNode declaration = document.firstChild();
    if (declaration.isProcessingInstruction())
        document.replaceChild(
            document.createProcessingInstruction("xml", R"(version="1.0" encoding="UTF-8")"),
            declaration);
    if (!CFileScrambler::WriteFile(ms_strDataFilePath, document.toByteArray(1))) {
        KXLOG_TEXT(QString("member data file not written: %1").arg(ms_strDataFilePath));
        return false;
    }
    ++s_dataFileGeneration;
    return true;
}
