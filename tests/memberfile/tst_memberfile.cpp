/*
 * Checks how a signed-in member is kept on disk: an XML file with account, profile and benefits, a
 * JSON file with offers, both scrambled, and a credential store for password and token. Tests
 * write through the static functions of CParseMemberInfo, then judge the result by reading it
 * back, by unscrambling the file and looking at its XML or JSON, or by asking a child process.
 * CParseMemberInfo holds session data in memory between calls, so a value read back here may not
 * have come from disk; the child process starts without that memory. initTestCase fixes the two
 * paths once, and init removes both files and the stored credentials before each test.
 */
#include "CFileScrambler.h"
#include "CFileSizeLimit.h"
#include "CHostBundle.h"
#include "CMemberSamples.h"
#include "CParseMemberInfo.h"
#include "CPathConfig.h"
#include "CTestFiles.h"

#include <QDirIterator>
#include <QDomDocument>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// QTest::addColumn and QFETCH carry values by their meta type, so the two records used as column
// types must be declared here, outside any namespace; without this the data functions would not
// compile.
Q_DECLARE_METATYPE(STMemberInfo)
Q_DECLARE_METATYPE(NonTokenCache)

// Declared ahead of the helpers: moc loses its way in the raw string literals further down.
class TestMemberFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this before each test function and again before each data row, so a row does
    // not start from the files the previous row left.
    void init();

    void recordsStartAtTheirDefaults();
    void clearKeepsOffersAndMobileUnlessAsked();
    void memberFileRoundTrips_data();
    void memberFileRoundTrips();
    void offersFileRoundTrips_data();
    void offersFileRoundTrips();
    void readMemberDataTakesOffersFromTheirFile();
    void foreignNamesAndMissingAttributesRead();
    void sparseOffersReadAsZeros();
    void profileOnFreshFolderHoldsOnlyProfile();
    void replacedElementMovesToTheEnd();
    void accountWriteDropsProfileAndBenefits();
    void textsXmlCannotHoldAreDroppedSoTheFileReadsBack();
    void fileDeclaringAnotherEncodingIsRewrittenAsUtf8();
    void unreadableFilesGiveFalseAndWriteNothing_data();
    void unreadableFilesGiveFalseAndWriteNothing();
    void failedWriteKeepsTheOldFileButTheSessionHasTheNewData();
    void fileUnreadableAfterSignInLeavesTheSessionItsData_data();
    void fileUnreadableAfterSignInLeavesTheSessionItsData();
    void legacyCredentialsMoveToTheStore_data();
    void legacyCredentialsMoveToTheStore();
    void secretsOutliveTheProcessInTheStoreOnly();
    void credentialsBelongToTheirDataFolder();
    void removeMemberDataRemovesFileAndCredentials();
    void failedRemovalIsRetriedOnce();
    void retrySparesAFileWrittenSince_data();
    void retrySparesAFileWrittenSince();
    void absentStoreStillWritesTheFileAndKeepsSecretsInMemory();
    void legacySecretsStayInTheFileWhileTheStoreRefusesThem();
    void writerMatchesTheDomFormApartFromAttributeOrder_data();
    void writerMatchesTheDomFormApartFromAttributeOrder();
    void everyDuplicateRootChildIsReplaced_data();
    void everyDuplicateRootChildIsReplaced();
    void accountAndProfileGoTogetherInOneWrite();
    void foreignContentIsCopiedSoTheFileStillReads_data();
    void foreignContentIsCopiedSoTheFileStillReads();

private:
    QStringList RunChild(const QString &command, const QProcessEnvironment &env,
                         const QString &dataFile, const QString &offersFile) const;
    QProcessEnvironment ChildEnvironment(const QString &psw, const QString &token) const;
    QProcessEnvironment AbsentStoreEnvironment(const QString &sandbox, const QString &psw,
                                               const QString &token) const;

    // The paths handed to the parser in initTestCase. Tests look at these files directly, so a
    // test that points the parser elsewhere has to point it back to these two.
    QString m_dataFile;
    QString m_offersFile;
};

namespace {

// The sample builder's records under the names the tests below call.
constexpr auto Benefit = &CMemberSamples::Benefit;
constexpr auto Offer = &CMemberSamples::Offer;
constexpr auto BenefitWithChildren = &CMemberSamples::BenefitWithChildren;
constexpr auto FullMember = &CMemberSamples::FullMember;

// A child benefit keeps no consumable flag, and its items no id and no price options.
STPermissionInfo AsStored(STPermissionInfo benefit)
{
    // The benefit was passed by value, so the changes build an expected record and leave the
    // caller's alone. The values set are the record's defaults: a child written with is_consumable
    // 1 is expected back as -1, an item id of 9 as 0.
    for (STPermissionInfo &child : benefit.permission_add) {
        child.is_consumable = -1;
        for (STPermissionItem &item : child.permission_item) {
            item.id = 0;
            item.item.clear();
        }
    }
    return benefit;
}

// The member data file keeps no offers and child benefits lose what it does not store.
STMemberInfo AsStored(STMemberInfo info)
{
    // The offers directly under the member have a file of their own. Those in a benefit's
    // license_add stay, because they are written with the benefit.
    info.license.clear();
    for (STPermissionInfo &benefit : info.permission)
        benefit = AsStored(benefit);
    return info;
}

// Gives the unscrambled content. A file that cannot be read or unscrambled gives an empty array,
// so the failure shows up as a mismatch in the caller's comparison.
QByteArray Payload(const QString &path)
{
    QByteArray payload;
    return CFileScrambler::ReadFile(path, payload) ? payload : QByteArray();
}

// The returned element holds its own reference to the node data, so it and its children stay
// usable after the local document is gone.
QDomElement Root(const QByteArray &payload)
{
    QDomDocument document;
    document.setContent(payload);
    return document.documentElement();
}

// The root's name, then the names of its child elements in order.
QStringList Layout(const QByteArray &payload)
{
    // Walking from element to element leaves comments and loose text out of the list. A file with
    // an account and a profile gives Resourse, member, base, so one comparison checks presence,
    // order and duplicates together.
    const QDomElement root = Root(payload);
    QStringList names {root.tagName()};
    for (QDomElement child = root.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement())
        names << child.tagName();
    return names;
}

// The XML with the attributes of every tag in the order of their names.
QByteArray WithSortedAttributes(const QByteArray &xml)
{
    // Captures the tag name, the run of attributes and the optional closing slash. A name may not
    // begin with /, ? or !, so closing tags, the declaration and comments do not match and are
    // copied unchanged. Values are read up to the next double quote, so a > inside a value does
    // not end the tag.
    static const QRegularExpression tag(R"(<([^\s/>?!]+)((?:\s+[^\s=]+="[^"]*")*)\s*(/?)>)");
    static const QRegularExpression attribute(R"(\s+[^\s=]+="[^"]*")");
    QString text = QString::fromUtf8(xml);
    QString sorted;
    int from = 0;
    // from marks the end of what has been copied. Each round first copies the text between the
    // last tag and this one, then the rebuilt tag, so no character data is lost.
    for (QRegularExpressionMatchIterator it = tag.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QStringList attributes;
        for (QRegularExpressionMatchIterator a = attribute.globalMatch(match.captured(2));
             a.hasNext();)
            attributes << a.next().captured(0).trimmed();
        // Whole name="value" texts are sorted. Both sides of a comparison pass through the same
        // sort, so all that matters is that equal sets of attributes come out in equal order.
        attributes.sort();
        // For <a c="2" b="1"/> the captures are a, the two attributes and /, and the result is <a
        // b="1" c="2"/>. White space between attributes shrinks to one space.
        sorted += text.mid(from, match.capturedStart() - from) + '<' + match.captured(1);
        for (const QString &one : qAsConst(attributes))
            sorted += ' ' + one;
        sorted += match.captured(3) + '>';
        from = match.capturedEnd();
    }
    return (sorted + text.mid(from)).toUtf8();
}

// Every file below the folder, read whole.
QByteArray AllFiles(const QString &folder)
{
    // Hidden files and subfolders are included, since settings and state often sit in dot folders.
    // Joining everything lets a test search or count with one call, and a text that is in one of
    // the files cannot be hidden by the joining.
    QByteArray all;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        all += CTestFiles::ReadAll(it.next());
    return all;
}

// A member file that still carries psw and token as attributes of member. The legacy tests start
// from it: the two must leave the file on the next write if the store takes them, and stay if it
// refuses.
const char kLegacyPayload[] =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<Resourse>
 <member email="old@example.com" psw="legacy-psw" token="legacy-token" url="https://account.example/"
         member_id="42" notify_email="old-notify@example.com" mobile="555"/>
 <base is_member_vip="1" is_product_vip="1" member_name="Old"/>
</Resourse>
)";

} // namespace

