#include "CCacheMemberData.h"
#include "CFileScrambler.h"
#include "CHostBundle.h"
#include "CHostResolver.h"
#include "CHttpPostRequest.h"
#include "CLocalAccountService.h"
#include "CParseMemberInfo.h"
#include "CPathConfig.h"
#include "CPublicFunction.h"
#include "CTestFiles.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// QFETCH and addColumn need these types known to the meta-type system. Once the element type is
// declared, QVector of it is covered as well.
Q_DECLARE_METATYPE(ENThirdLoginType)
Q_DECLARE_METATYPE(STReasonInfo)

namespace {

// A plain-HTTP geolocation service on 127.0.0.1 that keeps its answer back until released.
class CHeldGeolocation : public QTcpServer
{
public:
    QByteArray m_address = "203.0.113.7";
    // Release turns this off for good: later requests are answered at once, which
    // initDataWithoutStoredTokenStartsSignedOut relies on to get its address.
    bool m_hold = true;
    // Counts requests whose headers arrived in full, not connections.
    int m_requestCount = 0;

    CHeldGeolocation()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so the queue is
            // drained.
            while (QTcpSocket *socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Take(socket); });
        });
    }

    void Release()
    {
        // Cleared before the loop, so a request that completes from here on is answered directly
        // instead of joining the list. Sockets deleted in the meantime read as null and are passed
        // over.
        m_hold = false;
        for (const QPointer<QTcpSocket> &socket : qAsConst(m_waiting)) {
            if (socket)
                Answer(socket);
        }
        m_waiting.clear();
    }

private:
    void Take(QTcpSocket *socket)
    {
        // readyRead can come several times for one request. peek leaves the bytes in the buffer,
        // so a header that arrives in pieces is found once its blank line is there, and "seen"
        // keeps later signals from counting or answering it again.
        if (socket->property("seen").toBool() || !socket->peek(4096).contains("\r\n\r\n"))
            return;
        socket->setProperty("seen", true);
        ++m_requestCount;
        if (m_hold)
            m_waiting << socket;
        else
            Answer(socket);
    }

    void Answer(QTcpSocket *socket)
    {
        const QByteArray body = "{\"status\":\"success\",\"query\":\"" + m_address + "\"}";
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Closes only after the bytes still waiting have been written, so the answer isn't cut
        // off.
        socket->disconnectFromHost();
    }

    QList<QPointer<QTcpSocket>> m_waiting;
};

// The values index kSlotNames, so both must keep the same order.
enum ENSlot
{
    SlotLogin,
    SlotMemberInfo,
    SlotLogout
};

// What a result does to the member besides the state.
enum ENEffect
{
    // Record, files, credentials and properties as they were.
    Kept,
    // The record re-read from the member files; properties as they were.
    Reread,
    // Re-read and published as signed in.
    Confirmed,
    // Record cleared but for offers and mobile, files and credentials gone, published as -1 and "".
    SignedOut,
};

// One expected outcome: the result code given to one slot, under a given network and stored token,
// with the state and effect that must follow.
struct STRule
{
    ENSlot slot;
    int code;
    bool networkUp;
    bool storedToken;
    // -1: the state stays as it was.
    int state;
    ENEffect effect;
};

const char *const kSlotNames[] = {"login", "memberinfo", "logout"};
const QVector<int> kCodes = {200, 400, 401, 402, 405, 409, 410, 422, 404, 500};

// Ten codes give 20 login and logout rules, and member info adds 2 + 5 + 8, which makes 35.
// memberStateFollowsTheResult_data runs them from four start states, so 140 rows.
QVector<STRule> Rules()
{
    QVector<STRule> rules;
    for (int code : kCodes) {
        // Of the failing login codes these three end the session; the others leave state and
        // record alone. Logout signs out on every code, even 500.
        const bool loginSignsOut = code == 401 || code == 409 || code == 410;
        if (code == 200)
            rules.append({SlotLogin, code, false, true, 1, Confirmed});
        else
            rules.append({SlotLogin, code, false, true, loginSignsOut ? 0 : -1,
                          loginSignsOut ? SignedOut : Kept});
        rules.append({SlotLogout, code, true, true, 0, SignedOut});
    }
    // After a member info 200 the stored token decides: with one the state is 1, without one it is
    // 0, although the request succeeded.
    rules.append({SlotMemberInfo, 200, false, true, 1, Reread});
    rules.append({SlotMemberInfo, 200, true, false, 0, Reread});
    for (int code : {400, 401, 402, 405, 422})
        rules.append({SlotMemberInfo, code, true, true, 0, SignedOut});
    // These codes don't settle whether the member is signed in, so the data is kept and the state
    // tells the network apart: 3 when it is up, 2 when it is down.
    for (int code : {409, 410, 404, 500}) {
        rules.append({SlotMemberInfo, code, true, true, 3, Kept});
        rules.append({SlotMemberInfo, code, false, true, 2, Kept});
    }
    return rules;
}

