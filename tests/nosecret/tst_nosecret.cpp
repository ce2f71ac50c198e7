// Signs a member in with canary secrets, uses the account, signs out, and then looks for the
// secrets in every file the run could have written: none may hold them, in any form the
// library produces. Only the credential store, outside these folders, may.

#include "CAccountSamples.h"
#include "CAccountService.h"
#include "CCacheMemberData.h"
#include "CFileScrambler.h"
#include "CHostBundle.h"
#include "CMemberHandler.h"
#include "CParseMemberInfo.h"
#include "CPathConfig.h"
#include "CPublicFunction.h"
#include "CTestFiles.h"
#include "CUrlConfig.h"
#include "KXLog.h"
#include "LanguageManager.h"
#include "STUninstallData.h"

#include <QDirIterator>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>

namespace {

const QString kEmail = "canary@kxmember.test";

QString Canary(const char *kind)
{
    // 64 random bits in hexadecimal make the value new in each run, so a hit cannot come from a
    // file left by an earlier run or from ordinary text.
    return QString("%1-%2").arg(kind).arg(QRandomGenerator::system()->generate64(), 0, 16);
}

// Every way a secret can appear in what the library writes.
QList<QByteArray> FormsOf(const QString &secret)
{
    const QByteArray plain = secret.toUtf8();
    const QByteArray md5 = CPublicFunction::encryptMd5(secret).toLatin1();
    // The Base64 form of the hash encodes its hexadecimal digits, not the 16 raw bytes.
    return {plain, plain.toBase64(), md5, md5.toUpper(), md5.toBase64(),
            CPublicFunction::encryptSha1(secret).toLatin1()};
}

QStringList FilesBelow(const QString &folder)
{
    QStringList files;
    // Without the Hidden and System flags the iterator would pass over dot files, and a secret in
    // one would go unnoticed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

} // namespace

// One test in two phases that share state: UseTheAccount() signs in and stores the token, and
// VerifyNoFileHolds() then searches for it together with the password, once while signed in and
// once after signing out. The account service is a member so that it outlives the requests of both
// phases.
class TestNoSecret : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void secretsReachNoFile();

private:
    void UseTheAccount();
    void VerifyNoFileHolds(const QStringList &secrets, const char *moment);

    std::unique_ptr<CAccountService> m_service;
    QString m_password;
    QString m_token;
};

void TestNoSecret::initTestCase()
{
    CHostBundle::StartLibrary();
    // Nothing outside this machine: the geolocation lookup meets a closed port at once.
    QVERIFY(CHostBundle::WriteResource("conf/network.ini",
                                       "[Geolocation]\nHost=127.0.0.1:9\nTimeoutMs=2000\n"));
    // The service has to be listening before url_config.ini is written, because its BaseUrl() goes
    // into that file.
    m_service = std::make_unique<CAccountService>();
    QVERIFY(m_service->IsListening());
    QVERIFY(CHostBundle::WriteResource(
            "conf/url_config.ini",
            QString("[UrlFormal]\nAccountCenter=https://account.kxmember.test/\n"
                    "AccountInterface=%1\n")
                    .arg(m_service->BaseUrl())
                    .toUtf8()));
    CUrlConfig::InitServerType(UrlFormal, QString());
    CCacheMemberData::GetInstance()->InitData("p7", "kxcanary", "Studio", true);
    LanguageManager::GetInstance()->UpdateLanguage("English");

    m_password = Canary("password");
    // The store is given the MD5 of the password, while LogIn() later receives the plain text, so
    // both forms pass through the run.
    m_service->Store().AddAccount(
            CAccountSamples::Member(kEmail, CPublicFunction::encryptMd5(m_password)));
}

