#pragma once
// Readers of the "data" of two account-service answers: the member's benefits ("/permissions")
// and the offers ("/sku-list"). The service client calls them for answers whose code is 200.

#include "STMemberInfo.h"
#include "kxmember_export.h"

#include <QVector>

class QJsonObject;

// Builds the benefits list and writes it into the member data file, also when it is empty.
KXMEMBER_EXPORT void parsePermissionInfo(const QJsonObject &answer);

// Appends the answer's offers to offers, after what it already holds; stores nothing.
KXMEMBER_EXPORT void parseLicenseInfo(QVector<STLicenseInfo> &offers, const QJsonObject &answer);
