#pragma once

#include "Physics/BulletPhysicsPlacedGeometry.h"

namespace VARO {

class PhysicsPrimitiveElement;

// A shape of a physics primitive element. The element and the index are what collision
// callbacks receive as the volume that collided.
class BulletPhysicsBrickPlacedGeometry : public BulletPhysicsPlacedGeometry
{
public:
    BulletPhysicsBrickPlacedGeometry(u32 shapeKind, BulletPhysicsGeometry* shared, const Matrix3D& where,
                                     u32 shown, u32 shapeIndex, PhysicsPrimitiveElement* owner)
        : BulletPhysicsPlacedGeometry(shapeKind, shared, where, shown), element(owner), index(shapeIndex)
    {
    }

    PhysicsPrimitiveElement* GetElement() const { return element; }
    u32 GetIndex() const { return index; }

private:
    PhysicsPrimitiveElement* element;
    u32 index;
};

} // namespace VARO