void TestNoSecret::UseTheAccount()
{
    CMemberHandler &handler = *CMemberHandler::GetInstance();
    CCacheMemberData &cache = *CCacheMemberData::GetInstance();
    // Passes the results on to the cache, so that whatever it does with the session is part of
    // what the file search covers.
    connect(&handler, &CMemberHandler::SignalLoginResult, &cache,
            &CCacheMemberData::SlotLoginResult);
    connect(&handler, &CMemberHandler::SignalMemberInfoResult, &cache,
            &CCacheMemberData::SlotMemberInfoResult);
    connect(&handler, &CMemberHandler::SignalLogoutResult, &cache,
            &CCacheMemberData::SlotLogoutResult);

    QSignalSpy login(&handler, &CMemberHandler::SignalLoginResult);
    QVERIFY(handler.LogIn(kEmail, m_password, QString(), QString()));
    QVERIFY(login.wait(20000));
    // The first signal argument is the result code and the second is the token.
    QCOMPARE(login.at(0).at(0).toInt(), 200);
    m_token = login.at(0).at(1).toString();
    QVERIFY(!m_token.isEmpty());

    QSignalSpy memberInfo(&handler, &CMemberHandler::SignalMemberInfoResult);
    handler.RefreshMemberInfo();
    // Looks at the spy itself instead of calling wait(), which would miss a result delivered
    // before the wait began.
    QTRY_VERIFY_WITH_TIMEOUT(!memberInfo.isEmpty(), 20000);
    QCOMPARE(memberInfo.at(0).at(0).toInt(), 200);
    QSignalSpy offers(&handler, &CMemberHandler::SignalSkuResult);
    handler.RefreshLicenseInfo();
    QVERIFY(offers.wait(20000));
    QSignalSpy checked(&handler, &CMemberHandler::SignalCheckLoginResult);
    handler.CheckLogin("check", m_token);
    QVERIFY(checked.wait(20000));

    // Fills the uninstall record from the live session, since its request addresses are built
    // while the member is signed in. The file is then checked to exist, so the search does not run
    // before it was written.
    STUninstallData uninstall;
    uninstall.member_request = handler.GetRecordTimeUrl();
    uninstall.guest_request = handler.GetRecordTimeUrlEx();
    uninstall.guest_uuid = cache.GetGuestUuid();
    uninstall.email = kEmail;
    uninstall.pid = cache.m_strProductID;
    QVERIFY(CPublicFunction::RecordUninstallData(uninstall));
    QVERIFY(QFile::exists(CPathConfig::GetInfoPath()));
}

void TestNoSecret::VerifyNoFileHolds(const QStringList &secrets, const char *moment)
{
    QList<QByteArray> forms;
    for (const QString &secret : secrets)
        forms << FormsOf(secret);

    // Two levels above the program's folder: /a/b/c becomes /a.
    const QString bundle = QDir::cleanPath(QString::fromUtf8(GetAppDirPath()) + "/../..");
    const QStringList files = FilesBelow(bundle) + FilesBelow(QDir::homePath());
    // The log must be among the files found. Otherwise a search of the wrong folders would find no
    // secret and pass.
    QVERIFY(files.contains(QString::fromStdString(KXLogging::LogFolder()) + "/KXMember.log"));
    for (const QString &path : files) {
        const QByteArray raw = CTestFiles::ReadAll(path);
        QByteArray unscrambled;
        // Each file is searched both as it stands and after unscrambling, because a scrambled file
        // would not show the secret in its raw bytes.
        CFileScrambler::Unscramble(raw, unscrambled);
        for (const QByteArray &form : qAsConst(forms)) {
            const bool hit = raw.contains(form) || unscrambled.contains(form);
            QVERIFY2(!hit, qPrintable(QString("%1: a secret in %2").arg(moment, path)));
        }
    }
}

void TestNoSecret::secretsReachNoFile()
{
    UseTheAccount();
    // A failed QVERIFY in UseTheAccount() returns only from that function. Without this check the
    // search would go on with a token that was never received.
    if (QTest::currentTestFailed())
        return;
    VerifyNoFileHolds({m_password, m_token}, "signed in");

    QSignalSpy logout(CMemberHandler::GetInstance(), &CMemberHandler::SignalLogoutResult);
    CMemberHandler::GetInstance()->LogOut(true);
    QVERIFY(logout.wait(5000));
    // The logout signal does not prove that the request has arrived, so the second search waits
    // until the service has logged /logout.
    QTRY_COMPARE(m_service->Service().Requests().last().path, QString("/logout"));
    VerifyNoFileHolds({m_password, m_token}, "signed out");
}

QTEST_MAIN(TestNoSecret)
#include "tst_nosecret.moc"
