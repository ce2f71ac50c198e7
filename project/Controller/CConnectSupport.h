#pragma once
// The request objects' link to the rest of the library: the account service's address and
// source site they are sent with, the stop signal that cancels them and the signal their answers
// travel on to the handler's callbacks. One process-wide object; GUI thread only.

#include "KXFoundation/CSingleton.h"
#include "STRequestRecords.h"
#include "kxmember_export.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class KXMEMBER_EXPORT CConnectSupport : public QObject,
                                        public KXFoundation::CSingleton<CConnectSupport>
{
    Q_OBJECT
    friend class KXFoundation::CSingleton<CConnectSupport>;

public:
    // The service client hands over its base address and source site once, at start-up.
    void SetUrlInfo(const QByteArray &baseUrl, const QByteArray &sourceSite);
    const QByteArray &GetBaseUrl() const { return m_strBaseUrl; }
    const QByteArray &GetSourceSite() const { return m_strSourceSite; }

    // The password as the account service takes it: salted under the brand switch, then MD5
    // (overseas) or Base64 (domestic). Empty when the brand switch needs the salt setting and
    // it is missing: such a password must not be sent.
    static QString ConvertPassword(const QString &password);
    // The password under the brand switch's salt; false when the switch is on and the salt
    // setting is missing.
    static bool SaltPassword(const QString &password, QString &salted);

    void EmitSignalRequestResult(const QString &requestId, int interfaceIndex,
                                 const ConnectResponseInfo &struResponse, QObject *object);

signals:
    // Cancels every request object in flight; each answers 501.
    void signalStopRequest();
    // One answer of the request object given, which the receiver releases.
    void signalRequestResult(QString requestId, int interfaceIndex,
                             ConnectResponseInfo struResponse, QObject *object);

private:
    CConnectSupport();

    QByteArray m_strBaseUrl;
    QByteArray m_strSourceSite;
};
