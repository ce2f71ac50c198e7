#pragma once
// The conditions a benchmark states under its title, found out rather than assumed.

#include <QString>

// Whether the credential store took a probe value, as a line of the report. Call it with an
// application object, before the timed runs.
QString CredentialStoreCondition();
