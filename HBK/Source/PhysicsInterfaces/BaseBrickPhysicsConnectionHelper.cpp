/*
 * Ties a connection to its two elements and to the scene of the first one, and undoes those ties
 * again. Connect stores both sides and enters the helper in the scene's list and in the elements'
 * lists; Detach reverses this and can be repeated without effect. Reconnect is the one followed by
 * the other, so a moved joint goes through the scene's pending list like a new one.
 */
#include "PhysicsInterfaces/BaseBrickPhysicsConnectionHelper.h"

#include "Base/Geometry/Matrix3D.h"
#include "PhysicsInterfaces/BaseBrickPhysicsRigidElement.h"
#include "PhysicsInterfaces/BaseBrickPhysicsScene.h"

namespace VARO {

BaseBrickPhysicsConnectionHelper::BaseBrickPhysicsConnectionHelper(
    BaseBrickPhysicsRigidElement* first, const Vector3& firstAxis, const Vector3& firstZeroDirection,
    const Vector3& firstPoint, BaseBrickPhysicsRigidElement* second, const Vector3& secondAxis,
    const Vector3& secondZeroDirection, const Vector3& secondPoint)
{
    // This runs before any derived part exists, so nothing called from here may use the helper's
    // pure virtual functions. The scene only lists the helper; its constraint is built at a later
    // flush.
    Connect(first, firstAxis, firstZeroDirection, firstPoint, second, secondAxis, secondZeroDirection, secondPoint);
}

BaseBrickPhysicsConnectionHelper::~BaseBrickPhysicsConnectionHelper()
{
    Detach();
}

void BaseBrickPhysicsConnectionHelper::Connect(BaseBrickPhysicsRigidElement* first, const Vector3& firstAxis,
                                               const Vector3& firstZeroDirection, const Vector3& firstPoint,
                                               BaseBrickPhysicsRigidElement* second, const Vector3& secondAxis,
                                               const Vector3& secondZeroDirection, const Vector3& secondPoint)
{
    sideOne = Side{first, firstAxis, firstZeroDirection, firstPoint};
    sideTwo = Side{second, secondAxis, secondZeroDirection, secondPoint};
    // The first element alone decides the scene. If it is null or stands in no scene, the helper
    // is not registered and no constraint build is queued, even if the second element has a scene.
    helperScene = first ? first->GetScene() : nullptr;
    if (helperScene)
        helperScene->RegisterHelper(this);
    if (first)
        first->GetConnections().Append(this);
    if (second)
        second->GetConnections().Append(this);
}

void BaseBrickPhysicsConnectionHelper::Reconnect(BaseBrickPhysicsRigidElement* first, const Vector3& firstAxis,
                                                 const Vector3& firstZeroDirection, const Vector3& firstPoint,
                                                 BaseBrickPhysicsRigidElement* second, const Vector3& secondAxis,
                                                 const Vector3& secondZeroDirection, const Vector3& secondPoint)
{
    Detach();
    Connect(first, firstAxis, firstZeroDirection, firstPoint, second, secondAxis, secondZeroDirection, secondPoint);
}

void BaseBrickPhysicsConnectionHelper::Detach()
{
    // This comes first because UnregisterHelper reads the pending flag to decide whether the dirty
    // list holds the helper, and because the solver it notifies can still ask for both elements.
    if (helperScene)
        helperScene->UnregisterHelper(this);
    helperScene = nullptr;
    // If the flag stayed set, a following Connect would have RegisterHelper take the helper for
    // already listed, and its constraint would not be rebuilt.
    pending = false;
    LeaveElements();
}

void BaseBrickPhysicsConnectionHelper::LeaveElements()
{
    if (sideOne.element)
        sideOne.element->GetConnections().Remove(this);
    if (sideTwo.element)
        sideTwo.element->GetConnections().Remove(this);
    sideOne.element = nullptr;
    sideTwo.element = nullptr;
}

void BaseBrickPhysicsConnectionHelper::GetLocalFrame(bool first, Vector3* axis, Vector3* zeroDirection,
                                                     Vector3* point) const
{
    const Side& side = first ? sideOne : sideTwo;
    if (axis)
        *axis = side.axis;
    if (zeroDirection)
        *zeroDirection = side.zeroDirection;
    if (point)
        *point = side.point;
}

void BaseBrickPhysicsConnectionHelper::GetWorldFrame(Vector3* axis, Vector3* zeroDirection, Vector3* point) const
{
    // With no first element the matrix keeps its default, and the local frame is transformed by
    // that. Only side one is used; side two's frame plays no part in the result.
    Matrix3D world;
    if (sideOne.element)
        sideOne.element->GetTransformation(world);
    if (axis)
        *axis = sideOne.axis.GetRotated(world);
    if (zeroDirection)
        *zeroDirection = sideOne.zeroDirection.GetRotated(world);
    // The point takes the whole transformation, the two directions above only its rotation. For a
    // body moved by (10, 0, 0) without turning, point (1, 0, 0) becomes (11, 0, 0) while the axis
    // stays as it is.
    if (point)
        *point = sideOne.point * world;
}

} // namespace VARO
