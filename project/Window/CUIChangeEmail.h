#pragma once
// The choice of the address that receives the verification code of an overseas cancellation:
// the account e-mail or the notification e-mail. Next asks the hub for a new code dialog with
// the chosen address. Created on the heap with the member window as parent, deleted on close.

#include "CInnerDialogBase.h"
#include "kxmember_export.h"

#include <QVariant>

class CSingleItem;
class CWidgetTitle;
class QButtonGroup;
class QLabel;
class QPushButton;

class KXMEMBER_EXPORT CUIChangeEmail : public CInnerDialogBase
{
    Q_OBJECT

public:
    // cancelInfo carries the CUIPermissionItem::STCancelSubscribeInfo it passes on.
    CUIChangeEmail(const QString &currentEmail, const QVariant &cancelInfo, QWidget *parent);
    ~CUIChangeEmail() override;

    // Next's and the tail link's connections; the constructor makes them, and a second call
    // adds none.
    void connectSignalAndSlot();

protected:
    void showEvent(QShowEvent *event) override;
    void UpdateText() override;

private:
    void SlotNext();
    void SlotAccountInformation();

    CWidgetTitle *m_pTitle = nullptr;
    CSingleItem *m_pAccountItem = nullptr;
    CSingleItem *m_pNotifyItem = nullptr;
    QLabel *m_pTailTipLabel = nullptr;
    QPushButton *m_pNextButton = nullptr;
    QButtonGroup *m_pButtonGroup = nullptr;
    QString m_strCurrentEmail;
    QVariant m_cancelInfo;
};
