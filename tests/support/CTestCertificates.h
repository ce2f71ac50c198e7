#pragma once
// TLS material made at test time by openssl: a fresh test CA of its own and server certificates
// it signs. Nothing is kept on disk beyond the object's temporary folder.

#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A server certificate with its private key, as a service presents it.
struct STServerIdentity
{
    QSslCertificate certificate;
    QSslKey privateKey;
    // Sent after the certificate in the handshake, as intermediates would be.
    QList<QSslCertificate> chain;

    bool IsNull() const { return certificate.isNull() || privateKey.isNull(); }
};

class CTestCertificates
{
public:
    // Makes a new CA that nothing trusts yet; IsValid() tells whether openssl succeeded.
    CTestCertificates();

    bool IsValid() const { return !m_caCertificate.isNull(); }
    // What went wrong when openssl failed.
    QString ErrorText() const { return m_errorText; }
    QSslCertificate CaCertificate() const { return m_caCertificate; }

    // A new server certificate signed by this CA for the subjectAltName entries given
    // ("IP:127.0.0.1", "DNS:localhost"); null when openssl fails.
    STServerIdentity IssueServerIdentity(const QStringList &subjectAltNames);

    // Adds this CA to the process's default TLS configuration, so every client made afterwards
    // verifies against it.
    void TrustForProcess() const;

    // The CA the whole test process trusts: made and trusted on first use, on the test's thread.
    static CTestCertificates &Trusted();
    // Signed by the trusted CA for 127.0.0.1 and localhost.
    static STServerIdentity TrustedServerIdentity();
    // Correct names, but signed by a CA of its own that nothing trusts.
    static STServerIdentity UntrustedServerIdentity();
    // Signed by the trusted CA, but for the host "wrong.example" only.
    static STServerIdentity WrongHostServerIdentity();

private:
    bool RunOpenssl(const QStringList &arguments);
    bool WriteFile(const QString &name, const QByteArray &content) const;
    QByteArray ReadFile(const QString &name) const;

    QTemporaryDir m_folder;
    QSslCertificate m_caCertificate;
    QString m_errorText;
    int m_issued = 0;
};
