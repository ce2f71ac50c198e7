/*
 * Exercises the credential store directly in this process, against the session's secret service,
 * and through a child process whose bus is absent or silent. Tests that store values here note
 * each key in m_keys before the first Set, so that cleanup, which Qt Test runs after every test
 * function, can remove the entry even when a check returns early. The child reports its outcomes
 * as lines of text that are compared as a whole, and its log is read from a temporary state
 * folder.
 */
#include "CCredentialStore.h"

#include <QDir>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

class TestCredentials : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void storedValueReadsBack_data();
    void storedValueReadsBack();
    void missingEntryReadsEmpty();
    void removedEntryReadsEmpty();
    void entriesAreSeparateByServiceAndKey();
    void valueLivesInTheSecretService();
    void eventsDueDuringTheWaitRunAfterTheCall();
    void absentStoreKeepsValuesInMemoryOnly();
    void silentStoreIsAbandonedAfterTheWait();

private:
    QStringList RunChild(const QString &busAddress, const QString &secret, QTemporaryDir &state);

    QString m_service;
    QStringList m_keys;
};

void TestCredentials::initTestCase()
{
    // A service of this run only: the plain and the sanitizer pass share one keyring.
    m_service = "KXMemberTest " + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void TestCredentials::cleanup()
{
    // Some keys were already removed by their test; removing them again does no harm, and the
    // result is ignored.
    for (const QString &key : qAsConst(m_keys))
        CCredentialStore::Remove(m_service, key);
    m_keys.clear();
}

void TestCredentials::storedValueReadsBack_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("ASCII") << "s3cr3t-token";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Grüße 世界 пароль");
    QTest::newRow("markup and lines") << "a\"b'<c>&d\ne\tf";
    QTest::newRow("long") << QString(4096, QChar('x'));
}

void TestCredentials::storedValueReadsBack()
{
    QFETCH(QString, value);
    m_keys << "value";
    QVERIFY(CCredentialStore::Set(m_service, "value", value));
    QVERIFY(CCredentialStore::Get(m_service, "value") == value);
    // Setting a key that already exists must replace its value, not fail or keep the old one.
    QVERIFY(CCredentialStore::Set(m_service, "value", value + "2"));
    QVERIFY(CCredentialStore::Get(m_service, "value") == value + "2");
}

void TestCredentials::missingEntryReadsEmpty()
{
    QVERIFY(CCredentialStore::Get(m_service, "never-stored").isEmpty());
}

void TestCredentials::removedEntryReadsEmpty()
{
    m_keys << "removed";
    QVERIFY(CCredentialStore::Set(m_service, "removed", "value"));
    QVERIFY(CCredentialStore::Remove(m_service, "removed"));
    QVERIFY(CCredentialStore::Get(m_service, "removed").isEmpty());
    // Removing an entry that is already gone still counts as success.
    QVERIFY(CCredentialStore::Remove(m_service, "removed"));
}

void TestCredentials::entriesAreSeparateByServiceAndKey()
{
    // The same key "a" is used under both services to show that neither overwrites the other. The
    // cleanup covers m_service alone, so the last line removes this service's entry.
    const QString other = m_service + " other";
    m_keys << "a"
           << "b";
    QVERIFY(CCredentialStore::Set(m_service, "a", "first"));
    QVERIFY(CCredentialStore::Set(m_service, "b", "second"));
    QVERIFY(CCredentialStore::Set(other, "a", "third"));
    QVERIFY(CCredentialStore::Remove(m_service, "b"));
    QVERIFY(CCredentialStore::Get(m_service, "a") == "first");
    QVERIFY(CCredentialStore::Get(m_service, "b").isEmpty());
    QVERIFY(CCredentialStore::Get(other, "a") == "third");
    QVERIFY(CCredentialStore::Remove(other, "a"));
}