void TestMemberFile::initTestCase()
{
    CHostBundle::Init();
    // The same two paths are remembered here and given to the parser, so what the tests inspect is
    // what the parser writes.
    m_dataFile = CPathConfig::GetInfoPath();
    m_offersFile = CPathConfig::GetNonTokenInfoPath();
    CParseMemberInfo::SetDataFilePath(m_dataFile, m_offersFile);
}

void TestMemberFile::init()
{
    // Some tests leave a folder where the data file belongs, which a plain file removal cannot
    // delete. On an ordinary file this call does nothing; RemoveMemberData below takes care of
    // that case.
    QDir(m_dataFile).removeRecursively();
    // RemoveMemberData leaves the offers alone, so their file has to be removed separately.
    QFile::remove(m_offersFile);
    // Comes after the folder is out of the way, so that a plain file can go and no removal is left
    // to be retried during the test. It also drops the credentials of the previous test.
    CParseMemberInfo::RemoveMemberData();
}

// These defaults matter elsewhere: an untouched record has -1 in fields such as pay_channel and
// is_consumable, while the reader gives 0 when a file lacks the attribute. Expected records in
// other tests build on that difference.
void TestMemberFile::recordsStartAtTheirDefaults()
{
    const STPermissionInfo benefit;
    QCOMPARE(benefit.pay_channel, -1);
    QCOMPARE(benefit.is_unsubscribe, -1);
    QCOMPARE(benefit.is_consumable, -1);
    QCOMPARE(benefit.id + benefit.subscribe_state + benefit.avalible_state + benefit.button_type,
             0);
    const STLicenseInfo offer;
    QCOMPARE(offer.is_hot, -1);
    QCOMPARE(offer.license_day, -1);
    QCOMPARE(offer.is_consumable, -1);
    QCOMPARE(offer.license_id, 0);
    const STPermissionItem item;
    QCOMPARE(item.id + item.avalible_num + item.total_num + item.button_type, 0);
    const STMemberInfo member;
    QCOMPARE(member.member_id, 0);
    QVERIFY(!member.is_member_vip && !member.is_product_vip);
    QVERIFY(member.email.isEmpty() && member.token.isEmpty() && member.permission.isEmpty());
}

void TestMemberFile::clearKeepsOffersAndMobileUnlessAsked()
{
    const STMemberInfo full = FullMember();
    STMemberInfo cleared = full;
    // Clear(false) empties the record except for its offers and mobile number.
    cleared.Clear(false);
    STMemberInfo expected;
    expected.license = full.license;
    expected.mobile = full.mobile;
    QCOMPARE(cleared, expected);
    // Qt containers share their data between copies until one is changed. This makes sure that
    // clearing the copy did not reach the record it was copied from.
    QCOMPARE(full, FullMember());

    cleared = full;
    // With true the offers go too. The mobile number still stays: expected keeps it from the first
    // comparison.
    cleared.Clear(true);
    expected.license.clear();
    QCOMPARE(cleared, expected);
}

void TestMemberFile::memberFileRoundTrips_data()
{
    QTest::addColumn<STMemberInfo>("written");

    QTest::newRow("defaults") << STMemberInfo();
    QTest::newRow("full, with child benefits and price options") << FullMember();

    // Quotes, angle brackets and ampersands need escaping in an attribute, and an XML parser turns
    // a raw line break or tab there into a space. Each of these must therefore be written as a
    // reference to come back unchanged.
    STMemberInfo marked = FullMember();
    marked.email = QString::fromUtf8("zoë@例え.jp");
    marked.psw = QString::fromUtf8("pässwörd \"<&>\"");
    marked.token = QString::fromUtf8("tøken\nwith lines\t");
    // The name holds the literal text &amp;, which must return as those five characters and not as
    // a single ampersand, so the writer has to escape the ampersand of something that already
    // looks escaped.
    marked.member_name = QString::fromUtf8("Zoë \"<b>&amp;</b>\"\nsecond line\tend");
    marked.url = "https://account.example/?a=1&b=<2>";
    marked.member_id = -1;
    marked.permission[0].name = QString::fromUtf8("世界 \"Pro\" & <more>");
    QTest::newRow("non-ASCII and markup") << marked;

    // button_type and avalible_state default to 0, so the -9 and -1 given to them can only come
    // back if the sign went through the file.
    STMemberInfo negative = FullMember();
    negative.permission = {Benefit(-3, "Negative")};
    negative.permission[0].avalible_state = -1;
    negative.permission[0].button_type = -9;
    negative.permission[0].is_consumable = -1;
    negative.permission[0].permission_item[0].avalible_num = -1;
    QTest::newRow("negative numbers") << negative;

    // Benefits without content still have to be written as elements, or the list would come back
    // shorter. The second one holds an empty child benefit and an empty offer for the same reason
    // one level down.
    STMemberInfo sparse;
    sparse.email = "only@example.com";
    sparse.permission = {STPermissionInfo(), STPermissionInfo()};
    sparse.permission[1].permission_add = {STPermissionInfo()};
    sparse.permission[1].license_add = {STLicenseInfo()};
    QTest::newRow("empty benefits") << sparse;
}

void TestMemberFile::memberFileRoundTrips()
{
    QFETCH(STMemberInfo, written);
    // The account goes first because its write starts a new file; done after the others it would
    // drop the profile and the benefits they had written.
    QVERIFY(CParseMemberInfo::WirteAccountInfo(written));
    QVERIFY(Payload(m_dataFile).startsWith(R"(<?xml version="1.0" encoding="UTF-8"?>)"));
    QVERIFY(CParseMemberInfo::WirteBaseInfo(written));
    QVERIFY(CParseMemberInfo::WirtePermissionInfo(written.permission));

    const QByteArray payload = Payload(m_dataFile);
    QCOMPARE(Layout(payload), QStringList({"Resourse", "member", "base", "permission"}));
    const QDomElement member = Root(payload).firstChildElement("member");
    QVERIFY(!member.hasAttribute("psw") && !member.hasAttribute("token"));
    // An empty text is found in any content, so empty secrets are skipped; the row with default
    // values would fail otherwise. Both the unscrambled payload and the raw bytes are searched.
    for (const QString &secret : {written.psw, written.token}) {
        if (!secret.isEmpty())
            QVERIFY(!payload.contains(secret.toUtf8())
                    && !CTestFiles::ReadAll(m_dataFile).contains(secret.toUtf8()));
    }

    // The round trip is compared with what the file can hold, not with what was passed in: no
    // offers, and child benefits without the parts that are not stored.
    const STMemberInfo expected = AsStored(written);
    STMemberInfo read;
    QVERIFY(CParseMemberInfo::ReadHasTokenInfo(read));
    // A failing QVERIFY prints only the expression, while QCOMPARE would print both values, here
    // the password and token, into the test log.
    QVERIFY(read.psw == expected.psw);
    QVERIFY(read.token == expected.token);
    QCOMPARE(read.email, expected.email);
    QCOMPARE(read.member_name, expected.member_name);
    QCOMPARE(read.member_id, expected.member_id);
    // The sizes must agree before the loop, which indexes expected by the length of read.
    // Comparing entry by entry tells which benefit differs; the whole records are compared last,
    // to cover the fields not named above.
    QCOMPARE(read.permission.size(), expected.permission.size());
    for (int i = 0; i < read.permission.size(); ++i)
        QCOMPARE(read.permission.at(i), expected.permission.at(i));
    QCOMPARE(read, expected);
}

