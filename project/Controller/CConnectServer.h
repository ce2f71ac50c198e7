#pragma once
// The client of the account service: one method per interface, each adding the envelope and,
// where the interface is signed, the signature. Owned by the request handler.

#include "CConnectProtocol.h"
#include "kxmember_export.h"

#include <QObject>

#include <map>
#include <string>

class KXMEMBER_EXPORT CConnectServer : public QObject
{
    Q_OBJECT

public:
    enum ENInterfaceIndex {
        Login = 0,
        Logout = 1,
        Register = 2,
        Permissions = 3,
        SkuList = 4,
        MemberInfo = 5,
        RecordTime = 7,
        SendCode = 8,
        Unsubscribe = 9,
        CouponCount = 10,
        ReportData = 11,
        CheckTouristsLogin = 12,
        AuthLogin = 14,
        CheckAuth = 15,
        CheckLogin = 16,
        CreateInvicode = 17,
        ActivityInfo = 18,
        ActivityInfoForMember = 19,
        ActivityStatus = 20,
        ReceiveReward = 21,
        ActivityReportData = 22,
        SendSmsCode = 25,
        ResetPassword = 26,
        CheckScanState = 27,
        BindEmail = 28,
        CancelSubQuestion = 29,
    };
    Q_ENUM(ENInterfaceIndex)

    struct InterfaceInfo
    {
        std::string description;
        std::string path;
    };

    // The interfaces of the client road; request objects carry their own path and description.
    static const std::map<int, InterfaceInfo> s_mapInterface;

    explicit CConnectServer(QObject *parent = nullptr);
};
