#pragma once

#include "Base/Types.h"
#include "ConnectionFields/ConnectionFieldAttributes.h"
#include "PhysicsInterfaces/IUnknown.h"

namespace VARO {

class BaseBrickPhysicsRigidElement;
struct Vector3;

// Type codes of PhysicsConnection::GetType.
namespace PhysicsConnectionType {

inline constexpr u32 Hinge = 1;
inline constexpr u32 SlideHinge = 4;
inline constexpr u32 Ball = 5;
inline constexpr u32 Free = 6;

} // namespace PhysicsConnectionType

// A movable joint between two rigid elements. Each side's frame (axis, zero direction
// from which angles are measured, joint point) is given in that element's own frame.
class PhysicsConnection : public IUnknown
{
public:
    static const InterfaceId& GetInterfaceId();

    virtual u32 GetType() = 0;
    virtual BaseBrickPhysicsRigidElement* GetElement(bool first) = 0;
    // A null pointer skips that vector.
    virtual void GetLocalFrame(bool first, Vector3* axis, Vector3* zeroDirection, Vector3* point) = 0;
    // The first side's frame in world coordinates.
    virtual void GetWorldFrame(Vector3* axis, Vector3* zeroDirection, Vector3* point) = 0;
    virtual void Reconnect(BaseBrickPhysicsRigidElement* element1, const Vector3& axis1,
                           const Vector3& zeroDirection1, const Vector3& point1,
                           BaseBrickPhysicsRigidElement* element2, const Vector3& axis2,
                           const Vector3& zeroDirection2, const Vector3& point2) = 0;
    // Springs and limits of one field pair; the key removes them again.
    virtual u32 AddAttributes(const ConnectionFieldAttributes& attributes) = 0;
    virtual void RemoveAttributes(u32 key) = 0;
};

} // namespace VARO
