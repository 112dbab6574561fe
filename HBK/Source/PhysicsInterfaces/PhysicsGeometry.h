#pragma once

#include "Base/Types.h"
#include "PhysicsInterfaces/IUnknown.h"

namespace VARO {

// Kind codes of PhysicsGeometry::GetType.
namespace PhysicsGeometryType {

inline constexpr u32 Sphere = 0;
inline constexpr u32 Box = 1;
inline constexpr u32 Capsule = 2;
inline constexpr u32 Cylinder = 3;
inline constexpr u32 Configable = 4;
inline constexpr u32 SampledHeightField = 6;

} // namespace PhysicsGeometryType

// A shared collision shape in the program's own terms.
class PhysicsGeometry : public IUnknown
{
public:
    static const InterfaceId& GetInterfaceId();

    virtual u32 GetType() = 0;
};

} // namespace VARO
