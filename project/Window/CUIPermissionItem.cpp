#include "CUIPermissionItem.h"

namespace {

// Registered at load so that the name resolves before the first card exists (queued hub signals).
const int s_cancelInfoType = qRegisterMetaType<CUIPermissionItem::STCancelSubscribeInfo>(
    "CUIPermissionItem::STCancelSubscribeInfo");

} // namespace

CUIPermissionItem::CUIPermissionItem(const STPermissionInfo &info, const QString &email,
                                     QWidget *parent)
    : QFrame(parent)
    , m_info(info)
    , m_strEmail(email)
{
    setObjectName("widget_shadow");
}
