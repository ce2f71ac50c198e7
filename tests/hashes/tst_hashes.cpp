/*
 * Exercises the hashing, base64, file scrambling and keyed text cipher helpers through their
 * static functions, checking fixed expected values as well as round trips. Qt Test calls
 * initTestCase first to prepare the host bundle, then runs the other slots in declaration order,
 * calling a slot once per row where a matching _data slot supplies a table. The file tests write
 * under one shared temporary directory, and the ciphers depend on the key file found through the
 * bundle. The last test moves that key file away and puts it back.
 */
#include "CFileScrambler.h"
#include "CHostBundle.h"
#include "CMemberKeys.h"
#include "CPublicFunction.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestHashes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void digestsAreStandard_data();
    void digestsAreStandard();
    void base64RoundTrips();
    void scrambledFileRoundTrips_data();
    void scrambledFileRoundTrips();
    void shortPayloadIsPaddedBeforeTheWord();
    void keyedCipherIsUndoneByDecrypt_data();
    void keyedCipherIsUndoneByDecrypt();
    void keyedCipherMatchesTheWebPagesVectors_data();
    void keyedCipherMatchesTheWebPagesVectors();
    void emptyTextsStayEmpty();
    void unwritableFileIsAFailureAndKeepsNothing();
    void missingKeysMakeScramblingFail();

private:
    QTemporaryDir m_dir;
};

void TestHashes::initTestCase()
{
    CHostBundle::Init();
    QVERIFY(m_dir.isValid());
}

// The expected digests also fix the letter case: MD5 hex is lower case, SHA-1 hex upper case. The
// non-ASCII row depends on which bytes the text is turned into before hashing.
void TestHashes::digestsAreStandard_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("md5");
    QTest::addColumn<QString>("sha1");
    QTest::newRow("empty") << QString() << "d41d8cd98f00b204e9800998ecf8427e"
                           << "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709";
    QTest::newRow("abc") << "abc"
                         << "900150983cd24fb0d6963f7d28e17f72"
                         << "A9993E364706816ABA3E25717850C26C9CD0D89D";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Grüße 世界")
                               << "dedb7faef077cde5f8f60a7edd681105"
                               << "F74C8694DA55036458C3A839433BFA5174D63F31";
}

void TestHashes::digestsAreStandard()
{
    QFETCH(QString, text);
    QFETCH(QString, md5);
    QFETCH(QString, sha1);
    QCOMPARE(CPublicFunction::encryptMd5(text), md5);
    QCOMPARE(CPublicFunction::encryptSha1(text), sha1);
}

void TestHashes::base64RoundTrips()
{
    const QString text = QString::fromUtf8("pässwörd");
    QCOMPARE(CPublicFunction::encryptJson(text), QString("cMOkc3N3w7ZyZA=="));
    QCOMPARE(CPublicFunction::decryptJson(CPublicFunction::encryptJson(text)), text);
    // The base64 here decodes to the five bytes "ab", NUL, "cd", so the expected "ab" pins that
    // decoded text ends at the first NUL.
    QCOMPARE(CPublicFunction::decryptJson(QString("YWIAY2Q=")), QString("ab"));
}

void TestHashes::scrambledFileRoundTrips_data()
{
    QTest::addColumn<int>("length");
    // Six bytes encode to 8 base64 characters and seven to 12, which puts these lengths on either
    // side of the ten-character field seen in the padding test.
    for (int length : {0, 1, 2, 6, 7, 1000})
        QTest::newRow(qPrintable(QString::number(length))) << length;
}

void TestHashes::scrambledFileRoundTrips()
{
    QFETCH(int, length);
    QByteArray payload;
    // The step of 7 is coprime to 256, so the 1000-byte row contains each byte value, including a
    // NUL at i = 219.
    for (int i = 0; i < length; ++i)
        payload.append(char(i * 7 + 3));
    const QString path = m_dir.filePath("round.json");

    QVERIFY(CPublicFunction::RecordLastLoginUserInfo(path, payload));
    // Starts non-empty so that the zero-length row proves a read replaces the buffer's old
    // content.
    QByteArray back("untouched");
    QVERIFY(CPublicFunction::GetLastLoginUserInfo(path, back));
    QCOMPARE(back, payload);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // An empty payload needs the exemption because contains() is true for an empty needle.
    QVERIFY(!file.readAll().contains(payload.toBase64()) || payload.isEmpty());
}

