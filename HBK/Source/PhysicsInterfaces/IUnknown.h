#pragma once

#include "Base/Types.h"
#include "PhysicsInterfaces/InterfaceId.h"

namespace VARO {

// Results of QueryInterface.
namespace InterfaceResult {

inline constexpr u32 Ok = 0;
inline constexpr u32 NoInterface = 0x80000008;

} // namespace InterfaceResult

// The root of the physics interfaces: counted objects that hand out their other
// interfaces by identifier.
class IUnknown
{
public:
    static const InterfaceId& GetInterfaceId();

    // Ok with *out set and one reference added, or NoInterface with *out null.
    virtual u32 QueryInterface(const InterfaceId& id, void** out) = 0;
    // Both return the new count; the Release that reaches 0 destroys the object.
    virtual u32 AddRef() = 0;
    virtual u32 Release() = 0;

protected:
    // Objects die through Release only.
    virtual ~IUnknown() = default;
};

} // namespace VARO
