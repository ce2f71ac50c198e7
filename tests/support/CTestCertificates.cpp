#include "CTestCertificates.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QUuid>

namespace {

const QStringList kLocalHostNames {"IP:127.0.0.1", "DNS:localhost"};

// Own configuration files, so the system's openssl.cnf cannot change what is made.
const char kCaConfig[] = R"([req]
distinguished_name = dn
prompt = no
x509_extensions = ext
[dn]
CN = KXMember Test CA %1
[ext]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid:always
)";

const char kServerConfig[] = R"([req]
distinguished_name = dn
prompt = no
[dn]
CN = %1
[ext]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = %2
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid, issuer
)";

QByteArray CaConfig()
{
    // The fresh UUID gives each CA its own subject name, so the trusted and the untrusted CA of
    // one process never match by issuer name.
    return QString(kCaConfig).arg(QUuid::createUuid().toString(QUuid::WithoutBraces)).toUtf8();
}

// The common name repeats the first subjectAltName, for clients that look at it too.
QByteArray ServerConfig(const QStringList &subjectAltNames)
{
    const QString commonName = subjectAltNames.value(0).section(':', 1);
    return QString(kServerConfig).arg(commonName, subjectAltNames.join(", ")).toUtf8();
}

// "-nodes" leaves the key unencrypted, so openssl asks for no passphrase and QSslKey needs none.
const QStringList kNewEcKey {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};

} // namespace

CTestCertificates::CTestCertificates()
{
    if (!m_folder.isValid()) {
        m_errorText = "no temporary folder: " + m_folder.errorString();
        return;
    }
    if (!WriteFile("ca.cnf", CaConfig())
        || !RunOpenssl(QStringList {"req", "-x509", "-config", "ca.cnf"} + kNewEcKey
                       + QStringList {"-keyout", "ca.key", "-out", "ca.pem", "-days", "2"}))
        return;
    m_caCertificate = QSslCertificate(ReadFile("ca.pem"), QSsl::Pem);
}

STServerIdentity CTestCertificates::IssueServerIdentity(const QStringList &subjectAltNames)
{
    if (!IsValid())
        return STServerIdentity();
    const QString name = QString("server%1").arg(++m_issued);
    const QString serial = QString::number(QRandomGenerator::global()->generate64() >> 1, 16);
    const bool made = WriteFile(name + ".cnf", ServerConfig(subjectAltNames))
        && RunOpenssl(QStringList {"req", "-new", "-config", name + ".cnf"} + kNewEcKey
                      + QStringList {"-keyout", name + ".key", "-out", name + ".csr"})
        && RunOpenssl({"x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                       "-set_serial", "0x" + serial, "-days", "2", "-extfile", name + ".cnf",
                       "-extensions", "ext", "-out", name + ".pem"});
    if (!made)
        return STServerIdentity();
    return {QSslCertificate(ReadFile(name + ".pem"), QSsl::Pem),
            QSslKey(ReadFile(name + ".key"), QSsl::Ec, QSsl::Pem),
            {}};
}

void CTestCertificates::TrustForProcess() const
{
    // Extends a copy of the current default, so the CAs already in it stay trusted.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(m_caCertificate);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

CTestCertificates &CTestCertificates::Trusted()
{
    // Trusting inside the constructor ties it to the static's initialisation, which runs once.
    struct STTrustedCa : CTestCertificates
    {
        STTrustedCa() { TrustForProcess(); }
    };
    static STTrustedCa trusted;
    return trusted;
}

STServerIdentity CTestCertificates::TrustedServerIdentity()
{
    return Trusted().IssueServerIdentity(kLocalHostNames);
}

STServerIdentity CTestCertificates::UntrustedServerIdentity()
{
    // The temporary CA and its folder go when this statement ends; the identity was loaded into
    // memory before that.
    return CTestCertificates().IssueServerIdentity(kLocalHostNames);
}

STServerIdentity CTestCertificates::WrongHostServerIdentity()
{
    return Trusted().IssueServerIdentity({"DNS:wrong.example"});
}

bool CTestCertificates::RunOpenssl(const QStringList &arguments)
{
    QProcess openssl;
    openssl.setWorkingDirectory(m_folder.path());
    openssl.start("openssl", arguments);
    // Also false when openssl could not be started; errorString() then tells why.
    const bool finished = openssl.waitForFinished(60000);
    if (finished && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0)
        return true;
    m_errorText = "openssl " + arguments.join(' ') + " failed: " + openssl.errorString() + "\n"
        + QString::fromUtf8(openssl.readAllStandardError());
    return false;
}

bool CTestCertificates::WriteFile(const QString &name, const QByteArray &content) const
{
    QFile file(m_folder.filePath(name));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(content) == content.size();
}

QByteArray CTestCertificates::ReadFile(const QString &name) const
{
    QFile file(m_folder.filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