void TestHashes::shortPayloadIsPaddedBeforeTheWord()
{
    const QString path = m_dir.filePath("two.json");
    QVERIFY(CPublicFunction::RecordLastLoginUserInfo(path, "hi"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    // "hi" becomes "aGk=" (4 characters), six spaces fill it to 10, and the 7-letter word brings
    // the file to 17 bytes.
    QCOMPARE(raw.size(), 17);

    const char key = *CMemberKeys::ScrambleKeyByte();
    const QByteArray plain = CPublicFunction::getEncryptDecryptByte(raw, key);
    QCOMPARE(plain, QByteArray("aGk=      orvanta"));
    // The single-byte overload is its own inverse, so the same call both reveals and restores the
    // file's bytes.
    QCOMPARE(CPublicFunction::getEncryptDecryptByte(plain, key), raw);
}

void TestHashes::keyedCipherIsUndoneByDecrypt_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("json") << R"({"email":"a%40b.test","token":"t0k"})";
    QTest::newRow("one char") << "x";
    // The key stream is 32 hex digits, so 100 characters take three full rounds and four digits
    // more.
    QTest::newRow("longer than the key stream") << QString(100, 'q');
    QTest::newRow("non-ASCII") << QString::fromUtf8("prénom 名字");
}

void TestHashes::keyedCipherIsUndoneByDecrypt()
{
    QFETCH(QString, text);
    // The stored word must be lower-cased to give the same cipher as encryptByOrvanta, which takes
    // no key argument.
    const QString word = QString::fromUtf8(*CMemberKeys::Value(ENMemberKey::BrandWord)).toLower();
    const QString cipher = CPublicFunction::encryptByOrvanta(text);
    QVERIFY(cipher != text);
    QCOMPARE(cipher, CPublicFunction::getEncryptDecryptByte(text, word));
    QCOMPARE(CPublicFunction::Decrypt(cipher, word), text);
}

void TestHashes::keyedCipherMatchesTheWebPagesVectors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cipher");
    // Computed outside the library (Python: hashlib.md5 hex of the key, XOR, base64), as the
    // web pages that decrypt the parameters compute them; the key is the shipped "orvanta".
    QTest::newRow("json over two key-stream rounds")
        << R"({"email":"ann@kxmember.test","token":"tok-1"})"
        << "ShIDXgJfVERfRFdcXyZZTVhUWlIARRoQUkcRFx4SEF1aVQgRWRRMCQ5LBxBM";
    QTest::newRow("non-ASCII, over its UTF-8 bytes")
        << QString::fromUtf8("prénom 名字") << "QUKlmg1ZVUaA9rvXnPE=";
    // 'x' is 0x78 and the first key-stream digit is '1' (0x31); their XOR is 0x49, which base64
    // writes as "SQ==".
    QTest::newRow("one char") << "x"
                              << "SQ==";
}

void TestHashes::keyedCipherMatchesTheWebPagesVectors()
{
    QFETCH(QString, text);
    QFETCH(QString, cipher);
    QCOMPARE(CPublicFunction::encryptByOrvanta(text), cipher);
    QCOMPARE(CPublicFunction::getEncryptDecryptByte(text, "orvanta"), cipher);
    QCOMPARE(CPublicFunction::Decrypt(cipher, "orvanta"), text);
}

void TestHashes::emptyTextsStayEmpty()
{
    // isNull() is stricter than isEmpty(): a null input must come back null, not merely as an
    // empty string.
    QVERIFY(CPublicFunction::Decrypt(QString(), "orvanta").isNull());
    QVERIFY(CPublicFunction::encryptByOrvanta(QString()).isEmpty());
    QVERIFY(CPublicFunction::getEncryptDecryptByte(QByteArray(), 'k').isEmpty());
}

void TestHashes::unwritableFileIsAFailureAndKeepsNothing()
{
    const QString missingFolder = m_dir.filePath("no/such/folder/data.xml");
    QVERIFY(!CPublicFunction::RecordLastLoginUserInfo(missingFolder, "payload"));
    QByteArray out("kept");
    QVERIFY(!CPublicFunction::GetLastLoginUserInfo(missingFolder, out));
    // A failed read must leave the caller's buffer as it was.
    QCOMPARE(out, QByteArray("kept"));
}

void TestHashes::missingKeysMakeScramblingFail()
{
    const QString keys = CHostBundle::MemberResources() + "conf/keys.ini";
    const QString moved = keys + ".away";
    QVERIFY(QFile::rename(keys, moved));
    // Reset follows each rename so that the next call meets the key file's new state rather than
    // keys loaded earlier.
    CMemberKeys::Reset();

    const QString path = m_dir.filePath("nokeys.json");
    QVERIFY(!CFileScrambler::WriteFile(path, "payload"));
    // Failing is not enough: without keys, no file may be left at the target path.
    QVERIFY(!QFile::exists(path));
    QVERIFY(CPublicFunction::encryptByOrvanta("text").isEmpty());

    QVERIFY(QFile::rename(moved, keys));
    CMemberKeys::Reset();
    QVERIFY(CFileScrambler::WriteFile(path, "payload"));
}

QTEST_GUILESS_MAIN(TestHashes)
#include "tst_hashes.moc"