// The resolver installed in initTestCase reads this at each call, so a case switches the network
// by setting it.
bool g_networkUp = false;

const QString kBrand = QStringLiteral("KXTestBrand");
const QString kStoredToken = QStringLiteral("token-stored");

QVariant Property(const char *name)
{
    return QCoreApplication::instance()->property(name);
}

void StoreMember(bool withToken)
{
    STMemberInfo account;
    account.email = "member@example.com";
    account.member_id = 42;
    account.mobile = "555-0100";
    // Without a token the record is still written, which gives the state that member info answers
    // with 0.
    if (withToken)
        account.token = kStoredToken;
    QVERIFY(CParseMemberInfo::WirteAccountInfo(account));
    NonTokenCache offers;
    offers.license.resize(1);
    offers.license.first().license_name = "Stored offer";
    QVERIFY(CParseMemberInfo::WirteNonTokenInfo(offers));
}

// The token a member data file brings back from the credential store.
QString StoredTokenFor(const QByteArray &dataFile)
{
    // Signing out deletes the data file, and an absent file alone doesn't show whether the
    // credential went too. Putting the saved file back and reading it answers that: an empty token
    // means the store no longer has it. The file stays behind, so callers remove it afterwards.
    if (!CTestFiles::WriteAll(CPathConfig::GetInfoPath(), dataFile))
        qWarning("member data file not restored");
    STMemberInfo info;
    CParseMemberInfo::ReadMemberData(info);
    return info.token;
}

QByteArray Png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray Png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return Png(image);
}

// The checksum PNG chunks carry, computed bit by bit without a table.
quint32 Crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        // The cast keeps a byte of 0x80 or above from being sign-extended, which would flip the
        // upper bits of the register as well.
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBigEndian(QByteArray &bytes, int offset, quint32 value)
{
    // The highest byte goes first: 100000 is 0x000186A0 and is stored as 00 01 86 A0. The four
    // bytes must already exist in the array.
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char(value >> (24 - 8 * i));
}

// A tiny, valid PNG whose header claims the size given: nothing but the header is that large.
QByteArray PngClaiming(quint32 width, quint32 height)
{
    // Signature (8), then the IHDR chunk: length (4), type (4), width and height (4 + 4), ...
    constexpr int kIhdrType = 12;
    constexpr int kIhdrDataLength = 13;
    QByteArray bytes = Png(1, 1);
    // Width follows the 4-byte type at offset 12, so it sits at 16 and height at 20.
    PutBigEndian(bytes, 16, width);
    PutBigEndian(bytes, 20, height);
    // The chunk's checksum covers its type and data, 17 bytes from offset 12, and is stored at 12
    // + 4 + 13 = 29. It has to be renewed after the size changes, or a reader could refuse the
    // image for its checksum and the size would never be tested.
    PutBigEndian(bytes, kIhdrType + 4 + kIhdrDataLength,
                 Crc32(bytes.mid(kIhdrType, 4 + kIhdrDataLength)));
    return bytes;
}

} // namespace

class TestMemberCache : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void defaultsHoldBeforeInitData();
    void initDataWithStoredTokenWaitsForConfirmation();
    void initDataWithoutStoredTokenStartsSignedOut();
    void hostQuittingDuringTheIpLookupExits_data();
    void hostQuittingDuringTheIpLookupExits();
    void memberStateFollowsTheResult_data();
    void memberStateFollowsTheResult();
    void memberInfoResultQueuedBehindAnotherIsHandledAfterIt();
    void guestDetailIsScrambledIndentedJson();
    void guestDetailThatCannotBeWrittenIsSkipped();
    void guestDetailOfABrandThatLeavesItsFolderIsRefused();
    void guestUuidIsPublished();
    void quickSignInIdIsKeptUntilCleared_data();
    void quickSignInIdIsKeptUntilCleared();
    void providerNamesGiveSupportedTypes_data();
    void providerNamesGiveSupportedTypes();
    void inviteCodeIsUsedOnce();
    void otherReasonGoesLast_data();
    void otherReasonGoesLast();
    void headPhotoIsKeptAtMostThousandPixels_data();
    void headPhotoIsKeptAtMostThousandPixels();
    void sameHeadPhotoAgainKeepsTheImage();
    void headPhotoThatIsNoSensibleImageIsRefused_data();
    void headPhotoThatIsNoSensibleImageIsRefused();
    void headPhotoThatTimesOutIsKept();
    void emptyHeadPhotoAddressClearsThePhoto();
    void signOutDropsTheHeadPhoto();

