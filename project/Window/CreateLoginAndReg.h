#pragma once
// The one place that picks the sign-in dialog of the service variant in use. The caller opens
// the dialog, which deletes itself when it closes.

#include "kxmember_export.h"

#include <QString>

class CBaseLoginAndReg;
class QWidget;

// The overseas dialog while the member cache's overseas flag is set, read at every call; the
// domestic one otherwise.
KXMEMBER_EXPORT CBaseLoginAndReg *CreateLoginAndReg(const QString &message, QWidget *parent,
                                                    bool showLogin);
