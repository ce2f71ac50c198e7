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

    CUIPermissionItem(const STPermissionInfo &info, const QString &email, QWidget *parent);

signals:
    void SignalCancel(CUIPermissionItem::STCancelSubscribeInfo cancelInfo);
    void SignalUpgradeBtnClicked();

private:
    STPermissionInfo m_info;
    QString m_strEmail;
};

Q_DECLARE_METATYPE(CUIPermissionItem::STCancelSubscribeInfo)
