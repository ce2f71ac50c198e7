#pragma once
// The uninstall record the facade fills and "uninstall_data.json" holds for the host's
// uninstaller, in the file's field order.

#include <QString>

struct STUninstallData
{
    QString member_request;
    QString guest_request;
    QString guest_uuid;
    QString email;
    QString pid;
    bool is_vip = false;
};
