#pragma once
// Keeps a bundle's network probes on this machine, so a benchmark sends nothing out.

#include <QString>

// Writes conf/network.ini below the member folder (with its trailing "/"): reachability checked
// against localhost, the public IP lookup sent to a loopback port that nothing listens on, so it
// fails at once.
bool WriteLocalNetworkSettings(const QString &memberFolder);
