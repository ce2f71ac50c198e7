#pragma once
// The shared foundation's process-wide singleton: T derives from CSingleton<T>, befriends it and
// keeps its constructor private. The one object is made on the first Instance() call, under a
// once-only guard, and lives until the process ends.

#include "CNonCopyable.h"
#include "kxmember_export.h"

#include <mutex>

namespace KXFoundation {

// Exported, so the host and the library share one instantiation and with it one object.
template<typename T> class KXMEMBER_EXPORT CSingleton : private CNonCopyable
{
public:
    static T *Instance();

protected:
    CSingleton() = default;
    ~CSingleton() = default;
};

// Out of the class body: an inline member would be hidden in each image and give each its own
// object.
template<typename T> T *CSingleton<T>::Instance()
{
    static std::once_flag s_once;
    static T *s_instance = nullptr;
    std::call_once(s_once, [] { s_instance = new T; });
    return s_instance;
}

} // namespace KXFoundation
