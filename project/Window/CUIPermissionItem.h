#pragma once
// The card of one benefit on the member window's benefits page: name, Expires line, the action
// button the service selects, item rows with their price options and a grey box of child
// benefits and offers. Built once from a copy of the benefit; the member window owns and
// deletes it at each rebuild.

#include "STMemberInfo.h"
#include "kxmember_export.h"

#include <QFrame>
#include <QMap>
#include <QMetaType>
#include <QString>

class QHBoxLayout;
class QJsonObject;
class QLabel;
class QPushButton;
class QVBoxLayout;

class KXMEMBER_EXPORT CUIPermissionItem : public QFrame
{
    Q_OBJECT

public:
    // The cancellation data of one benefit; travels in a QVariant and through queued signals.
    struct STCancelSubscribeInfo
    {
        // 1 the card's own Cancel Subscription button, 2 a child benefit's button.
        int type = 0;
        // The benefit's id, the child's for type 2.
        int id = 0;
        // 18 Google Play, 19 Apple.
        int pay_channel = -1;
        // 1 when the subscription is cancelled in the program.
        int is_unsubscribe = -1;
        QString name;
    };

    // The state of the Expires line.
    enum ENPermissionStatusType
    {
        InSubscription = 0,
        ExpiringSoon = 1,
        Expired = 2,
        Nostyle = 3,
    };

    // The benefit, the account e-mail (kept, not shown) and the parent.
    CUIPermissionItem(const STPermissionInfo &info, const QString &email, QWidget *parent);

signals:
    void SignalCancel(CUIPermissionItem::STCancelSubscribeInfo cancelInfo);
    void SignalUpgradeBtnClicked();

private:
    void InitView();
    QFrame *CreateExpiresFrame();
    QHBoxLayout *CreatePmsItem(const STPermissionItem &item, QWidget *parent);
    QWidget *CreateGray();
    QVBoxLayout *CreateAddPms(const STPermissionInfo &child, QWidget *parent);
    QWidget *CreateAddSku(const STLicenseInfo &offer, QWidget *parent);
    QLabel *CreateLine(QWidget *parent);

    QHBoxLayout *CreateHeadRow();
    QVBoxLayout *CreateItemBlock();
    QPushButton *CreateAddMoreButton(const STPermissionItem &item, QWidget *parent);
    // The button's id, the detail id and the address of each purchase action of a benefit.
    void ConnectBuy(QPushButton *button, int detailId, const QString &url);
    void ConnectCancel(QPushButton *button, int type, const STPermissionInfo &info);

    STPermissionInfo m_info;
    QString m_strEmail;
};

Q_DECLARE_METATYPE(CUIPermissionItem::STCancelSubscribeInfo)

// "expired" on the label, re-polished.
KXMEMBER_EXPORT void setLisenceExpired(QLabel *label, bool expired);
// "status" on the label: the state's name, "Nostyle" for a value outside the states.
KXMEMBER_EXPORT void setLisenceExpired(QLabel *label,
                                       CUIPermissionItem::ENPermissionStatusType status);
// "rtl" on the button, re-polished.
KXMEMBER_EXPORT void setBtnRtl(QPushButton *button, bool rtl);
// The compact JSON text of the object, keys in sorted order.
KXMEMBER_EXPORT QString JsonToString(const QJsonObject &object);
// Opens the purchase page of the benefit through the facade, naming the benefit and, when the
// detail id is positive, its item or child.
KXMEMBER_EXPORT void openBuyUrl(int permissionId, int detailId, const QString &url);
// Shows the button filed under the key, if there is one.
KXMEMBER_EXPORT void SetBtnState(const QMap<int, QPushButton *> &buttons, int key);
