/*
 * Sets up a mirror joint between the elements of a source connection, removing the source's
 * constraint first, and counts failed checks for the derived joints. The source is kept as a plain
 * pointer and is not owned.
 */
#include "Physics/BulletPhysicsConstraintSpringHelper.h"

#include "Physics/Tolerances.h"

namespace VARO {

BulletPhysicsConstraintSpringHelper::BulletPhysicsConstraintSpringHelper(
    u32 springKind, BaseBrickPhysicsConnectionHelper* sourceHelper, bool withSpring, const Vector3& firstAxis,
    const Vector3& firstZeroDirection, const Vector3& firstPoint, const Vector3& secondAxis,
    const Vector3& secondZeroDirection, const Vector3& secondPoint)
    : BaseBrickPhysicsConnectionHelper(sourceHelper->GetFirstElement(), firstAxis, firstZeroDirection,
                                       firstPoint, sourceHelper->GetSecondElement(), secondAxis,
                                       secondZeroDirection, secondPoint),
      mirrorKind(springKind), springOn(withSpring), sourceConnection(sourceHelper)
{
    // Two joints on one pair would fight; the source's comes back when the mirror goes.
    sourceConnection->DestroyConstraint();
}

u32 BulletPhysicsConstraintSpringHelper::Miss(u32 maxMisses)
{
    SetMissCount(GetMissCount() + 1);
    // With a limit of 3, the first and second miss still report near and the third fails. A limit
    // of 0 or 1 fails at once.
    return GetMissCount() < maxMisses ? JointCheck::Near : JointCheck::Failed;
}

} // namespace VARO
