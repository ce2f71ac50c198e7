#pragma once
// The QR-code sign-in page of a provider: the code, its texts and a link, and the poll of the
// code's scan state while it is shown. The dialog sets "requestId" and "state" for every code.

#include "CLoginSubFrame.h"
#include "MemberHandlerRecords.h"

#include <QByteArray>

class QRCodeWidget;
class QTimer;

class KXMEMBER_EXPORT CQRCodeFrame : public CLoginSubFrame
{
    Q_OBJECT
public:
    // provider: the local code of the provider ("m_wechat"), a translation key.
    CQRCodeFrame(const QString &provider, QWidget *parent);
    ~CQRCodeFrame() override;

    // Shows the code and polls its scan state; an empty array (null or not) stops the poll.
    void UpdateQRCode(const QByteArray &svg);
    void EnableWidget(bool enable);

    // The widgets the dialog reaches into.
    QRCodeWidget *m_pQRCodeWidget = nullptr;
    QLabel *m_pLinkLabel = nullptr;

private slots:
    void SlotCheckScanState();
    void SlotCheckScanStateResult(CommonResponseData struResponseData, int isTimeout,
                                  int isScanCode);

private:
    const char *LinkKey() const;

    QTimer *m_pScanTimer = nullptr;
};
