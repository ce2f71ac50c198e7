#pragma once
// Where the running executable lives; stands in for the platform call that answers this.

#include "kxmember_export.h"

#include <QByteArray>

class KXMEMBER_EXPORT CExecutablePath
{
public:
    // The executable's absolute path with links resolved; the unresolved path when resolving
    // fails, empty when the system cannot say.
    static QByteArray ResolvedPath();
};
