// A bare Qt application doing one HTTPS GET, the reference of the memory benchmark:
//
//   bare_https_get URL CA_FILE
//
// Trusts the CA certificate of the file on top of the system's, gets the address, prints
// "ready <HTTP status>" and exits 0 when an answer came.

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QList<QSslCertificate> ca = arguments.size() == 3
        ? QSslCertificate::fromPath(arguments.at(2))
        : QList<QSslCertificate>();
    if (ca.isEmpty()) {
        std::fprintf(stderr, "usage: bare_https_get URL CA_FILE\n");
        return 2;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(ca);
    QSslConfiguration::setDefaultConfiguration(configuration);

    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(arguments.at(1))));
    QObject::connect(reply, &QNetworkReply::finished, &app, [&] {
        reply->readAll();
        std::printf("ready %d\n",
                    reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
        app.exit(reply->error() == QNetworkReply::NoError ? 0 : 1);
    });
    return app.exec();
}