private:
    // Downloads the photo served at path and waits for the cache's signal.
    void DownloadHeadPhoto(const QString &path, const QByteArray &bytes);

    CLocalAccountService m_service;
    CCacheMemberData *m_cache = CCacheMemberData::GetInstance();
    CHeldGeolocation m_geolocation;
};

void TestMemberCache::initTestCase()
{
    CHostBundle::Init();
    // The paths must be set before a case writes or reads member files.
    CParseMemberInfo::SetDataFilePath(CPathConfig::GetInfoPath(),
                                      CPathConfig::GetNonTokenInfoPath());
    CHostResolver::SetResolver([](const QString &) { return g_networkUp; });
    // The system picks the port, so the server has to listen before its address can be written to
    // network.ini.
    QVERIFY(m_geolocation.listen(QHostAddress::LocalHost));
    QVERIFY(CHostBundle::WriteResource("conf/network.ini",
                                       "[Geolocation]\nHost=127.0.0.1:"
                                           + QByteArray::number(m_geolocation.serverPort())
                                           + "\nTimeoutMs=60000\n"));
}

void TestMemberCache::cleanupTestCase()
{
    // Removes what the cases stored, so that a later run doesn't start with a member already on
    // disk.
    CParseMemberInfo::RemoveMemberData();
    CParseMemberInfo::RemoveNonTokenInfo();
}

void TestMemberCache::defaultsHoldBeforeInitData()
{
    QVERIFY(CCacheMemberData::s_isOverseas);
    QCOMPARE(m_cache->m_nMemberState, 0);
    QVector<ENThirdLoginType> types;
    m_cache->GetOnlineSupportedTPLType(types);
    QCOMPARE(types,
             (QVector<ENThirdLoginType> {ThirdLoginGoogle, ThirdLoginApple, ThirdLoginFacebook}));
    // The vector still holds the three providers from the call above, so finding it empty shows
    // that the getter replaces the content instead of adding to it.
    m_cache->GetDisabledThirdPartyLoginType(types);
    QVERIFY(types.isEmpty());
    QCOMPARE(m_cache->GetCheckLoginTimeoutS(), 600);
    QCOMPARE(m_cache->GetRequestLoginMS(), 10000);
    QCOMPARE(m_cache->GetCheckScanTimeoutMS(), 3000);
}

void TestMemberCache::initDataWithStoredTokenWaitsForConfirmation()
{
    // Stored before InitData, which reads the member record as it starts.
    StoreMember(true);
    const QString firstRunFile = QCoreApplication::applicationDirPath() + "/first_run_datetime";
    // Deleted first, so that finding the file at the end proves this run wrote it.
    QFile::remove(firstRunFile);

    m_cache->InitData("pP-Pro-7p", kBrand, "Product", false);

    // Every "p" is dropped from the product id in either case: "pP-Pro-7p" becomes "-ro-7".
    QCOMPARE(m_cache->m_strProductID, QString("-ro-7"));
    QCOMPARE(m_cache->m_strBrand, kBrand);
    QCOMPARE(m_cache->m_strProductName, QString("Product"));
    QVERIFY(!CCacheMemberData::s_isOverseas);
    QCOMPARE(m_cache->m_strComputerID, CPublicFunction::GetComputerUUID());
    QCOMPARE(m_cache->m_stMemberInfo.token, kStoredToken);
    // A stored token alone gives 2; it takes a successful result to reach 1.
    QCOMPARE(m_cache->m_nMemberState, 2);
    QCOMPARE(Property("install_time").toString(), m_cache->m_strInstallDate);
    QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")
                .match(m_cache->m_strLastRunTime)
                .hasMatch());
    QCOMPARE(Property("lastrun_time").toString(), m_cache->m_strLastRunTime);

    // The worker asks for the public IP; until it has the answer requests carry an empty one.
    QTRY_COMPARE(m_geolocation.m_requestCount, 1);
    // The request has arrived and is being held, so the empty address is certain here and not a
    // matter of timing.
    QCOMPARE(m_cache->GetPublicIP(), QString());
    m_geolocation.Release();
    QTRY_COMPARE(m_cache->GetPublicIP(), QString("203.0.113.7"));
    QTRY_VERIFY(QFile::exists(firstRunFile));

    // The first report after start-up is a change, whatever the code.
    QVERIFY(m_cache->SlotLoginResult(500, QString(), false));
    QCOMPARE(m_cache->m_nMemberState, 2);
    QVERIFY(!m_cache->SlotLoginResult(500, QString(), false));
}

void TestMemberCache::hostQuittingDuringTheIpLookupExits_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("quits its event loop") << QString();
    QTest::newRow("returns before its event loop") << QString("--no-loop");
}

