/*
 * Translates joint numbers between the connectivity levels and the physics interface by searching
 * one table in either direction. When no row matches, the output argument is left as it was, so
 * callers must look at the result first.
 */
#include "Connectivity/PrimitiveJointType.h"

#include "PhysicsInterfaces/PhysicsConnection.h"

namespace VARO::PrimitiveJointType {

namespace {

struct JointCodes
{
    u32 joint;
    u32 physics;
};

// The two levels number the slide hinge differently, so every code goes through here.
constexpr JointCodes MovableJoints[] = {
    {Hinge, PhysicsConnectionType::Hinge},
    {SlideHinge, PhysicsConnectionType::SlideHinge},
    {Ball, PhysicsConnectionType::Ball},
    {Free, PhysicsConnectionType::Free},
};

} // namespace

bool ToPhysicsConnectionType(u32 jointType, u32& physicsType)
{
    for (const JointCodes& codes : MovableJoints)
    {
        if (codes.joint == jointType)
        {
            physicsType = codes.physics;
            return true;
        }
    }
    return false;
}

// Reads the same rows backwards, so a code should stand in one row only; otherwise a joint sent
// there and back could return as another.
bool FromPhysicsConnectionType(u32 physicsType, u32& jointType)
{
    for (const JointCodes& codes : MovableJoints)
    {
        if (codes.physics == physicsType)
        {
            jointType = codes.joint;
            return true;
        }
    }
    return false;
}

} // namespace VARO::PrimitiveJointType
