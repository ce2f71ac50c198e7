#include "KXMemberLogging.h"

// Never destroyed (see CSingleton.h): the transport's detached workers log through it, also
// while the process exits. Its debug lines are off unless the logging rules turn them on, as a
// library's are in a host's release build.
const QLoggingCategory &kxmember()
{
    static const QLoggingCategory *const category = new QLoggingCategory("kxmember", QtInfoMsg);
    return *category;
}
