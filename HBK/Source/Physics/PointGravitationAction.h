#pragma once

#include "Base/Geometry/Vector3.h"
#include "Base/Object.h"
#include "Physics/Kit/KitUniverse.h"

namespace VARO {

class BulletPhysicsRigidElement;
class KitPart;

// Pulls a point of one element towards a target every kit step: the force grows with the
// distance up to three units and stays there beyond. Counted; whoever registers it with a
// universe keeps a reference until it is removed again.
class PointGravitationAction : public Object, public KitUpdateSubscriber
{
public:
    // Beyond this distance the pull grows no further.
    static constexpr double reach = 3.0;
    static constexpr double gain = 3.0;

    // localPoint in the element's frame, target in the world.
    PointGravitationAction(BulletPhysicsRigidElement* element, const Vector3& localPoint,
                           const Vector3& target);

    void Update() override;
    // The force Update adds for the part's present pose.
    void ComputeForce(double force[3]) const;

    void SetTarget(const Vector3& newTarget) { target = newTarget; }
    void SetLocalPoint(const Vector3& point) { localPoint = point; }
    const Vector3& GetTarget() const { return target; }
    void SetStrength(double value) { strength = value; }
    double GetStrength() const { return strength; }
    BulletPhysicsRigidElement* GetElement() const { return element; }

private:
    BulletPhysicsRigidElement* element;
    Vector3 localPoint;
    Vector3 target;
    double strength = 1.0;
    KitPart* part;
};

} // namespace VARO
