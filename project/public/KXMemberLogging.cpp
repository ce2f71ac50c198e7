#include "KXMemberLogging.h"

// Never destroyed (see CSingleton.h): the transport's detached workers log through it, also
// while the process exits.
const QLoggingCategory &kxmember()
{
    static const QLoggingCategory *const category = new QLoggingCategory("kxmember");
    return *category;
}
