#pragma once
// The shared foundation's process-wide singleton: T derives from CSingleton<T>, befriends it and
// keeps its constructor private. The one object is made on the first Instance() call, under a
// once-only guard, and lives until the process ends.
//
// Lifetime of the library's process-wide objects. A host may end the process while the
// transport's detached workers still run, and static objects are destroyed after main() in an
// order no translation unit controls. Each process-wide object is therefore one of three kinds:
// - A function-local static, made on first use and destroyed at exit in the reverse order of
//   construction: objects used on the GUI thread only (the request handler, the member cache,
//   the language tables, the key settings), like the static data members the design names (the
//   member files' paths and mutexes, the host's paths). No thread that may outlive main()
//   touches one: the start-up worker runs in Qt's global pool, which the application's
//   destruction waits for. Its destructor uses only objects of the other two kinds.
// - The never-deleted instance of CSingleton<T>::Instance(): QObjects that other objects reach
//   from their destructors or connect to for the whole process (the request objects' link, the
//   window hub, the error filter). It holds nothing that must be released at exit.
// - A never-destroyed object, `*new T` kept by reference or pointer: what a detached worker
//   touches, up to its last line (the transport's in-flight table, its mutex and header table,
//   the log sink, the debug-line category).
// Constant tables and values that need no destructor need none of this.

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