void TestMemberCache::hostQuittingDuringTheIpLookupExits()
{
    QFETCH(QString, mode);
    // The lookup is held far longer than the host lives; its exit must not wait for it.
    QProcess host;
    // The empty mode is passed on as one empty argument, which the host doesn't take for
    // "--no-loop".
    host.start(QCoreApplication::applicationDirPath() + "/quitting_host", QStringList(mode));
    QVERIFY(host.waitForStarted(10000));
    // The 15 seconds allowed are well below the 60 second lookup timeout written in initTestCase,
    // so a host that sat out the timeout would fail here.
    QVERIFY2(host.waitForFinished(15000), "the host hangs at exit");
    // Checked apart from the exit code, because a crash must not pass as an ordinary end.
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.exitCode(), 0);
    m_geolocation.Release();
}

void TestMemberCache::initDataWithoutStoredTokenStartsSignedOut()
{
    // Drops the member left by the case before, so InitData finds no token to start from.
    m_cache->ClearMemberData();
    QVERIFY(!QFile::exists(CPathConfig::GetInfoPath()));
    // An address other than the first lets the final check tell a new lookup from the value
    // already held.
    m_geolocation.m_address = "203.0.113.8";

    m_cache->InitData("P1", kBrand, "Product", true);

    QCOMPARE(m_cache->m_strProductID, QString("1"));
    QVERIFY(CCacheMemberData::s_isOverseas);
    QCOMPARE(m_cache->m_nMemberState, 0);
    // As after the other start-up, the first report counts as a change although the state is 0
    // before and after.
    QVERIFY(m_cache->SlotLogoutResult(200));
    QVERIFY(!m_cache->SlotLogoutResult(200));
    QTRY_COMPARE(m_cache->GetPublicIP(), QString("203.0.113.8"));
}

void TestMemberCache::memberStateFollowsTheResult_data()
{
    QTest::addColumn<int>("startState");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("networkUp");
    QTest::addColumn<bool>("storedToken");
    QTest::addColumn<int>("expectedState");
    QTest::addColumn<int>("effect");

    for (int start = 0; start <= 3; ++start) {
        for (const STRule &rule : Rules()) {
            const QString name = QString("from %1, %2 %3, network %4%5")
                                     .arg(start)
                                     .arg(kSlotNames[rule.slot])
                                     .arg(rule.code)
                                     .arg(rule.networkUp ? "up" : "down")
                                     .arg(rule.storedToken ? "" : ", no stored token");
            QTest::newRow(name.toUtf8().constData())
                << start << int(rule.slot) << rule.code << rule.networkUp << rule.storedToken
                << (rule.state < 0 ? start : rule.state) << int(rule.effect);
        }
    }
}

void TestMemberCache::memberStateFollowsTheResult()
{
    QFETCH(int, startState);
    QFETCH(int, slot);
    QFETCH(int, code);
    QFETCH(bool, networkUp);
    QFETCH(bool, storedToken);
    QFETCH(int, expectedState);
    QFETCH(int, effect);

    StoreMember(storedToken);
    // Saved before the call because signing out deletes the file, and StoredTokenFor needs it to
    // look into the credential store.
    const QByteArray dataFile = CTestFiles::ReadAll(CPathConfig::GetInfoPath());
    QVERIFY(!dataFile.isEmpty());
    // Differs from the stored record in email, mobile and offer, so the checks can tell whether a
    // value was kept in memory or read from the files again.
    STMemberInfo cached;
    cached.email = "cached@example.com";
    cached.token = kStoredToken;
    cached.member_id = 42;
    cached.mobile = "555-0199";
    cached.license.resize(1);
    cached.license.first().license_name = "Cached offer";
    m_cache->m_stMemberInfo = cached;
    m_cache->m_nMemberState = startState;
    // Set to the start state as well, so that the return value reflects this result alone and not
    // what an earlier row reported.
    m_cache->m_nLastMemberState = startState;
    // Neither 7 nor "unchanged" is something a sign-in or sign-out publishes here (42 or -1, the
    // token or an empty string), so an untouched property can be recognised.
    CPublicFunction::SetParamForAppProperty("member_id", 7);
    CPublicFunction::SetParamForAppProperty("member_token", "unchanged");
    g_networkUp = networkUp;

    bool changed = false;
    switch (slot) {
    case SlotLogin:
        changed = m_cache->SlotLoginResult(code, kStoredToken, true);
        break;
    case SlotMemberInfo:
        changed = m_cache->SlotMemberInfoResult(code);
        break;
    default:
        changed = m_cache->SlotLogoutResult(code);
    }

    QCOMPARE(m_cache->m_nMemberState, expectedState);
    QCOMPARE(changed, expectedState != startState);
    QCOMPARE(m_cache->m_nLastMemberState, expectedState);

    const STMemberInfo &record = m_cache->m_stMemberInfo;
    switch (effect) {
    case SignedOut:
        QCOMPARE(Property("member_id"), QVariant(-1));
        QCOMPARE(Property("member_token"), QVariant(QString()));
        QVERIFY(record.email.isEmpty());
        QVERIFY(record.token.isEmpty());
        QCOMPARE(record.mobile, cached.mobile);
        QCOMPARE(record.license, cached.license);
        QVERIFY(m_cache->GetHeadPhoto().isNull());
        // Must come before the next check, since StoredTokenFor writes the file back.
        QVERIFY(!QFile::exists(CPathConfig::GetInfoPath()));
        QCOMPARE(StoredTokenFor(dataFile), QString());
        break;
    case Confirmed:
        QCOMPARE(Property("member_id"), QVariant(42));
        QCOMPARE(Property("member_token"), QVariant(kStoredToken));
        QCOMPARE(record.email, QString("member@example.com"));
        break;
    case Reread:
    case Kept:
        QCOMPARE(Property("member_id"), QVariant(7));
        QCOMPARE(Property("member_token"), QVariant("unchanged"));
        QCOMPARE(record.email,
                 QString(effect == Reread ? "member@example.com" : "cached@example.com"));
        QCOMPARE(record.license.first().license_name,
                 QString(effect == Reread ? "Stored offer" : "Cached offer"));
        break;
    }
    // In every other outcome the credential must have survived, so the token still comes back
    // where one was stored.
    if (effect != SignedOut)
        QCOMPARE(StoredTokenFor(dataFile), storedToken ? kStoredToken : QString());
    // Also takes away the file that StoredTokenFor restored, so the next row begins clean of it.
    CParseMemberInfo::RemoveMemberData();
}