void TestMemberFile::offersFileRoundTrips_data()
{
    QTest::addColumn<NonTokenCache>("written");

    QTest::newRow("empty list") << NonTokenCache();
    NonTokenCache offers;
    // The third offer has nothing but defaults, and an empty item is added to the second below.
    // Both must keep their place in their lists instead of being left out as empty.
    offers.license
        = {Offer(1, "Yearly"), Offer(2, QString::fromUtf8("Jährlich 年")), STLicenseInfo()};
    offers.license[1].is_consumable = 1;
    offers.license[1].license_day = -1;
    offers.license[1].item.append(STLicenseItem());
    QTest::newRow("offers with -1, empty and non-ASCII values") << offers;
}

void TestMemberFile::offersFileRoundTrips()
{
    QFETCH(NonTokenCache, written);
    QVERIFY(CParseMemberInfo::WirteNonTokenInfo(written));

    const QByteArray payload = Payload(m_offersFile);
    // An empty list is still written as a list, in compact form, so a reader finds the key with
    // nothing in it.
    if (written.license.isEmpty())
        QCOMPARE(payload, QByteArray(R"({"license":[]})"));
    for (const QJsonValue &offer :
         QJsonDocument::fromJson(payload).object().value("license").toArray()) {
        // Flags have to be JSON numbers: the reader turns a text such as "1" into 0. The button
        // text is not stored at all, which is why it is cleared in the expected offers below.
        QVERIFY(offer.toObject().value("is_hot").isDouble());
        QVERIFY(!offer.toObject().contains("button_text"));
    }

    NonTokenCache read;
    // ReadNonTokenInfo adds to the list it is given. With one offer already there and three in the
    // file, four are expected, the old one first.
    read.license = {Offer(99, "already there")};
    NonTokenCache expected = read;
    for (STLicenseInfo offer : written.license) {
        offer.button_text.clear();
        expected.license.append(offer);
    }
    QVERIFY(CParseMemberInfo::ReadNonTokenInfo(read));
    QCOMPARE(read.license.size(), expected.license.size());
    for (int i = 0; i < read.license.size(); ++i)
        QCOMPARE(read.license.at(i), expected.license.at(i));
}

void TestMemberFile::readMemberDataTakesOffersFromTheirFile()
{
    const STMemberInfo written = FullMember();
    NonTokenCache offers;
    offers.license = {Offer(3, "Monthly")};
    // The file does not keep the button text, so it is cleared before writing to let the two lists
    // be compared directly.
    offers.license[0].button_text.clear();
    QVERIFY(CParseMemberInfo::WirteAccountInfo(written));
    QVERIFY(CParseMemberInfo::WirteNonTokenInfo(offers));

    STMemberInfo read;
    // ReadMemberData replaces the offers in the record, unlike ReadNonTokenInfo, which appends:
    // the stale offer must be gone after the read.
    read.license = {Offer(4, "stale")};
    CParseMemberInfo::ReadMemberData(read);
    QCOMPARE(read.license, offers.license);
    QCOMPARE(read.email, written.email);

    // Without an offers file the list is emptied as well, so the offers read a moment ago do not
    // linger in the record.
    CParseMemberInfo::RemoveNonTokenInfo();
    QVERIFY(!QFileInfo::exists(m_offersFile));
    CParseMemberInfo::ReadMemberData(read);
    QVERIFY(read.license.isEmpty());
}

void TestMemberFile::foreignNamesAndMissingAttributesRead()
{
    // A root called Other, benefits called anything and second, and a child's item called entry
    // are all accepted, so at these places the reader goes by position and not by name. The
    // comment and the loose text between the benefits must not count as benefits.
    QVERIFY(CFileScrambler::WriteFile(m_dataFile, R"(<?xml version="1.0"?>
<Other>
 <member email="a@example.com" member_id="12x"/>
 <permission>
  <anything id="4" name="N">
   <permission_item item_name="I"><price item_name="P"/></permission_item>
   <permission_add id="5"><entry item_name="C" id="9"><price item_name="Q"/></entry></permission_add>
   <license_add license_name="L"/>
   <ignored id="1"/>
  </anything>
  <!-- a comment -->some text
  <second/>
 </permission>
</Other>
)"));
    STMemberInfo read;
    // The two preset values show a difference. The file has a member element without mobile, so
    // mobile is overwritten with an empty text; it has no base element, so member_name is left as
    // it was.
    read.mobile = "stale";
    read.member_name = "kept";
    QVERIFY(CParseMemberInfo::ReadHasTokenInfo(read));
    QCOMPARE(read.email, QString("a@example.com"));
    // A text that is not a number as a whole counts as 0; the leading 12 of 12x is not used.
    QCOMPARE(read.member_id, 0);
    QCOMPARE(read.mobile, QString());
    QCOMPARE(read.member_name, QString("kept"));
    QCOMPARE(read.permission.size(), 2);

    const STPermissionInfo &benefit = read.permission.at(0);
    QCOMPARE(benefit.id, 4);
    // An absent number reads as 0 and not as the record's default of -1.
    QCOMPARE(benefit.pay_channel, 0);
    QCOMPARE(benefit.is_unsubscribe, 0);
    QCOMPARE(benefit.is_consumable, 0);
    QCOMPARE(benefit.permission_item.size(), 1);
    QCOMPARE(benefit.permission_item.at(0).item.size(), 1);
    QCOMPARE(benefit.permission_item.at(0).item.at(0).item_name, QString("P"));
    QCOMPARE(benefit.permission_add.size(), 1);
    // The reader does not fill a child's consumable flag, so the default of -1 stays, and the id 9
    // and the price given for the child's item are passed over as well. This is the loss that
    // AsStored models.
    QCOMPARE(benefit.permission_add.at(0).is_consumable, -1);
    QCOMPARE(benefit.permission_add.at(0).permission_item.size(), 1);
    QCOMPARE(benefit.permission_add.at(0).permission_item.at(0).id, 0);
    QVERIFY(benefit.permission_add.at(0).permission_item.at(0).item.isEmpty());
    QCOMPARE(benefit.license_add.size(), 1);
    QCOMPARE(benefit.license_add.at(0).is_hot, 0);
    // An absent attribute gives no features at all. Splitting an empty text would give a list with
    // one empty entry.
    QVERIFY(benefit.license_add.at(0).license_features.isEmpty());
}

void TestMemberFile::sparseOffersReadAsZeros()
{
    // Each entry breaks the expected form in its own way: missing keys, a number in place of an
    // offer, a number in place of an item, a flag given as text and an id that is not whole.
    QVERIFY(CFileScrambler::WriteFile(m_offersFile, R"({"license":[
        {"license_name":"A"},
        3,
        {"item":[5,{"item_name":"x"}],"is_hot":"1","license_id":2.5,"license_features":" ?? b"}]})"));
    NonTokenCache read;
    QVERIFY(CParseMemberInfo::ReadNonTokenInfo(read));
    // The bare 3 is skipped, leaving two offers from three entries. The items are treated
    // otherwise: the bare 5 becomes an item with default values, so that list keeps its length of
    // two.
    QCOMPARE(read.license.size(), 2);
    QCOMPARE(read.license.at(0).license_name, QString("A"));
    QCOMPARE(read.license.at(0).is_hot, 0);
    QCOMPARE(read.license.at(0).license_day, 0);
    QCOMPARE(read.license.at(0).is_consumable, 0);
    QVERIFY(read.license.at(0).license_features.isEmpty());
    QCOMPARE(read.license.at(1).is_hot, 0);
    QCOMPARE(read.license.at(1).license_id, 0);
    // Nothing stands before the question marks, yet that still counts as an entry, so the text
    // gives an empty feature and then b with its space removed.
    QCOMPARE(read.license.at(1).license_features, QStringList({"", "b"}));
    QCOMPARE(read.license.at(1).item.size(), 2);
    QCOMPARE(read.license.at(1).item.at(0), STLicenseItem());
    QCOMPARE(read.license.at(1).item.at(1).item_name, QString("x"));

    // Valid JSON without a list of offers is a successful read of nothing, whether license has the
    // wrong type or the top level is an array. Content that cannot be parsed gives false instead.
    for (const QByteArray &noList : {QByteArray(R"({"license":{}})"), QByteArray("[1,2]")}) {
        QVERIFY(CFileScrambler::WriteFile(m_offersFile, noList));
        NonTokenCache empty;
        QVERIFY(CParseMemberInfo::ReadNonTokenInfo(empty));
        QVERIFY(empty.license.isEmpty());
    }
}

