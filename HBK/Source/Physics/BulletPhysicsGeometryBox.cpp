/*
 * Keeps a box's enlarged edges twice: in the kit shape, which Inflate changes, and in edgeLengths,
 * which Restore copies back. A half extent of 0.5 becomes an edge of 2 * (0.5 + 0.007) = 1.014.
 */
#include "Physics/BulletPhysicsGeometryBox.h"

#include "Physics/BulletSharedMargin.h"
#include "Physics/Kit/KitGeometry.h"

namespace VARO {

BulletPhysicsGeometryBox::BulletPhysicsGeometryBox(const Vector3& halfExtents)
    : edgeLengths(2 * (halfExtents.x + BulletSharedMargin::perSide), 2 * (halfExtents.y + BulletSharedMargin::perSide),
                  2 * (halfExtents.z + BulletSharedMargin::perSide))
{
    kitGeometry = KitGeometry::MakeBox(edgeLengths.x, edgeLengths.y, edgeLengths.z);
}

Vector3 BulletPhysicsGeometryBox::GetHalfExtents()
{
    double edges[3];
    kitGeometry->GetBoxEdges(edges);
    // Read from the kit shape, so the result includes any inflation still in force.
    return Vector3(static_cast<float>(edges[0] / 2 - BulletSharedMargin::perSide),
                   static_cast<float>(edges[1] / 2 - BulletSharedMargin::perSide),
                   static_cast<float>(edges[2] / 2 - BulletSharedMargin::perSide));
}

void BulletPhysicsGeometryBox::Inflate(float delta)
{
    double edges[3];
    kitGeometry->GetBoxEdges(edges);
    // Grows from the present edges, so repeated calls build on each other until Restore.
    for (double& edge : edges)
        edge = BulletSharedMargin::Grown(edge, delta);
    kitGeometry->SetBoxEdges(edges);
}

void BulletPhysicsGeometryBox::Restore()
{
    const double edges[3] = {edgeLengths.x, edgeLengths.y, edgeLengths.z};
    kitGeometry->SetBoxEdges(edges);
}

} // namespace VARO
