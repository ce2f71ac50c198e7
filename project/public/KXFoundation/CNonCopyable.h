#pragma once
// Base of the shared foundation for classes whose objects must never be copied or assigned.

namespace KXFoundation {

class CNonCopyable
{
public:
    CNonCopyable(const CNonCopyable &) = delete;
    CNonCopyable &operator=(const CNonCopyable &) = delete;

protected:
    CNonCopyable() = default;
    ~CNonCopyable() = default;
};

} // namespace KXFoundation
