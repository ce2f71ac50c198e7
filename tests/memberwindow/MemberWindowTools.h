#pragma once
// Look-ups and service data the member-window tests share.

#include "STMemberInfo.h"

#include <QJsonObject>
#include <QList>

#include <optional>

class CUIMemberInfo;
class CUIPermissionItem;

namespace MemberWindowTools {

// The benefit cards of the benefits page in the order shown, the expired list's included.
QList<CUIPermissionItem *> CardsInOrder(const CUIMemberInfo *window);
// Whether the window's loading overlay is up.
bool OverlayUp(const CUIMemberInfo *window);
// A benefit as "/permissions" sends it, from the sample's plain one: an active one renews
// automatically, an expired one ran out.
QJsonObject WireBenefit(const QString &id, const QString &name, bool active);
// Signs the account in through the handler; the facade's queued handling of the result fills
// the member cache, reasons for a cancellation included. The record once its token is there.
std::optional<STMemberInfo> SignInMember(const QString &email, const QString &password);

} // namespace MemberWindowTools