void TestMemberCache::memberInfoResultQueuedBehindAnotherIsHandledAfterIt()
{
    // The 200 reads the token back from the Secret Service; the 401 waits its turn behind it.
    StoreMember(true);
    const QByteArray dataFile = CTestFiles::ReadAll(CPathConfig::GetInfoPath());
    m_cache->m_nMemberState = 2;
    m_cache->m_nLastMemberState = 2;
    // Receiver of the queued call. If a check fails and the case returns early, the pending call
    // is dropped with this object and never touches the local flag it refers to.
    QObject context;
    bool signOutHandled = false;
    QMetaObject::invokeMethod(
        &context,
        [this, &signOutHandled] {
            m_cache->SlotMemberInfoResult(401);
            signOutHandled = true;
        },
        Qt::QueuedConnection);

    QVERIFY(m_cache->SlotMemberInfoResult(200));
    // The 401 was queued before the 200 was handled. Had the token read run an event loop on the
    // way, the sign-out would have slipped into the middle of it and this flag would be set.
    QVERIFY(!signOutHandled);
    QCOMPARE(m_cache->m_nMemberState, 1);
    QCOMPARE(m_cache->m_stMemberInfo.token, kStoredToken);

    // Here the event loop runs, and the queued 401 gets its turn.
    QTRY_VERIFY(signOutHandled);
    QCOMPARE(m_cache->m_nMemberState, 0);
    QVERIFY(m_cache->m_stMemberInfo.token.isEmpty());
    QCOMPARE(Property("member_token"), QVariant(QString()));
    QVERIFY(!QFile::exists(CPathConfig::GetInfoPath()));
    QCOMPARE(StoredTokenFor(dataFile), QString());
    CParseMemberInfo::RemoveMemberData();
}

void TestMemberCache::guestDetailIsScrambledIndentedJson()
{
    m_cache->UpdateGuestInfo({"guest-41", "uuid-old"});
    // The second call must replace the first in the cache and in the file. The payload check also
    // shows that the uuid isn't written there.
    m_cache->UpdateGuestInfo({"guest-42", "uuid-42"});

    QCOMPARE(m_cache->m_strGuestID, QString("guest-42"));
    QCOMPARE(m_cache->m_strGuestUuid, QString("uuid-42"));
    const QString path = CPublicFunction::GetGuestFolder(kBrand) + "/GuestDetail.json";
    QByteArray payload;
    QVERIFY(CFileScrambler::ReadFile(path, payload));
    QCOMPARE(payload, QByteArray("{\n    \"GuestID\": \"guest-42\"\n}\n"));
    // Read without CFileScrambler, the file must not show the id in plain text.
    QVERIFY(!CTestFiles::ReadAll(path).contains("guest-42"));
    QVERIFY(QDir(CPublicFunction::GetGuestFolder(kBrand))
                .absolutePath()
                .endsWith("/ProductData/" + kBrand));
}

