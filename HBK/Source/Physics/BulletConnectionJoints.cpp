/*
 * Builds and owns the kit joints of one connection. Add and Remove keep a list of attribute
 * records, and Build turns the list into joints: one main joint that locks what the kind of
 * connection does not leave open, and beside it extra joints for springs and limits. Changing the
 * list builds no joints, so a new record takes effect with the next Build. Destroy drops the
 * joints but keeps the records.
 */
#include "Physics/BulletConnectionJoints.h"

#include "Physics/BulletPhysicsRigidElement.h"
#include "Physics/BulletPhysicsScene.h"
#include "PhysicsInterfaces/BaseBrickPhysicsConnectionHelper.h"
#include "Physics/Kit/KitJoint.h"
#include "Physics/Kit/KitPart.h"

#include <algorithm>
#include <atomic>
#include <numbers>

namespace VARO {

namespace {

// One counter for all connections, atomic so that additions from several threads still get
// different keys. The first key given is 1.
std::atomic<u32> lastKey{0};

void WidenBulletConnectionJoints(const Vector3& vector, double out[3])
{
    out[0] = vector.x;
    out[1] = vector.y;
    out[2] = vector.z;
}

bool HasAngularGroup(const ConnectionFieldAttributes& attributes)
{
    return attributes.hasExtraVectors || attributes.hasAngularLimits;
}

} // namespace

KitJointFrame BulletConnectionJoints::FrameOf(const BaseBrickPhysicsConnectionHelper& helper, bool first)
{
    Vector3 axis, zeroDirection, point;
    helper.GetLocalFrame(first, &axis, &zeroDirection, &point);
    KitJointFrame frame;
    WidenBulletConnectionJoints(axis, frame.axis);
    WidenBulletConnectionJoints(zeroDirection, frame.zeroDirection);
    WidenBulletConnectionJoints(point, frame.point);
    return frame;
}

KitPart* BulletConnectionJoints::BodyOf(BaseBrickPhysicsRigidElement* element)
{
    // The cast also yields null for a null element, so callers test only the result.
    auto* kitElement = dynamic_cast<BulletPhysicsRigidElement*>(element);
    return kitElement ? kitElement->GetPart() : nullptr;
}

KitUniverse* BulletConnectionJoints::UniverseOf(const BaseBrickPhysicsConnectionHelper& helper)
{
    auto* scene = dynamic_cast<BulletPhysicsScene*>(helper.GetHelperScene());
    return scene ? &scene->GetKitUniverse() : nullptr;
}

std::unique_ptr<KitJoint> BulletConnectionJoints::MakeHinge(const BaseBrickPhysicsConnectionHelper& helper)
{
    KitPart* firstPart = BodyOf(helper.GetFirstElement());
    KitPart* secondPart = BodyOf(helper.GetSecondElement());
    if (!firstPart || !secondPart)
        return nullptr;
    // The joint is not yet in a universe; the caller adds it, as BulletHingeSolverHinge does.
    auto joint = KitJoint::MakeSixWay(*firstPart, FrameOf(helper, true), *secondPart, FrameOf(helper, false));
    joint->SetForceLimit(maximumForce);
    for (int coordinate = 0; coordinate < 6; ++coordinate)
        joint->SetLocked(coordinate);
    joint->SetFree(KitJointCoordinate::AboutAxis);
    return joint;
}

BulletConnectionJoints::BulletConnectionJoints() = default;

BulletConnectionJoints::~BulletConnectionJoints()
{
    Destroy();
}

u32 BulletConnectionJoints::Add(const ConnectionFieldAttributes& attributes)
{
    const u32 key = ++lastKey;
    entries.push_back(Entry{attributes, nullptr, nullptr, key});
    return key;
}

bool BulletConnectionJoints::Remove(u32 key)
{
    const auto found =
        std::find_if(entries.begin(), entries.end(), [key](const Entry& entry) { return entry.key == key; });
    if (found == entries.end())
        return false;
    // Filling the gap from the end avoids shifting the others but changes their order: removing
    // key 4 from 4, 5, 6 leaves 6, 5. The removed entry's joints die with the assignment. The test
    // keeps the last entry from being moved onto itself.
    if (found != entries.end() - 1)
        *found = std::move(entries.back());
    entries.pop_back();
    return true;
}

bool BulletConnectionJoints::HasSpring() const
{
    // Limits alone do not count as a spring, neither angular nor linear ones.
    return std::any_of(entries.begin(), entries.end(), [](const Entry& entry) {
        return entry.attributes.hasExtraVectors || entry.attributes.hasLinearPair;
    });
}

bool BulletConnectionJoints::Build(BulletJointKind kind, BaseBrickPhysicsConnectionHelper& helper)
{
    // Comes before the checks, so a Build that fails leaves the connection without its old joints
    // too.
    Destroy();
    KitPart* firstPart = BodyOf(helper.GetFirstElement());
    KitPart* secondPart = BodyOf(helper.GetSecondElement());
    auto* scene = dynamic_cast<BulletPhysicsScene*>(helper.GetHelperScene());
    if (!firstPart || !secondPart || !scene)
        return false;
    KitUniverse& universe = scene->GetKitUniverse();
    const KitJointFrame firstFrame = FrameOf(helper, true);
    const KitJointFrame secondFrame = FrameOf(helper, false);
    auto makeSixWay = [&] { return KitJoint::MakeSixWay(*firstPart, firstFrame, *secondPart, secondFrame); };

    main = makeSixWay();
    main->SetForceLimit(maximumForce);
    // All six coordinates are locked first and then opened by kind: a hinge keeps five locked, a
    // slide hinge four. A ball's other two turns are opened in the loop below, so with no entries
    // they stay locked.
    for (int coordinate = 0; coordinate < 6; ++coordinate)
        main->SetLocked(coordinate);
    main->SetFree(KitJointCoordinate::AboutAxis);
    if (kind == BulletJointKind::SlideHinge)
        main->SetFree(KitJointCoordinate::AlongAxis);
    main->SetUserData(&helper);
    universe.AddJoint(*main);

    // Lives outside the loop because it carries over: each entry can only raise it, and the main
    // joint ends with the largest. A y value of 0.05 gives 50, so the spring is 50 with damping
    // 100; a following 0.02 gives 20 and leaves it at 50.
    double relaxation = 1.0;
    for (Entry& entry : entries)
    {
        const ConnectionFieldAttributes& attributes = entry.attributes;
        if (HasAngularGroup(attributes))
        {
            entry.motor = makeSixWay();
            entry.motor->SetForceLimit(maximumForce);
            if (attributes.hasExtraVectors)
            {
                // An x value of 0.5 becomes a stiffness of 500 and a damping of 50.
                const double stiffness = attributes.extraVector2.x * stiffnessScale;
                entry.motor->SetSpring(KitJointCoordinate::AboutAxis, stiffness, stiffness * dampingRatio,
                                       0.0);
            }
            // An empty or reversed range sets no limits, though the motor joint is still added.
            if (attributes.hasAngularLimits && attributes.angularMaximum.x > attributes.angularMinimum.x)
                entry.motor->SetLimits(KitJointCoordinate::AboutAxis, attributes.angularMinimum.x,
                                       attributes.angularMaximum.x);
            universe.AddJoint(*entry.motor);
        }
        if (kind == BulletJointKind::Ball)
        {
            if (HasAngularGroup(attributes))
            {
                relaxation = std::max(relaxation, attributes.extraVector2.y * stiffnessScale);
                const double cone = attributes.angularValue;
                // A negative angle means no cone, and neither does one of pi or more, which would
                // hold nothing back, get a joint.
                if (cone >= 0.0 && cone < std::numbers::pi_v<float>)
                {
                    entry.second = KitJoint::MakeCone(*firstPart, firstFrame, *secondPart, secondFrame, cone);
                    universe.AddJoint(*entry.second);
                }
            }
            // The ball turns about its centre against these soft springs.
            for (int coordinate : {KitJointCoordinate::AboutZero, KitJointCoordinate::AboutNormal})
            {
                main->SetFree(coordinate);
                main->SetSpring(coordinate, relaxation, 2.0 * relaxation, 0.0);
            }
        }
        // The cone and this joint can share the member named second, since a connection is built
        // as one kind at a time.
        if (kind == BulletJointKind::SlideHinge && (attributes.hasLinearLimits || attributes.hasLinearPair))
        {
            entry.second = makeSixWay();
            entry.second->SetForceLimit(maximumForce);
            if (attributes.hasLinearLimits)
                entry.second->SetLimits(KitJointCoordinate::AlongAxis, attributes.linearMinimum.x,
                                        attributes.linearMaximum.x);
            if (attributes.hasLinearPair)
            {
                const double stiffness = attributes.linearPair2.x * stiffnessScale;
                entry.second->SetSpring(KitJointCoordinate::AlongAxis, stiffness, stiffness * dampingRatio,
                                        0.0);
            }
            universe.AddJoint(*entry.second);
        }
    }
    return true;
}

void BulletConnectionJoints::Destroy()
{
    // Each joint leaves its world as it dies.
    main.reset();
    // The entries keep their attributes and keys, so Build can make the same joints again.
    for (Entry& entry : entries)
    {
        entry.motor.reset();
        entry.second.reset();
    }
}

} // namespace VARO
