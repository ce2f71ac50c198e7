#pragma once
// Look-ups and service data the member-window tests share.

#include <QJsonObject>
#include <QList>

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

} // namespace MemberWindowTools