void TestMemberCache::guestDetailThatCannotBeWrittenIsSkipped()
{
    const QString path = CPublicFunction::GetGuestFolder(kBrand) + "/GuestDetail.json";
    QFile::remove(path);
    // A folder that isn't empty takes the file's place, so neither writing nor replacing it can
    // succeed. The cache must still take the new id, and the folder has to go afterwards so the
    // path is free again.
    QVERIFY(QDir().mkpath(path + "/blocked"));

    m_cache->UpdateGuestInfo({"guest-43", "uuid-43"});

    QCOMPARE(m_cache->m_strGuestID, QString("guest-43"));
    QVERIFY(QFileInfo(path).isDir());
    QVERIFY(QDir(path).removeRecursively());
}

void TestMemberCache::guestDetailOfABrandThatLeavesItsFolderIsRefused()
{
    // The path the brand would reach if it were simply appended. With a data location of
    // /d/a/b/app it cleans up to /d/X, three levels above ProductData.
    const QString escaped
        = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                          + "/../ProductData/../../../X");
    m_cache->m_strBrand = "../../../X";

    m_cache->UpdateGuestInfo({"guest-44", "uuid-44"});

    // Restored before the checks, because a failing one returns at once and would leave later
    // cases with the wrong brand.
    m_cache->m_strBrand = kBrand;
    QCOMPARE(m_cache->m_strGuestID, QString("guest-44"));
    QVERIFY2(!QFileInfo::exists(escaped), qPrintable(escaped));
}

void TestMemberCache::guestUuidIsPublished()
{
    const QString uuid = m_cache->GetGuestUuid();

    QVERIFY(!uuid.isEmpty());
    QCOMPARE(uuid, CPublicFunction::GetGuestUuidByBrand(kBrand));
    QCOMPARE(m_cache->m_strGuestUuid, uuid);
    QCOMPARE(Property("guest_uuid").toString(), uuid);
}

void TestMemberCache::quickSignInIdIsKeptUntilCleared_data()
{
    QTest::addColumn<QString>("guestId");
    QTest::newRow("guest id") << "guest-42";
    QTest::newRow("no guest id") << "";
}

void TestMemberCache::quickSignInIdIsKeptUntilCleared()
{
    QFETCH(QString, guestId);
    m_cache->m_strGuestID = guestId;
    // An id made earlier would otherwise be returned again, with the old guest id in front.
    m_cache->ClearRandomIDForQuickLogin();

    const QString id = m_cache->GetRandomIDForQuickLogin();

    // Without a guest id the underscore still comes first, as in "_a1B2c3". The guest id is
    // escaped so that its characters are matched literally.
    QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(guestId) + "_[A-Za-z0-9]{6}$")
                 .match(id)
                 .hasMatch(),
             qPrintable(id));
    QCOMPARE(m_cache->GetRandomIDForQuickLogin(), id);
    m_cache->ClearRandomIDForQuickLogin();
    const QString next = m_cache->GetRandomIDForQuickLogin();
    QVERIFY(next.startsWith(guestId + "_"));
    // Six places of 62 characters allow about 57 billion endings, so two equal draws in a row
    // aren't to be expected.
    QVERIFY(next != id);
}

void TestMemberCache::providerNamesGiveSupportedTypes_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QVector<ENThirdLoginType>>("expected");
    // "WeChatOfficial" is the name that stands for WeChat; "twitter" has no type and is left out
    // without disturbing the others.
    QTest::newRow("known names in any case, others skipped")
        << QStringList {"Google", "WeChatOfficial", "twitter"}
        << QVector<ENThirdLoginType> {ThirdLoginGoogle, ThirdLoginWeChat};
    QTest::newRow("all four in the given order")
        << QStringList {"facebook", "wechatofficial", "APPLE", "google"}
        << QVector<ENThirdLoginType> {ThirdLoginFacebook, ThirdLoginWeChat, ThirdLoginApple,
                                      ThirdLoginGoogle};
    QTest::newRow("twice given, twice kept")
        << QStringList {"apple", "apple"}
        << QVector<ENThirdLoginType> {ThirdLoginApple, ThirdLoginApple};
    QTest::newRow("empty list empties") << QStringList() << QVector<ENThirdLoginType>();
}

void TestMemberCache::providerNamesGiveSupportedTypes()
{
    QFETCH(QStringList, names);
    QFETCH(QVector<ENThirdLoginType>, expected);
    // Gives the cache a list to lose. Otherwise the empty row could pass merely because nothing
    // had been set.
    m_cache->SetOnlineSupportedTPLType({"google", "apple", "facebook"});

    m_cache->SetOnlineSupportedTPLType(names);

    // Starts with an entry so that a getter that appended would be noticed.
    QVector<ENThirdLoginType> types {ThirdLoginWeChat};
    m_cache->GetOnlineSupportedTPLType(types);
    QCOMPARE(types, expected);
}

