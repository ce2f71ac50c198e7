#include "CConnectServer.h"

const std::map<int, CConnectServer::InterfaceInfo> CConnectServer::s_mapInterface = {
    {Login, {"Login", "/login"}},
    {Logout, {"Logout", "/logout"}},
    {Register, {"Register", "/register"}},
    {Permissions, {"Get permissions", "/permissions"}},
    {SkuList, {"Query sku list", "/sku-list"}},
    {MemberInfo, {"Query basic member information", "/info"}},
    {RecordTime, {"Record time", "/record-time"}},
    {CouponCount, {"Get coupon count", "/my-coupon-count"}},
    {ReportData, {"Report data", "/report-data"}},
    {CheckTouristsLogin, {"Check tourists login", "/check-tourists-login"}},
    {AuthLogin, {"ThirdParty auth login", "/auth-login"}},
    {CheckAuth, {"Check auth", "/check-auth"}},
    {CreateInvicode, {"Create Invicode", "/gen-invite-code"}},
    {ActivityInfo, {"Get Activity Info", "/get-activity-info"}},
    {ActivityInfoForMember, {"Get Activity Info For CurMember", "/get-activity-data"}},
    {ActivityStatus, {"Get Activity Status", "/get-activity-status"}},
    {ReceiveReward, {"Receive Reward", "/receive-reward"}},
    {ActivityReportData, {"Activity Report Data", "/activity-report-data"}},
    {SendSmsCode, {"Send sms code", "/send-sms-code"}},
    {ResetPassword, {"Reset password", "/reset-password"}},
};

CConnectServer::CConnectServer(QObject *parent)
    : QObject(parent)
{
}