void TestMemberFile::profileOnFreshFolderHoldsOnlyProfile()
{
    STMemberInfo profile;
    profile.is_member_vip = false;
    profile.is_product_vip = true;
    profile.member_name = QString::fromUtf8("Jürgen");
    QVERIFY(CParseMemberInfo::WirteBaseInfo(profile));

    const QByteArray payload = Payload(m_dataFile);
    QVERIFY(payload.startsWith(R"(<?xml version="1.0" encoding="UTF-8"?>)"));
    QCOMPARE(Layout(payload), QStringList({"Resourse", "base"}));
    const QDomElement base = Root(payload).firstChildElement("base");
    QCOMPARE(base.attribute("is_member_vip"), QString("0"));
    QCOMPARE(base.attribute("is_product_vip"), QString("1"));

    // The record starts full, with the VIP flag set to true so that the stored 0 makes a visible
    // change. Only the three profile values may differ afterwards, since the file has no account
    // and no benefits to read.
    STMemberInfo read = FullMember();
    read.is_member_vip = true;
    STMemberInfo expected = read;
    expected.is_member_vip = false;
    expected.is_product_vip = true;
    expected.member_name = profile.member_name;
    QVERIFY(CParseMemberInfo::ReadHasTokenInfo(read));
    QCOMPARE(read, expected);
}

void TestMemberFile::replacedElementMovesToTheEnd()
{
    STMemberInfo info = FullMember();
    QVERIFY(CParseMemberInfo::WirteAccountInfo(info));
    QVERIFY(CParseMemberInfo::WirteBaseInfo(info));
    QVERIFY(CParseMemberInfo::WirtePermissionInfo(info.permission));
    // A write takes the old element out and appends the new one: from member, base, permission the
    // profile write gives member, permission, base, and the benefit write after it gives member,
    // base, permission again.
    info.member_name = "Renamed";
    QVERIFY(CParseMemberInfo::WirteBaseInfo(info));
    QCOMPARE(Layout(Payload(m_dataFile)),
             QStringList({"Resourse", "member", "permission", "base"}));

    info.permission = {Benefit(8, "Replacement")};
    QVERIFY(CParseMemberInfo::WirtePermissionInfo(info.permission));
    QCOMPARE(Layout(Payload(m_dataFile)),
             QStringList({"Resourse", "member", "base", "permission"}));

    STMemberInfo read;
    QVERIFY(CParseMemberInfo::ReadHasTokenInfo(read));
    QCOMPARE(read.member_name, QString("Renamed"));
    QCOMPARE(read.permission, info.permission);
}

void TestMemberFile::accountWriteDropsProfileAndBenefits()
{
    const STMemberInfo info = FullMember();
    QVERIFY(CParseMemberInfo::WirteAccountInfo(info));
    QVERIFY(CParseMemberInfo::WirteBaseInfo(info));
    QVERIFY(CParseMemberInfo::WirtePermissionInfo(info.permission));

    // An account without a token is written over a full one. The token in the reader's record must
    // then become empty, because the account is in the file, while profile and benefits are not.
    STMemberInfo account;
    account.email = "new@example.com";
    QVERIFY(CParseMemberInfo::WirteAccountInfo(account));
    QCOMPARE(Layout(Payload(m_dataFile)), QStringList({"Resourse", "member"}));

    // A read in between leaves the profile and the benefits the reader already had.
    STMemberInfo read = AsStored(info);
    QVERIFY(CParseMemberInfo::ReadHasTokenInfo(read));
    QCOMPARE(read.email, account.email);
    QVERIFY(read.token.isEmpty());
    QCOMPARE(read.member_name, info.member_name);
    QCOMPARE(read.permission, AsStored(info).permission);
}

void TestMemberFile::fileDeclaringAnotherEncodingIsRewrittenAsUtf8()
{
    // An old file that declares a single-byte encoding: rewriting it must not lose text.
    const QByteArray old
        = CTestFiles::ReadAll(CHostBundle::MemberResources() + "declared-encoding.xml");
    // Makes sure the sample really declares an encoding; without that the test would pass without
    // trying the case.
    QVERIFY(old.contains("encoding="));
    QVERIFY(CFileScrambler::WriteFile(m_dataFile, old));
    STMemberInfo read;
    QVERIFY(CParseMemberInfo::ReadHasTokenInfo(read));

    // The first write has to decode the old bytes by their declared encoding and write them out as
    // UTF-8; the second then reads that result. A declaration that no longer fitted the bytes
    // would show up as changed text in again.
    QVERIFY(CParseMemberInfo::WirteBaseInfo(read));
    QVERIFY(CParseMemberInfo::WirtePermissionInfo(read.permission));
    STMemberInfo again;
    QVERIFY(CParseMemberInfo::ReadHasTokenInfo(again));
    QCOMPARE(again.member_name, read.member_name);
    QCOMPARE(again.email, read.email);
    QVERIFY(again.permission == read.permission);
}

void TestMemberFile::textsXmlCannotHoldAreDroppedSoTheFileReadsBack()
{
    // One half of a surrogate pair, which is no character by itself and has no place in XML.
    const QString loneSurrogate(QChar(0xD800));
    // A valid character that takes two UTF-16 units. A filter that judged each unit alone would
    // drop it together with the lone half above.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // Of the characters mixed in, 0x1, 0xFFFF, the lone surrogate and 0x1F have to go, while the
    // tab and the emoji stay: the expected rest is a, b, tab, emoji. The tab follows the lone
    // half, so the two do not form a pair by accident.
    const QString dirty = QString("a") + QChar(0x1) + "b" + QChar(0xFFFF) + loneSurrogate + "\t"
        + emoji + QChar(0x1F);
    const QString clean = "ab\t" + emoji;

    STMemberInfo info = FullMember();
    info.email = dirty;
    info.member_name = dirty;
    info.permission = {BenefitWithChildren(1, dirty)};
    // The features are a list inside one benefit's offer. Cleaning the first entry must not
    // disturb the border to the second.
    info.permission[0].license_add[0].license_features = QStringList {dirty, "plain"};
    QVERIFY(CParseMemberInfo::WirteAccountInfo(info));
    QVERIFY(CParseMemberInfo::WirteBaseInfo(info));
    QVERIFY(CParseMemberInfo::WirtePermissionInfo(info.permission));

    STMemberInfo read;
    QVERIFY(CParseMemberInfo::ReadHasTokenInfo(read));
    QCOMPARE(read.email, clean);
    QCOMPARE(read.member_name, clean);
    QCOMPARE(read.permission.size(), 1);
    QCOMPARE(read.permission[0].name, clean);
    QCOMPARE(read.permission[0].permission_add[0].name, clean + " child");
    QCOMPARE(read.permission[0].license_add[0].license_features, QStringList({clean, "plain"}));
}