void TestMemberCache::inviteCodeIsUsedOnce()
{
    m_cache->SetInvicodeMap("FIRST", MissionPurchase);
    m_cache->SetInvicodeMap("SECOND", MissionPurchase);
    m_cache->SetInvicodeMap("LOGIN", MissionLoginOrRegister);

    // The second purchase code replaced the first. Reading it removes it, so the next read is
    // empty, while the code of the other mission stays until it is read itself.
    QCOMPARE(m_cache->GetInvicodeByMissionType(MissionPurchase), QString("SECOND"));
    QCOMPARE(m_cache->GetInvicodeByMissionType(MissionPurchase), QString());
    QCOMPARE(m_cache->GetInvicodeByMissionType(MissionLoginOrRegister), QString("LOGIN"));
    QCOMPARE(m_cache->GetInvicodeByMissionType(MissionLoginOrRegister), QString());
}

void TestMemberCache::otherReasonGoesLast_data()
{
    using Reasons = QVector<STReasonInfo>;
    QTest::addColumn<Reasons>("given");
    QTest::addColumn<Reasons>("stored");
    // What makes a reason the "other" one is its id 1, not its text.
    QTest::newRow("other moves to the end")
        << Reasons {{"A", 2}, {"Other", 1}, {"B", 3}} << Reasons {{"A", 2}, {"B", 3}, {"Other", 1}};
    QTest::newRow("no other keeps the order")
        << Reasons {{"A", 2}, {"B", 3}} << Reasons {{"A", 2}, {"B", 3}};
    // Only one reason with id 1 survives, the last given: "Other 1" is dropped and "Other 2" goes
    // behind "A".
    QTest::newRow("the last of several others is kept")
        << Reasons {{"Other 1", 1}, {"A", 2}, {"Other 2", 1}} << Reasons {{"A", 2}, {"Other 2", 1}};
    QTest::newRow("empty") << Reasons() << Reasons();
}

void TestMemberCache::otherReasonGoesLast()
{
    using Reasons = QVector<STReasonInfo>;
    QFETCH(Reasons, given);
    QFETCH(Reasons, stored);
    // Shows that a new list replaces the old one, the empty list included.
    m_cache->SetQuestionInfo({{"Stale", 5}});

    m_cache->SetQuestionInfo(given);

    const Reasons &reasons = m_cache->GetQuestionInfo();
    QCOMPARE(reasons.size(), stored.size());
    for (int i = 0; i < reasons.size(); ++i) {
        QCOMPARE(reasons.at(i).text, stored.at(i).text);
        QCOMPARE(reasons.at(i).id, stored.at(i).id);
    }
}

void TestMemberCache::DownloadHeadPhoto(const QString &path, const QByteArray &bytes)
{
    m_service.SetReply(path, STScriptedReply::Raw(200, bytes));
    // Set up before the request, so the signal can't be missed. It is awaited for refused images
    // too, so it means the download was dealt with, not that a photo is there.
    QSignalSpy updated(m_cache, &CCacheMemberData::signalUpdateHeadPhoto);
    m_cache->RequestDownloadHeadPhoto(m_service.BaseUrl() + path);
    QTRY_COMPARE(updated.count(), 1);
}

void TestMemberCache::headPhotoIsKeptAtMostThousandPixels_data()
{
    QTest::addColumn<QSize>("served");
    QTest::addColumn<QSize>("kept");
    // Sides are halved until both are at most 1000: 4000 x 3000 becomes 2000 x 1500 and then 1000
    // x 750.
    QTest::newRow("halved twice") << QSize(4000, 3000) << QSize(1000, 750);
    QTest::newRow("thin, halved once") << QSize(1200, 10) << QSize(600, 5);
    // 1001 becomes 501 and a height of 1 stays 1, so a thin image never shrinks to nothing.
    QTest::newRow("odd halves round up") << QSize(1001, 1) << QSize(501, 1);
    QTest::newRow("at the limit") << QSize(1000, 1000) << QSize(1000, 1000);
    QTest::newRow("small") << QSize(96, 64) << QSize(96, 64);
}

void TestMemberCache::headPhotoIsKeptAtMostThousandPixels()
{
    QFETCH(QSize, served);
    QFETCH(QSize, kept);
    QVERIFY(m_service.IsListening());

    DownloadHeadPhoto("/photo.png", Png(served.width(), served.height()));

    QCOMPARE(m_cache->GetHeadPhoto().size(), kept);
    // The size alone would also fit a blank image; the colour shows that the picture itself was
    // scaled.
    QCOMPARE(m_cache->GetHeadPhoto().pixelColor(0, 0), QColor(Qt::darkCyan));
    // Requests are children of the cache and may be deleted a little after the signal, so their
    // end is waited for.
    QTRY_VERIFY(m_cache->findChildren<CHttpPostRequest *>().isEmpty());
}