void TestCredentials::valueLivesInTheSecretService()
{
    m_keys << "outside";
    QVERIFY(CCredentialStore::Set(m_service, "outside", "seen-by-others"));
    QProcess lookup;
    // A separate program finds the entry by its attributes, service as "server" and key as "user",
    // so changing those names in the store breaks this lookup.
    lookup.start("secret-tool", {"lookup", "server", m_service, "user", "outside"});
    QVERIFY(lookup.waitForFinished(10000));
    QVERIFY(lookup.readAllStandardOutput() == "seen-by-others");
}

void TestCredentials::eventsDueDuringTheWaitRunAfterTheCall()
{
    m_keys << "events";
    // Both calls are tied to this object: if a check returns early, its destruction drops them
    // before they can write to flags that no longer exist.
    QObject context;
    bool timerFired = false;
    bool queuedRan = false;
    QTimer::singleShot(0, &context, [&timerFired] { timerFired = true; });
    QMetaObject::invokeMethod(
        &context, [&queuedRan] { queuedRan = true; }, Qt::QueuedConnection);

    QVERIFY(CCredentialStore::Set(m_service, "events", "value"));
    QVERIFY(CCredentialStore::Get(m_service, "events") == "value");
    QVERIFY(CCredentialStore::Remove(m_service, "events"));

    // The timer and the queued call were due from the start, so a store call that dispatched this
    // thread's events while waiting would have set a flag. The last check shows that they were
    // only held back, not lost.
    QVERIFY(!timerFired);
    QVERIFY(!queuedRan);
    QTRY_VERIFY(timerFired && queuedRan);
}

QStringList TestCredentials::RunChild(const QString &busAddress, const QString &secret,
                                      QTemporaryDir &state)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
    env.insert("XDG_STATE_HOME", state.path());
    env.insert("KX_CHILD_SECRET", secret);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationDirPath() + "/secrets_child",
                {"store", m_service, "child"});
    // A child that hangs or fails yields one line that cannot equal the four expected ones, so the
    // comparison fails with a readable reason.
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return {"child failed"};
    return QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Returns nothing when the log cannot be opened, which makes the callers' count of one message
// fail instead of passing unnoticed.
static QByteArray LogText(const QTemporaryDir &state)
{
    QFile log(state.path() + "/KXMember/KXMember.log");
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

void TestCredentials::absentStoreKeepsValuesInMemoryOnly()
{
    QTemporaryDir state;
    const QString secret = "absent-store-secret";
    const QString noBus = "unix:path=" + state.path() + "/no-bus";
    // Set reports 0 because nothing was stored for good, yet Get still finds the value within that
    // process. Remove also reports 0, but the value is gone afterwards.
    const QStringList expected = {"set:0", "get:match", "remove:0", "get:empty"};
    QCOMPARE(RunChild(noBus, secret, state), expected);

    const QByteArray log = LogText(state);
    // Four store calls failed, but the log may mention it only once.
    QCOMPARE(log.count("credential store unavailable"), 1);
    QVERIFY(!log.contains(secret.toUtf8()));
    QVERIFY(CCredentialStore::Get(m_service, "child").isEmpty());
}

void TestCredentials::silentStoreIsAbandonedAfterTheWait()
{
    // A bus that takes the connection and never says a word.
    QTemporaryDir state;
    QLocalServer silentBus;
    // Listening is enough for the child's connection to succeed; no reply is ever written. All
    // four store calls together must give up within the 60 seconds RunChild allows.
    QVERIFY(silentBus.listen(state.path() + "/silent-bus"));
    const QString secret = "silent-store-secret";
    const QStringList expected = {"set:0", "get:match", "remove:0", "get:empty"};
    QCOMPARE(RunChild("unix:path=" + silentBus.fullServerName(), secret, state), expected);
    const QByteArray log = LogText(state);
    QCOMPARE(log.count("credential store unavailable"), 1);
    QVERIFY(!log.contains(secret.toUtf8()));
}

QTEST_MAIN(TestCredentials)
#include "tst_credentials.moc"
