#pragma once

#include "Base/Types.h"

namespace VARO {

class BaseBrickPhysicsPrimitiveElement;

// One collision geometry of a physics primitive element: its shape index, or all of them.
struct PhysicsGeometryIdentifier
{
    static constexpr u32 AllGeometries = 0xFFFFFFFF;

    BaseBrickPhysicsPrimitiveElement* element = nullptr;
    u32 index = AllGeometries;
};

} // namespace VARO