// Each opening of the member window downloads the photo again: the same one keeps the image held,
// which the windows' round copy is made from; another one replaces it.
void TestMemberCache::sameHeadPhotoAgainKeepsTheImage()
{
    DownloadHeadPhoto("/photo.png", Png(96, 64));
    // Copies that share their data have the same key, and a newly decoded image gets another even
    // if its pixels are equal. The key therefore shows whether the held image was really kept.
    const qint64 first = m_cache->GetHeadPhoto().cacheKey();
    DownloadHeadPhoto("/photo.png", Png(96, 64));
    QCOMPARE(m_cache->GetHeadPhoto().cacheKey(), first);
    DownloadHeadPhoto("/photo.png", Png(64, 96));
    QCOMPARE(m_cache->GetHeadPhoto().size(), QSize(64, 96));
    QVERIFY(m_cache->GetHeadPhoto().cacheKey() != first);
    QTRY_VERIFY(m_cache->findChildren<CHttpPostRequest *>().isEmpty());
}

void TestMemberCache::headPhotoThatIsNoSensibleImageIsRefused_data()
{
    QTest::addColumn<QByteArray>("served");
    QTest::newRow("not an image") << QByteArray("{\"code\":404}");
    QTest::newRow("empty") << QByteArray();
    // The first 33 bytes, signature and header, survive the cut, so the size can be read while the
    // pixel data is incomplete.
    QTest::newRow("broken image") << Png(64, 64).left(60);
    QTest::newRow("header claims 100000 x 100000") << PngClaiming(100000, 100000);
    // One bit a pixel keeps the test small; decoded in full it would be too.
    QImage huge(50001, 1000, QImage::Format_Mono);
    // A new QImage has uninitialised pixels; zeros make the content fixed and let it compress
    // well.
    huge.fill(0);
    // 50001 x 1000 is 50,001,000 pixels, just over the limit, and unlike the row above the data
    // really is complete.
    QTest::newRow("valid image above fifty megapixels") << Png(huge);
}

void TestMemberCache::headPhotoThatIsNoSensibleImageIsRefused()
{
    QFETCH(QByteArray, served);
    // A photo has to be held first, so that the null image at the end shows the refused one
    // cleared it.
    DownloadHeadPhoto("/photo.png", Png(64, 64));
    QVERIFY(!m_cache->GetHeadPhoto().isNull());

    DownloadHeadPhoto("/refused.png", served);

    QVERIFY(m_cache->GetHeadPhoto().isNull());
}

void TestMemberCache::headPhotoThatTimesOutIsKept()
{
    DownloadHeadPhoto("/photo.png", Png(64, 64));
    m_service.SetReply("/held.png", STScriptedReply::Withheld());
    QSignalSpy updated(m_cache, &CCacheMemberData::signalUpdateHeadPhoto);

    m_cache->RequestDownloadHeadPhoto(m_service.BaseUrl() + "/held.png");

    // The request exists as soon as the call returns. The pointer turns null when the request is
    // deleted, and that marks the timeout, since no signal is sent.
    const QPointer<CHttpPostRequest> request = m_cache->findChild<CHttpPostRequest *>();
    QVERIFY(request);
    QTRY_VERIFY_WITH_TIMEOUT(request.isNull(), 30000);
    QCOMPARE(updated.count(), 0);
    // A timeout says nothing about the photo, so the held one stays, unlike after an answer that
    // is no usable image.
    QCOMPARE(m_cache->GetHeadPhoto().size(), QSize(64, 64));
}

void TestMemberCache::emptyHeadPhotoAddressClearsThePhoto()
{
    DownloadHeadPhoto("/photo.png", Png(64, 64));
    QSignalSpy updated(m_cache, &CCacheMemberData::signalUpdateHeadPhoto);

    // Clears at once: no request is created and no signal follows, so a caller can't wait for one.
    m_cache->RequestDownloadHeadPhoto(QString());

    QVERIFY(m_cache->GetHeadPhoto().isNull());
    QCOMPARE(updated.count(), 0);
    QVERIFY(m_cache->findChildren<CHttpPostRequest *>().isEmpty());
}

void TestMemberCache::signOutDropsTheHeadPhoto()
{
    DownloadHeadPhoto("/photo.png", Png(64, 64));

    // The return value isn't checked, as it depends on the state that earlier cases left behind.
    m_cache->SlotLogoutResult(200);

    QVERIFY(m_cache->GetHeadPhoto().isNull());
}

QTEST_GUILESS_MAIN(TestMemberCache)
#include "tst_membercache.moc"
