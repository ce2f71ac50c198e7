#include "KXMemberLogging.h"

Q_LOGGING_CATEGORY(kxmember, "kxmember")
