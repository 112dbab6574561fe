#pragma once

#include "Base/RefPointer.h"
#include "Base/Types.h"

#include <atomic>

namespace VARO {

// Common base of counted objects. A new object starts with a count of 0, so a
// single Release without AddRef deletes it.
class Object
{
public:
    Object() = default;
    // A copy is a new object: it starts uncounted.
    Object(const Object&) : refCount(0) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;

    // Lets a dying object detach from others while all of it still exists.
    virtual void FinalRelease() {}

    virtual void AddRef();
    virtual void Release();

    s32 GetRefCount() const { return refCount.load(std::memory_order_relaxed); }

    // Gives up the holder's count without deleting the object at zero, for the
    // few interfaces that still hand a new object on uncounted.
    static Object* HandOnUncounted(RefPointer<Object> held);

private:
    std::atomic<s32> refCount{0};
};

} // namespace VARO