void TestMemberFile::unreadableFilesGiveFalseAndWriteNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray document = R"(<?xml version="1.0" encoding="UTF-8"?>
<Resourse><member email="a@example.com"/><base member_name="B"/></Resourse>)";
    // Two kinds of truncation are needed: this content is cut after scrambling, so the file itself
    // is damaged, while halfDocument further down unscrambles well and then turns out to be broken
    // XML.
    QByteArray scrambled;
    QVERIFY(CFileScrambler::Scramble(document, scrambled));
    QByteArray notXml;
    QVERIFY(CFileScrambler::Scramble("neither XML nor JSON", notXml));
    QByteArray halfDocument;
    QVERIFY(CFileScrambler::Scramble(document.left(document.size() / 2), halfDocument));
    // With 200000 nested elements, code that calls itself once per level could run out of stack.
    // The read has to end with false, not with a crash.
    const int depth = 200000;
    QByteArray tooDeep;
    QVERIFY(CFileScrambler::Scramble("<Resourse><member email=\"a@example.com\"/>"
                                         + QByteArray("<x>").repeated(depth)
                                         + QByteArray("</x>").repeated(depth) + "</Resourse>",
                                     tooDeep));

    // The length of 24 covers the 23 characters of the literal and its terminating zero byte.
    QTest::newRow("garbage") << QByteArray("\x01\x02 not a member file \xff\xfe", 24);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("truncated file") << scrambled.left(scrambled.size() / 2);
    QTest::newRow("truncated document") << halfDocument;
    QTest::newRow("not a document") << notXml;
    QTest::newRow("nested deep enough to exhaust the stack") << tooDeep;
}

void TestMemberFile::unreadableFilesGiveFalseAndWriteNothing()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(CTestFiles::WriteAll(m_dataFile, bytes));
    QVERIFY(CTestFiles::WriteAll(m_offersFile, bytes));

    const STMemberInfo before = FullMember();
    STMemberInfo read = before;
    // A failed read must leave the caller's record exactly as it was, without half of the file's
    // values in it.
    QVERIFY(!CParseMemberInfo::ReadHasTokenInfo(read));
    QCOMPARE(read, before);
    // Profile and benefit writes keep the rest of the file, so they need to read it first. If that
    // fails they must refuse, as writing would throw away whatever the file holds.
    QVERIFY(!CParseMemberInfo::WirteBaseInfo(before));
    QVERIFY(!CParseMemberInfo::WirtePermissionInfo(before.permission));
    QCOMPARE(CTestFiles::ReadAll(m_dataFile), bytes);
    // The session has what it was given, and nothing of the file.
    STMemberInfo session;
    // The same call gave false before the two refused writes. They left their data in memory, and
    // that is enough for a read to succeed now.
    QVERIFY(CParseMemberInfo::ReadHasTokenInfo(session));
    QCOMPARE(session.member_name, before.member_name);
    QCOMPARE(session.permission, AsStored(before).permission);
    QVERIFY(session.email.isEmpty());

    NonTokenCache offers;
    QVERIFY(!CParseMemberInfo::ReadNonTokenInfo(offers));
    QVERIFY(offers.license.isEmpty());
    // An unreadable offers file leaves the record with no offers, as an absent one does, and the
    // file itself stays untouched.
    CParseMemberInfo::ReadMemberData(read);
    QVERIFY(read.license.isEmpty());
    QCOMPARE(CTestFiles::ReadAll(m_offersFile), bytes);
}

void TestMemberFile::failedWriteKeepsTheOldFileButTheSessionHasTheNewData()
{
    const STMemberInfo old = FullMember();
    NonTokenCache offers;
    offers.license = {Offer(1, "Kept")};
    QVERIFY(CParseMemberInfo::WirteAccountInfo(old));
    QVERIFY(CParseMemberInfo::WirteBaseInfo(old));
    QVERIFY(CParseMemberInfo::WirteNonTokenInfo(offers));
    const QByteArray dataBefore = CTestFiles::ReadAll(m_dataFile);
    const QByteArray offersBefore = CTestFiles::ReadAll(m_offersFile);

    STMemberInfo other;
    other.email = "other@example.com";
    other.member_name = "Other";
    const QVector<STPermissionInfo> benefits = {Benefit(7, "Unsaved")};
    NonTokenCache newOffers;
    newOffers.license = {Offer(2, "Unsaved offer")};
    newOffers.license[0].button_text.clear();
    {
        // The limit lasts until the end of this block, so the comparisons and the later writes run
        // without it. Checking that it is active matters, because without it the writes would
        // simply succeed.
        CFileSizeLimit limit(16);
        QVERIFY(limit.IsActive());
        QVERIFY(!CParseMemberInfo::WirteAccountInfo(other));
        QVERIFY(!CParseMemberInfo::WirtePermissionInfo(benefits));
        QVERIFY(!CParseMemberInfo::WirteNonTokenInfo(newOffers));
    }
    QCOMPARE(CTestFiles::ReadAll(m_dataFile), dataBefore);
    QCOMPARE(CTestFiles::ReadAll(m_offersFile), offersBefore);
    const QStringList left = QDir(QFileInfo(m_dataFile).absolutePath()).entryList(QDir::Files);
    // The exact list of files shows that a failed write leaves no partial or temporary file
    // behind.
    QCOMPARE(left, QStringList({"data.xml", "non_token_data.json"}));

    // The session goes on with what was to be written, not with the file's older member.
    STMemberInfo read;
    CParseMemberInfo::ReadMemberData(read);
    QCOMPARE(read.email, other.email);
    // The account write failed on disk but still counted for the session, so the old profile is
    // gone from memory too. The benefits were given after it and are therefore present.
    QVERIFY(read.member_name.isEmpty());
    QCOMPARE(read.permission, benefits);
    QCOMPARE(read.license, newOffers.license);

    // The next write puts all of it into the file.
    QVERIFY(CParseMemberInfo::WirteBaseInfo(other));
    QVERIFY(CParseMemberInfo::WirteNonTokenInfo(newOffers));
    const QByteArray payload = Payload(m_dataFile);
    // The profile write brings the pending account and benefits along. They come before base
    // because the element written last goes to the end.
    QCOMPARE(Layout(payload), QStringList({"Resourse", "member", "permission", "base"}));
    QCOMPARE(Root(payload).firstChildElement("member").attribute("email"), other.email);
    NonTokenCache stored;
    QVERIFY(CParseMemberInfo::ReadNonTokenInfo(stored));
    QCOMPARE(stored.license, newOffers.license);
}

void TestMemberFile::fileUnreadableAfterSignInLeavesTheSessionItsData_data()
{
    CTestFiles::AddUnreadableRows();
}

