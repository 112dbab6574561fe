/*
 * Computes and applies a spring-like pull from a point on a part towards a world target. Update
 * asks ComputeForce for the force at the part's present pose and hands it to the part. Without a
 * part both do nothing beyond zeroing the force.
 */
#include "Physics/PointGravitationAction.h"

#include "Physics/BulletPhysicsRigidElement.h"
#include "Physics/Kit/KitPart.h"
#include "Physics/Kit/KitTransform.h"

#include <algorithm>
#include <cmath>

namespace VARO {

namespace {

constexpr double pointGravitationActionOnTarget = 1e-14;

} // namespace

PointGravitationAction::PointGravitationAction(BulletPhysicsRigidElement* pulled, const Vector3& point,
                                               const Vector3& goal)
    : element(pulled), localPoint(point), target(goal), part(pulled ? pulled->GetPart() : nullptr)
{
}

void PointGravitationAction::ComputeForce(double force[3]) const
{
    force[0] = force[1] = force[2] = 0.0;
    if (!part)
        return;
    const KitTransform pose = part->GetTransform();
    const double local[3] = {localPoint.x, localPoint.y, localPoint.z};
    const double goal[3] = {target.x, target.y, target.z};
    double d[3];
    // The pose is stored column by column with the translation in m[12] to m[14], so this is the
    // target minus the local point taken to the world.
    for (int row = 0; row < 3; ++row)
        d[row] = goal[row] - (pose.m[row] * local[0] + pose.m[4 + row] * local[1] +
                              pose.m[8 + row] * local[2] + pose.m[12 + row]);
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Keeps the division by length below away from zero.
    if (length <= pointGravitationActionOnTarget)
        return;
    // Dividing by length makes d a unit direction. At strength 1 a distance of 2 gives a force of
    // 6, and 3 or more gives 9.
    const double scale = std::min(length, reach) * gain * strength / length;
    for (int row = 0; row < 3; ++row)
        force[row] = d[row] * scale;
}

void PointGravitationAction::Update()
{
    if (!part)
        return;
    double force[3];
    ComputeForce(force);
    if (force[0] == 0.0 && force[1] == 0.0 && force[2] == 0.0)
        return;
    // At the centre of mass, which is the body's origin.
    const KitTransform pose = part->GetTransform();
    const double centre[3] = {pose.m[12], pose.m[13], pose.m[14]};
    part->AddForceAtPosition(force, centre);
}

} // namespace VARO
