#pragma once

#include "Base/Types.h"

namespace VARO {

// The joint two connected sides allow, as the connectivity levels number it.
namespace PrimitiveJointType {

inline constexpr u32 Rigid = 0;
inline constexpr u32 Hinge = 1;
inline constexpr u32 SlideHinge = 2;
inline constexpr u32 Ball = 5;
inline constexpr u32 Free = 6;

// The physics connection type made for a movable joint; false for Rigid (the sides are
// merged, no connection is made) and for numbers that name no joint.
bool ToPhysicsConnectionType(u32 jointType, u32& physicsType);
// The joint a physics connection type stands for; false for an unknown type.
bool FromPhysicsConnectionType(u32 physicsType, u32& jointType);

} // namespace PrimitiveJointType

} // namespace VARO
