#pragma once
// The verification-code step of the cancel-subscription flow: the member asks for a code, types
// it and sends the cancellation; the answer closes the dialog on a result tip. The variants pick
// the receiver. Created on the heap with the member window as parent, opened with open() and
// deleted when it closes.

#include "CInnerDialogBase.h"
#include "CUIPermissionItem.h"
#include "MemberHandlerRecords.h"
#include "kxmember_export.h"

class CGifButton;
class CLoadingWidget;
class CWidgetTitle;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class KXMEMBER_EXPORT CBaseCancelSub : public CInnerDialogBase
{
    Q_OBJECT

public:
    // bOverseas: true for the e-mail variant, which sets the form's few differences.
    CBaseCancelSub(const CUIPermissionItem::STCancelSubscribeInfo &info, bool bOverseas,
                   QWidget *parent);
    ~CBaseCancelSub() override;

    void UpdateText() override;

public slots:
    // Cancel Subscription Now: sends the cancellation with a six-digit code, one at a time.
    virtual void slotClickCancel();
    // Esc, the window's close and Cancel are ignored while the cancellation runs, so its answer
    // is never lost.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

    // The content below the title strip; each variant's constructor calls it.
    void initUI();
    void ConnectSignalAndSlot();
    // Asks for a code by text message (receiver type 1) or e-mail to the receiver's address.
    void SendCode(int nReceiverType);

    enum ENReceiverType
    {
        ReceiverMobile = 1,
        ReceiverEmail = 2,
        ReceiverNone = 3,
    };

    bool m_bOverseas = false;
    CUIPermissionItem::STCancelSubscribeInfo m_stCancelInfo;
    int m_nReceiverType = ReceiverNone;
    CWidgetTitle *m_pTitle = nullptr;
    QLabel *m_pTitleLabel = nullptr;
    QLabel *m_pCodeLabel = nullptr;
    QLineEdit *m_pReceiverEdit = nullptr;
    QLabel *m_pLinkLabel = nullptr;
    QLineEdit *m_pCodeEdit = nullptr;
    CGifButton *m_pSendButton = nullptr;
    QLabel *m_pTipLabel = nullptr;
    QPushButton *m_pCancelSubButton = nullptr;
    QPushButton *m_pCancelButton = nullptr;
    CLoadingWidget *m_pLoading = nullptr;

private:
    QWidget *CreateDefaultWidget(QVBoxLayout **column);
    void ConstructDefaultControl(QWidget *content);
    void LayOutControls(QVBoxLayout *column);

    void SlotAbandon();
    // nReceiverType: the kind of send whose result the signal carries.
    void SlotSendResult(const CommonResponseData &result, int nReceiverType);
    void SlotCancelResult(const CommonResponseData &result, const QString &couponName,
                          const QString &couponText, const QString &unsubInfo);

    // The receiver type of the send whose result is awaited; 0 when none is. Send results carry
    // no request id, so this is how the dialog knows a result is its own.
    int m_nPendingSend = 0;
    bool m_bCancelPending = false;
};
