#pragma once

#include "Base/Types.h"
#include "PhysicsInterfaces/IUnknown.h"

#include <atomic>

namespace VARO {

// The reference count of a physics object: 1 at creation, for the creator's caller.
class InterfaceCount
{
public:
    u32 Increment() { return count.fetch_add(1, std::memory_order_relaxed) + 1; }
    // Decide on the value the decrement itself produced, so two threads dropping the
    // last two references destroy the object once.
    u32 Decrement() { return count.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    u32 Get() const { return count.load(std::memory_order_relaxed); }

private:
    std::atomic<u32> count{1};
};

// QueryInterface's answer when the identifier is the interface's own: the interface
// pointer with one more reference.
template <class Interface>
bool AnswerInterface(const InterfaceId& id, Interface* self, void** out)
{
    if (!(id == Interface::GetInterfaceId()))
        return false;
    *out = self;
    self->AddRef();
    return true;
}

inline u32 RefuseInterface(void** out)
{
    *out = nullptr;
    return InterfaceResult::NoInterface;
}

} // namespace VARO