// The file goes bad between the sign-in's write and the service's answers: the file is left as
// it is, and the session reads everything it was given since.
void TestMemberFile::fileUnreadableAfterSignInLeavesTheSessionItsData()
{
    QFETCH(QString, unreadable);
    if (CTestFiles::IsReadAnyway(unreadable))
        QSKIP("root reads a file of any mode");
    const STMemberInfo member = FullMember();
    QVERIFY(CParseMemberInfo::WirteAccountInfo(member));
    QVERIFY(CTestFiles::MakeUnreadable(m_dataFile, unreadable));

    QVERIFY(!CParseMemberInfo::WirtePermissionInfo(member.permission));
    QVERIFY(!CParseMemberInfo::WirteBaseInfo(member));
    // The benefits and the name are taken out of the record first, so that their return proves the
    // session supplied them.
    STMemberInfo session = member;
    session.permission.clear();
    session.member_name.clear();
    QVERIFY(CParseMemberInfo::ReadHasTokenInfo(session));
    QCOMPARE(session.permission, AsStored(member).permission);
    QCOMPARE(session.member_name, member.member_name);
    QCOMPARE(session.email, member.email);

    // A folder must still have its content. For the other kinds the permissions are given back
    // first, since the file may not be readable until then, and the bytes must be the garbage put
    // there.
    if (unreadable == "folder") {
        QVERIFY(QFileInfo(m_dataFile + "/inner").isDir());
    } else {
        QVERIFY(QFile::setPermissions(m_dataFile, QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(CTestFiles::ReadAll(m_dataFile), CTestFiles::Garbage());
    }
    // An account write replaces a file it can replace, with a good one.
    const bool isReplaced = unreadable != "folder";
    QCOMPARE(CParseMemberInfo::WirteAccountInfo(member), isReplaced);
    QCOMPARE(QFileInfo(m_dataFile).isFile(), isReplaced);
    // The outcome follows the account write: with a good file in place the benefits can be added
    // to it, while the folder still makes the write fail. The read after it gives the benefits
    // either way, from the file or from memory.
    QCOMPARE(CParseMemberInfo::WirtePermissionInfo(member.permission), isReplaced);
    STMemberInfo read;
    QVERIFY(CParseMemberInfo::ReadHasTokenInfo(read));
    QCOMPARE(read.permission, AsStored(member).permission);
}

void TestMemberFile::legacyCredentialsMoveToTheStore_data()
{
    QTest::addColumn<QString>("rewrite");
    QTest::newRow("account") << "account";
    QTest::newRow("profile") << "base";
    QTest::newRow("benefits") << "permission";
}

void TestMemberFile::legacyCredentialsMoveToTheStore()
{
    QFETCH(QString, rewrite);
    // The legacy file is put in place without going through the parser, so the store holds nothing
    // for it when the first read takes both secrets from the attributes.
    QVERIFY(CFileScrambler::WriteFile(m_dataFile, kLegacyPayload));

    STMemberInfo read;
    QVERIFY(CParseMemberInfo::ReadHasTokenInfo(read));
    QVERIFY(read.psw == "legacy-psw");
    QVERIFY(read.token == "legacy-token");
    QCOMPARE(read.email, QString("old@example.com"));

    // Each of the three writers must move the secrets. The benefit write is the hardest case, as
    // its argument has neither account nor secrets and they have to be found in the old file.
    if (rewrite == "account")
        QVERIFY(CParseMemberInfo::WirteAccountInfo(read));
    else if (rewrite == "base")
        QVERIFY(CParseMemberInfo::WirteBaseInfo(read));
    else
        QVERIFY(CParseMemberInfo::WirtePermissionInfo({Benefit(1, "New")}));

    const QByteArray payload = Payload(m_dataFile);
    const QDomElement member = Root(payload).firstChildElement("member");
    QCOMPARE(member.attribute("email"), QString("old@example.com"));
    QVERIFY(!member.hasAttribute("psw") && !member.hasAttribute("token"));
    QVERIFY(!payload.contains("legacy-psw") && !payload.contains("legacy-token"));

    STMemberInfo again;
    QVERIFY(CParseMemberInfo::ReadHasTokenInfo(again));
    QVERIFY(again.psw == "legacy-psw");
    QVERIFY(again.token == "legacy-token");
    // Reading again in this process could be answered from memory. A fresh process has no such
    // memory, and the file no longer has the secrets, so a match means that they reached the
    // store.
    const QStringList seen = RunChild("read", ChildEnvironment("legacy-psw", "legacy-token"),
                                      m_dataFile, m_offersFile);
    QCOMPARE(seen, QStringList({"read:1", "psw:match", "token:match"}));
}

void TestMemberFile::secretsOutliveTheProcessInTheStoreOnly()
{
    const STMemberInfo info = FullMember();
    QVERIFY(CParseMemberInfo::WirteAccountInfo(info));
    QVERIFY(CParseMemberInfo::WirteBaseInfo(info));
    QVERIFY(CParseMemberInfo::WirtePermissionInfo(info.permission));
    const QStringList seen
        = RunChild("read", ChildEnvironment(info.psw, info.token), m_dataFile, m_offersFile);
    QCOMPARE(seen, QStringList({"read:1", "psw:match", "token:match"}));

    // The payload is added in unscrambled form, because a secret inside the scrambled file would
    // not be found by a plain search.
    const QByteArray everything = AllFiles(CHostBundle::MemberResources())
        + AllFiles(QDir::homePath()) + Payload(m_dataFile);
    QVERIFY(!everything.contains(info.psw.toUtf8()));
    QVERIFY(!everything.contains(info.token.toUtf8()));
}

void TestMemberFile::credentialsBelongToTheirDataFolder()
{
    STMemberInfo info;
    info.email = "first@example.com";
    info.token = "first-folder-token";
    QVERIFY(CParseMemberInfo::WirteAccountInfo(info));

    QTemporaryDir otherFolder;
    const QString otherData = otherFolder.path() + "/data.xml";
    QVERIFY(CFileScrambler::WriteFile(
        otherData, R"(<Resourse><member email="second@example.com"/></Resourse>)"));
    CParseMemberInfo::SetDataFilePath(otherData, otherFolder.path() + "/non_token_data.json");
    STMemberInfo other;
    // The result is kept and checked only after the paths are restored. A failing QVERIFY leaves
    // the function at once, which would leave the parser on the temporary folder for the tests
    // that follow.
    const bool otherRead = CParseMemberInfo::ReadHasTokenInfo(other);
    CParseMemberInfo::SetDataFilePath(m_dataFile, m_offersFile);
    QVERIFY(otherRead);
    QCOMPARE(other.email, QString("second@example.com"));
    // The token was stored for the first folder, so a member file in another folder must not
    // receive it, though it is the same process and the same store.
    QVERIFY(other.token.isEmpty());

    STMemberInfo read;
    QVERIFY(CParseMemberInfo::ReadHasTokenInfo(read));
    QVERIFY(read.token == info.token);
}

void TestMemberFile::removeMemberDataRemovesFileAndCredentials()
{
    const STMemberInfo info = FullMember();
    NonTokenCache offers;
    offers.license = {Offer(1, "Stays")};
    QVERIFY(CParseMemberInfo::WirteAccountInfo(info));
    QVERIFY(CParseMemberInfo::WirteNonTokenInfo(offers));
    const QByteArray offersBefore = CTestFiles::ReadAll(m_offersFile);

    CParseMemberInfo::RemoveMemberData();
    QVERIFY(!QFileInfo::exists(m_dataFile));
    QCOMPARE(CTestFiles::ReadAll(m_offersFile), offersBefore);

    // A member file without secrets finds none stored any more, here or in a fresh process.
    QVERIFY(CFileScrambler::WriteFile(m_dataFile,
                                      R"(<Resourse><member email="a@example.com"/></Resourse>)"));
    // The record starts with the old secrets, so they have to be overwritten with empty texts; a
    // reader that merely left them alone would fail here.
    STMemberInfo read = info;
    QVERIFY(CParseMemberInfo::ReadHasTokenInfo(read));
    QVERIFY(read.psw.isEmpty() && read.token.isEmpty());
    const QStringList seen
        = RunChild("read", ChildEnvironment(info.psw, info.token), m_dataFile, m_offersFile);
    QCOMPARE(seen, QStringList({"read:1", "psw:empty", "token:empty"}));

    // With no file to remove, nothing on disk changes.
    QVERIFY(QFile::remove(m_dataFile));
    // The folder is listed before and after, so that anything created by a removal with nothing to
    // remove would show.
    const QString folder = QFileInfo(m_dataFile).absolutePath();
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    CParseMemberInfo::RemoveMemberData();
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

void TestMemberFile::failedRemovalIsRetriedOnce()
{
    // A folder in the file's place will not go.
    QVERIFY(QDir().mkpath(m_dataFile + "/obstacle"));
    CParseMemberInfo::RemoveMemberData();
    QVERIFY(QFileInfo(m_dataFile).isDir());

    // Once the obstacle is gone an ordinary file takes its place. It is written without the
    // parser, which therefore still owes the removal and may delete it.
    QVERIFY(QDir(m_dataFile).removeRecursively());
    QVERIFY(CTestFiles::WriteAll(m_dataFile, "left behind"));
    // The macro keeps events running while it polls, so a retry that waits for the event loop gets
    // its turn.
    QTRY_VERIFY(!QFileInfo::exists(m_dataFile));
}

void TestMemberFile::retrySparesAFileWrittenSince_data()
{
    QTest::addColumn<bool>("obstacle");
    QTest::newRow("after a failed removal") << true;
    QTest::newRow("after nothing to remove") << false;
}

void TestMemberFile::retrySparesAFileWrittenSince()
{
    QFETCH(bool, obstacle);
    // With the obstacle the removal fails and a retry is due when the new account is written.
    // Without it there is nothing to remove, and no later removal may be left over from that
    // either.
    if (obstacle)
        QVERIFY(QDir().mkpath(m_dataFile + "/obstacle"));
    CParseMemberInfo::RemoveMemberData();
    if (obstacle)
        QVERIFY(QDir(m_dataFile).removeRecursively());

    // This write makes the file current again. A retry still pending from the removal must not
    // take the new member with it.
    STMemberInfo newer;
    newer.email = "newer@example.com";
    QVERIFY(CParseMemberInfo::WirteAccountInfo(newer));
    // Past the moment of the one retry; nothing announces that it has passed.
    QTest::qWait(600);
    STMemberInfo read;
    QVERIFY(CParseMemberInfo::ReadHasTokenInfo(read));
    QCOMPARE(read.email, newer.email);
}

void TestMemberFile::absentStoreStillWritesTheFileAndKeepsSecretsInMemory()
{
    QTemporaryDir sandbox;
    QVERIFY(QDir().mkpath(sandbox.path() + "/data"));
    const QString dataFile = sandbox.path() + "/data/data.xml";
    const QString offersFile = sandbox.path() + "/data/non_token_data.json";
    QProcessEnvironment env
        = AbsentStoreEnvironment(sandbox.path(), "absent-store-psw", "absent-store-token");

    // The two children get separate state folders, so that the count of messages at the end covers
    // the writing process alone.
    env.insert("XDG_STATE_HOME", sandbox.path() + "/writer");
    QCOMPARE(RunChild("write", env, dataFile, offersFile),
             QStringList({"written:1", "read:1", "psw:match", "token:match"}));
    env.insert("XDG_STATE_HOME", sandbox.path() + "/reader");
    // The first child could answer from its own memory. The second finds the file but no secrets,
    // as they were neither stored nor written.
    QCOMPARE(RunChild("read", env, dataFile, offersFile),
             QStringList({"read:1", "psw:empty", "token:empty"}));

    const QByteArray payload = Payload(dataFile);
    QCOMPARE(Layout(payload), QStringList({"Resourse", "member", "base", "permission"}));
    QCOMPARE(Root(payload).firstChildElement("member").attribute("email"),
             QString("child@example.com"));
    const QByteArray everything = AllFiles(sandbox.path()) + payload;
    QVERIFY(!everything.contains("absent-store-psw"));
    QVERIFY(!everything.contains("absent-store-token"));
    // The missing store is reported once by the writing process, although that process both writes
    // and reads.
    QCOMPARE(AllFiles(sandbox.path() + "/writer").count("credential store unavailable"), 1);
}

void TestMemberFile::legacySecretsStayInTheFileWhileTheStoreRefusesThem()
{
    QTemporaryDir sandbox;
    QVERIFY(QDir().mkpath(sandbox.path() + "/data"));
    const QString dataFile = sandbox.path() + "/data/data.xml";
    const QString offersFile = sandbox.path() + "/data/non_token_data.json";
    QVERIFY(CFileScrambler::WriteFile(dataFile, kLegacyPayload));
    // The child compares what it reads with the values in this environment, so the legacy secrets
    // are passed as the expected ones.
    const QProcessEnvironment env
        = AbsentStoreEnvironment(sandbox.path(), "legacy-psw", "legacy-token");

    // Every writer of the answers rewrites the file while the store cannot take the secrets;
    // the next start still finds them.
    QCOMPARE(RunChild("rewrite", env, dataFile, offersFile), QStringList({"rewritten:1"}));
    // This is a new process and the store cannot be reached, so a match can only come from the
    // attributes that the rewriting child left in the file.
    QCOMPARE(RunChild("read", env, dataFile, offersFile),
             QStringList({"read:1", "psw:match", "token:match"}));
    const QDomElement member = Root(Payload(dataFile)).firstChildElement("member");
    QCOMPARE(member.attribute("email"), QString("old@example.com"));

    // A new sign-in's secrets never go into the file, and the old ones are no longer the member's.
    QCOMPARE(RunChild("write", AbsentStoreEnvironment(sandbox.path(), "new-psw", "new-token"),
                      dataFile, offersFile),
             QStringList({"written:1", "read:1", "psw:match", "token:match"}));
    // The text legacy- begins both old secrets, so a single search covers them. Together with the
    // matches above it shows that the new secrets lived in the child's memory and not in the file.
    const QByteArray payload = Payload(dataFile);
    QVERIFY(!payload.contains("legacy-") && !payload.contains("new-psw")
            && !payload.contains("new-token"));
}

void TestMemberFile::writerMatchesTheDomFormApartFromAttributeOrder_data()
{
    QTest::addColumn<STMemberInfo>("written");
    QTest::newRow("full") << FullMember();
    STMemberInfo marked = FullMember();
    // This mixes what a writer may escape differently from QDomDocument: quotes, an existing
    // &amp;, the sequence ]]>, a carriage return, which a parser would otherwise turn into a line
    // feed, and a character of two UTF-16 units.
    marked.member_name
        = QString::fromUtf8("Zoë \"<b>&amp;</b>\" ]]> 'q'\nline\r\tend \xF0\x9F\x98\x80");
    marked.email = QString("a") + QChar(0x1) + "b" + QChar(0xDC00) + "c";
    marked.permission[0].name = QString::fromUtf8("世界 \"Pro\" & <more> ]]>");
    QTest::newRow("markup, lines, characters XML cannot hold") << marked;
}

// The writer's file against the same XML parsed and serialised by QDomDocument, the form files
// were written in before; each side's file must read the same.
void TestMemberFile::writerMatchesTheDomFormApartFromAttributeOrder()
{
    QFETCH(STMemberInfo, written);
    QVERIFY(CParseMemberInfo::WirteAccountInfo(written));
    QVERIFY(CParseMemberInfo::WirteBaseInfo(written));
    QVERIFY(CParseMemberInfo::WirtePermissionInfo(written.permission));
    const QByteArray ours = Payload(m_dataFile);
    STMemberInfo fromOurs;
    QVERIFY(CParseMemberInfo::ReadHasTokenInfo(fromOurs));

    QDomDocument document;
    // Namespace processing is off, so names are taken as they are written.
    QVERIFY(document.setContent(ours, false));
    // The declaration as the DOM writer was given it; a parsed one comes back in single quotes.
    document.replaceChild(
        document.createProcessingInstruction("xml", R"(version="1.0" encoding="UTF-8")"),
        document.firstChild());
    // The indent of one space per level is that of the parser's own writer; another value would
    // make the two texts differ in white space alone.
    const QByteArray dom = document.toByteArray(1);
    // QDomDocument promises no order of attributes, so both texts are normalised before they are
    // compared. All else, escapes and line breaks included, must be equal.
    QCOMPARE(WithSortedAttributes(ours), WithSortedAttributes(dom));

    // The comparison also runs the other way: a file in the DOM form must give the reader the same
    // record as the writer's own file.
    QVERIFY(CFileScrambler::WriteFile(m_dataFile, dom));
    STMemberInfo fromDom;
    QVERIFY(CParseMemberInfo::ReadHasTokenInfo(fromDom));
    QCOMPARE(fromDom, fromOurs);
}

void TestMemberFile::everyDuplicateRootChildIsReplaced_data()
{
    QTest::addColumn<QString>("tag");
    QTest::newRow("profile") << "base";
    QTest::newRow("benefits") << "permission";
}

void TestMemberFile::everyDuplicateRootChildIsReplaced()
{
    QFETCH(QString, tag);
    // One call of arg replaces every %1, so both elements get the tag under test. The first has a
    // child of its own, the second has none.
    QVERIFY(CFileScrambler::WriteFile(
        m_dataFile,
        QString(R"(<Resourse><%1 member_name="A"><x id="1"/></%1><%1 member_name="B"/></Resourse>)")
            .arg(tag)
            .toUtf8()));
    // The first round meets two old elements, the later ones the single element written before.
    // Each must end with exactly one, holding the newest value.
    for (const QString name : {"First", "Second", "Third"}) {
        STMemberInfo info;
        info.member_name = name;
        info.permission = {Benefit(1, name)};
        QVERIFY(tag == "base" ? CParseMemberInfo::WirteBaseInfo(info)
                              : CParseMemberInfo::WirtePermissionInfo(info.permission));
        QCOMPARE(Layout(Payload(m_dataFile)), QStringList({"Resourse", tag}));
        STMemberInfo read;
        QVERIFY(CParseMemberInfo::ReadHasTokenInfo(read));
        if (tag == "base")
            QCOMPARE(read.member_name, name);
        else
            QCOMPARE(read.permission, info.permission);
    }
}

void TestMemberFile::accountAndProfileGoTogetherInOneWrite()
{
    const STMemberInfo info = FullMember();
    QVERIFY(CParseMemberInfo::WirteAccountInfo(info));
    QVERIFY(CParseMemberInfo::WirtePermissionInfo(info.permission));
    // The benefits written just before must disappear, since the combined write starts a new file
    // just as an account write does.
    QVERIFY(CParseMemberInfo::WirteAccountAndBaseInfo(info));
    const QByteArray together = Payload(m_dataFile);
    QCOMPARE(Layout(together), QStringList({"Resourse", "member", "base"}));

    QVERIFY(CParseMemberInfo::WirteAccountInfo(info));
    QVERIFY(CParseMemberInfo::WirteBaseInfo(info));
    // The content must equal that of the two separate writes byte for byte, so a caller may use
    // either way and get the same file.
    QCOMPARE(Payload(m_dataFile), together);
    STMemberInfo read;
    QVERIFY(CParseMemberInfo::ReadHasTokenInfo(read));
    QVERIFY(read.token == info.token);
    QCOMPARE(read.member_name, info.member_name);
}

void TestMemberFile::foreignContentIsCopiedSoTheFileStillReads_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QByteArray>("kept");

    // An escaped > may come back as a plain one, which XML allows in text, while &lt; has to stay
    // escaped. The second column is a piece of the rewritten payload that shows this.
    QTest::newRow("text, markup and CDATA") << QByteArray(
        R"(<Resourse>a &lt;b&gt; "c"<member email="e@x"/>]]&gt;<x><![CDATA[<y>&]]></x></Resourse>)")
                                            << QByteArray(R"(a &lt;b> "c")");
    // The comment in the root is kept and the next element starts on a new line, indented by one
    // space.
    QTest::newRow("comments") << QByteArray(
        R"(<Resourse><!--one--><member email="e@x"/><x><!-- two --></x></Resourse>)")
                              << QByteArray("<!--one-->\n <member");
    // The reference &n; is written out as its value Ent, so the attribute no longer depends on the
    // declaration.
    QTest::newRow("declared entity") << QByteArray(
        R"(<!DOCTYPE Resourse [<!ENTITY n "Ent">]><Resourse><member email="e@x" url="&n;"/><x>&n;</x></Resourse>)")
                                     << QByteArray(R"(url="Ent")");
    // The # stands in for the NUL until the array exists, because a NUL inside the literal would
    // end the text there. The attribute with that name is dropped on rewriting, and the element
    // around it stays.
    QTest::newRow("attribute name holding a NUL, which the reader takes")
        << QByteArray(R"(<Resourse><member email="e@x" email#="1"/></Resourse>)").replace('#', '\0')
        << QByteArray(R"(<member email="e@x"/>)");
    // Neither prefix is declared, yet the attribute and the element have to be copied with their
    // names as they stand.
    QTest::newRow("processing instruction and namespace prefix")
        << QByteArray(R"(<Resourse><?pi data?><member email="e@x" a:b="c"/><p:x/></Resourse>)")
        << QByteArray(R"(a:b="c")");
}

void TestMemberFile::foreignContentIsCopiedSoTheFileStillReads()
{
    QFETCH(QByteArray, document);
    QFETCH(QByteArray, kept);
    QVERIFY(CFileScrambler::WriteFile(m_dataFile, document));
    STMemberInfo read;
    QVERIFY(CParseMemberInfo::ReadHasTokenInfo(read));
    QCOMPARE(read.email, QString("e@x"));

    STMemberInfo profile;
    profile.member_name = "Named";
    // Writing twice makes the second call read what the first one copied, so a copy that the
    // reader could not take would fail here.
    QVERIFY(CParseMemberInfo::WirteBaseInfo(profile));
    QVERIFY(CParseMemberInfo::WirteBaseInfo(profile));
    const QByteArray payload = Payload(m_dataFile);
    QVERIFY2(payload.contains(kept), payload.constData());
    STMemberInfo again;
    QVERIFY(CParseMemberInfo::ReadHasTokenInfo(again));
    QCOMPARE(again.email, read.email);
    // The address matters for the row with the entity: its resolved value must be the same before
    // and after the rewriting.
    QCOMPARE(again.url, read.url);
    QCOMPARE(again.member_name, profile.member_name);
}

QProcessEnvironment TestMemberFile::AbsentStoreEnvironment(const QString &sandbox,
                                                           const QString &psw,
                                                           const QString &token) const
{
    QProcessEnvironment env = ChildEnvironment(psw, token);
    // No socket is created under this path, so a credential store reached over the session bus
    // cannot be contacted.
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + sandbox + "/no-bus");
    // A home inside the sandbox keeps the child away from the user's files, and lets a search of
    // the sandbox find whatever it leaves there.
    env.insert("HOME", sandbox + "/home");
    return env;
}

QProcessEnvironment TestMemberFile::ChildEnvironment(const QString &psw, const QString &token) const
{
    // The child starts from the full environment of this process, which it may need to find its
    // libraries, with the two values added. The insertions change this copy and not the test's own
    // environment.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KX_CHILD_PSW", psw);
    env.insert("KX_CHILD_TOKEN", token);
    return env;
}

QStringList TestMemberFile::RunChild(const QString &command, const QProcessEnvironment &env,
                                     const QString &dataFile, const QString &offersFile) const
{
    QProcess child;
    child.setProcessEnvironment(env);
    // The child's errors go to the test's own log and so stay out of the output that is parsed
    // below.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The helper program must lie in the same folder as the test program; the command and the two
    // paths are its arguments, in this order.
    child.start(QCoreApplication::applicationDirPath() + "/secrets_child",
                {command, dataFile, offersFile});
    // The wait also gives false when the program could not be started. The text returned equals no
    // expected list, so the caller's comparison fails and shows it. A child still running after 60
    // seconds is killed when the QProcess object is destroyed.
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return {"child failed"};
    // The output ends in a line break, which would add an empty last entry if empty parts were not
    // skipped.
    return QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// The application object created here provides the event loop that the tests with a retry wait on.
// The include below is needed because a class with Q_OBJECT is defined in a source file; without
// it the linker would miss its meta object.
QTEST_MAIN(TestMemberFile)
#include "tst_memberfile.moc"
