#pragma once

#include "Base/Types.h"
#include "ConnectionFields/ConnectionFieldAttributes.h"

#include <memory>
#include <vector>

namespace VARO {

class BaseBrickPhysicsConnectionHelper;
class BaseBrickPhysicsRigidElement;
class KitJoint;
class KitPart;
class KitUniverse;
struct KitJointFrame;

enum class BulletJointKind
{
    Hinge,
    Ball,
    SlideHinge,
};

// The kit constraints of one connection: the main joint, and per attributes record its
// motor (angular spring and limits) and its second joint (a ball's cone, a slide hinge's
// linear spring and limits). Springs are relaxed equations of Bullet's six-way joint, and
// every equation is capped at the physics' maximum force.
class BulletConnectionJoints
{
public:
    // Scale from the records' spring values to kit stiffness.
    static constexpr double stiffnessScale = 1000.0;
    // Damping of motor springs per unit stiffness (the single-precision 0.1).
    static constexpr double dampingRatio = static_cast<double>(0.1f);
    static constexpr double maximumForce = 1e10;

    struct Entry
    {
        ConnectionFieldAttributes attributes;
        std::unique_ptr<KitJoint> motor;
        std::unique_ptr<KitJoint> second;
        u32 key;
    };

    // One side of a connection as the kit takes it.
    static KitJointFrame FrameOf(const BaseBrickPhysicsConnectionHelper& helper, bool first);
    // The element's body on the kit, or none.
    static KitPart* BodyOf(BaseBrickPhysicsRigidElement* element);
    // The world of the connection's scene, or none.
    static KitUniverse* UniverseOf(const BaseBrickPhysicsConnectionHelper& helper);
    // A hinge joint: locked but for the turn about the axis, pushing with at most
    // maximumForce.
    static std::unique_ptr<KitJoint> MakeHinge(const BaseBrickPhysicsConnectionHelper& helper);

    BulletConnectionJoints();
    ~BulletConnectionJoints();
    BulletConnectionJoints(const BulletConnectionJoints&) = delete;
    BulletConnectionJoints& operator=(const BulletConnectionJoints&) = delete;

    // A new entry without constraints; its key is unique in the process.
    u32 Add(const ConnectionFieldAttributes& attributes);
    // False when no entry has the key. The last entry takes the removed one's place.
    bool Remove(u32 key);
    // False, building nothing, while either element has no body.
    bool Build(BulletJointKind kind, BaseBrickPhysicsConnectionHelper& helper);
    void Destroy();

    bool HasConstraint() const { return main != nullptr; }
    bool HasSpring() const;
    KitJoint* GetMain() const { return main.get(); }
    const std::vector<Entry>& GetEntries() const { return entries; }

private:
    std::unique_ptr<KitJoint> main;
    std::vector<Entry> entries;
};

} // namespace VARO
