#pragma once

#include "Base/Geometry/Vector3.h"
#include "Base/Types.h"

namespace VARO::GizmoHandles {

// The three-axis gizmo that the move and string-pull tools drag by its axes: unit axes in
// red, green and blue, half transparent, each grabbed by a capped cylinder along the
// first half of its axis.
inline constexpr u32 AxisCount = 3;
inline constexpr float HandleHalfHeight = 0.5f;
inline constexpr float HandleRadius = 0.1f;
inline constexpr float GizmoAlpha = 0.5f;

inline Vector3 UnitAxis(u32 index)
{
    return Vector3(index == 0 ? 1.0f : 0.0f, index == 1 ? 1.0f : 0.0f, index == 2 ? 1.0f : 0.0f);
}

} // namespace VARO::GizmoHandles
