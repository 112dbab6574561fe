#include "Base/Object.h"

#include "Base/Assertions.h"

namespace VARO {

void Object::AddRef()
{
    refCount.fetch_add(1, std::memory_order_relaxed);
}

void Object::Release()
{
    // Decide on the value the decrement itself produced, so two threads
    // dropping the last two references delete the object once.
    const s32 remaining = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    // A new object may go with one Release at a count of 0; any further one
    // releases an object that is gone.
    VARO_ASSERT(remaining >= -1, "Release of an object whose count is below zero");
    if (remaining > 0)
        return;
    FinalRelease();
    delete this;
}

Object* Object::HandOnUncounted(RefPointer<Object> held)
{
    Object* object = held.Get();
    if (object == nullptr)
        return nullptr;
    object->AddRef();
    held = nullptr;
    object->refCount.fetch_sub(1, std::memory_order_acq_rel);
    return object;
}

} // namespace VARO
