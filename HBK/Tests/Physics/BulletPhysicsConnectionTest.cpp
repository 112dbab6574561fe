/*
 * Joins two boxes with each kind of connection, gives the second a push, steps the physics and
 * checks which movements the joint let through. Join creates a connection inside an update, which
 * builds its constraint; changing attributes takes the constraint down again until the next
 * update, which Flush supplies. Run steps the scene and Now reads both poses for comparison. The
 * tests at the end leave the scene out and work on a KitUniverse with its parts and joints
 * directly.
 */
#include "BulletSceneFixture.h"

#include "Physics/BulletPhysicsBallConnection.h"
#include "Physics/BulletPhysicsFreeConnection.h"
#include "Physics/BulletPhysicsHingeConnection.h"
#include "Physics/BulletPhysicsSlideHingeConnection.h"
#include "PhysicsInterfaces/PhysicsBallConnection.h"
#include "PhysicsInterfaces/PhysicsFreeConnection.h"
#include "PhysicsInterfaces/PhysicsHingeConnection.h"
#include "PhysicsInterfaces/PhysicsSlideHingeConnection.h"
#include "Physics/Kit/KitJoint.h"
#include "Physics/Kit/KitUniverse.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace VARO {
namespace {

constexpr float PiRadians = std::numbers::pi_v<float>;

struct Pose
{
    // The joint point as each element carries it, in world space. The two coincide while the joint
    // holds, so their distance is its error.
    Vector3 firstPoint;
    Vector3 secondPoint;
    // The second element's axes in the world.
    Vector3 secondX;
    Vector3 secondZ;
    Vector3 secondPosition;
};

// Two boxes side by side along x, joined at the middle between them about the z axis; the
// first stands still, the second may move.
class BulletPhysicsConnectionTest : public Testing::BulletSceneFixture
{
protected:
    // The joint point is 0.75 along x from the first box and -0.75 from the second at 1.5, so both
    // sides name world x = 0.75. Unit boxes leave a gap of about half a unit there and do not
    // touch while turning about x.
    BulletPhysicsConnectionTest()
    {
        first = NewBody(Matrix3D());
        second = NewBody(At(1.5f, 0, 0));
        Scene().ReleaseElement(first);
        Scene().EnableElementMotion(second);
    }

    // The connection type is deduced from the creating method passed in. Keep stores the reference
    // in the fixture's connections, so the pointer returned is good until that list is cleared.
    template <class Connection>
    Connection* Join(Connection* (BulletBrickPhysics::*create)(BaseBrickPhysicsRigidElement*, const Vector3&,
                                                             const Vector3&, const Vector3&,
                                                             BaseBrickPhysicsRigidElement*, const Vector3&,
                                                             const Vector3&, const Vector3&))
    {
        Scene().BeginUpdate();
        Connection* connection = Keep((physics->*create)(first, axis, zero, Vector3(0.75f, 0, 0), second, axis, zero,
                                                         Vector3(-0.75f, 0, 0)));
        Scene().EndUpdate();
        return connection;
    }

    // An empty update is enough to rebuild constraints that attribute changes took down.
    void Flush()
    {
        Scene().BeginUpdate();
        Scene().EndUpdate();
    }

    // The default is one simulated second, so a speed in Kick reads directly as the distance or
    // angle a free body would cover.
    void Run(int steps = 60)
    {
        for (int step = 0; step < steps; ++step)
            Scene().StepPhysics(1.0f / 60.0f);
    }

    // Brings the element's own pose up to date with the simulated body, which is needed before a
    // connection is asked for its angle.
    static void SyncTransformation(BulletPhysicsRigidElement* element) { element->TakeBodyPose(); }

    // Sets the velocities outright, so whatever motion the last run left in the second box is
    // replaced and not added to.
    void Kick(double vx, double vy, double vz, double wx, double wy, double wz)
    {
        second->GetPart()->SetLinearVelocity(vx, vy, vz);
        second->GetPart()->SetAngularVelocity(wx, wy, wz);
    }

    // Points are multiplied by the whole matrix; axes are only rotated, so the element's position
    // does not enter them.
    Pose Now()
    {
        Matrix3D a, b;
        first->ReadTransformation(&a);
        second->ReadTransformation(&b);
        return Pose{Vector3(0.75f, 0, 0) * a, Vector3(-0.75f, 0, 0) * b, Vector3(1, 0, 0).GetRotated(b),
                    Vector3(0, 0, 1).GetRotated(b), b.GetTranslation()};
    }

    BulletPhysicsRigidElement* first = nullptr;
    BulletPhysicsRigidElement* second = nullptr;
    Vector3 axis{0, 0, 1};
    // A direction across the axis, not a null vector. Both elements get the same one, so a hinge
    // starts at angle 0.
    Vector3 zero{1, 0, 0};
};

using Create = PhysicsHingeConnection* (BulletBrickPhysics::*)(BaseBrickPhysicsRigidElement*, const Vector3&,
                                                              const Vector3&, const Vector3&,
                                                              BaseBrickPhysicsRigidElement*, const Vector3&,
                                                              const Vector3&, const Vector3&);

TEST_F(BulletPhysicsConnectionTest, AHingeTurnsAboutItsAxisOnly)
{
    auto* hinge = static_cast<BulletPhysicsHingeConnection*>(Join(&BulletBrickPhysics::CreateHingeConnection));
    EXPECT_EQ(hinge->GetType(), PhysicsConnectionType::Hinge);
    EXPECT_TRUE(hinge->HasConstraint());
    EXPECT_EQ(hinge->GetConstraintOwner(), static_cast<BaseBrickPhysicsConnectionHelper*>(hinge));
    Kick(0.5, 0.7, -0.4, 0.8, -0.6, 2.0);
    Run();

    const Pose pose = Now();
    EXPECT_LT(Distance(pose.firstPoint, pose.secondPoint), 0.01f);
    // The z component is the cosine of the tilt: above 0.9999 the axis leans less than about 0.8
    // degrees, although the push also turned about x and y.
    EXPECT_GT(pose.secondZ.z, 0.9999f);
    // It did turn about the axis: its x axis left the x direction.
    EXPECT_LT(pose.secondX.x, 0.9f);
}

TEST_F(BulletPhysicsConnectionTest, ABallTurnsAboutItsCentreOnly)
{
    auto* ball = static_cast<BulletPhysicsBallConnection*>(Join(&BulletBrickPhysics::CreateBallConnection));
    EXPECT_EQ(ball->GetType(), PhysicsConnectionType::Ball);
    // Without attributes its two turns off the axis hold like a hinge's.
    Kick(0, 0, 0, 2.0, 0, 0);
    // Unhindered, 20 steps at 2 radians a second would tilt the box by 0.67, a cosine of 0.79. The
    // same push is repeated below once the attributes have loosened the ball.
    Run(20);
    EXPECT_GT(Now().secondZ.z, 0.999f);

    // Even attributes left at their defaults free the ball's other two turns, but only once the
    // constraint has been rebuilt.
    ball->AddAttributes(ConnectionFieldAttributes());
    EXPECT_FALSE(ball->HasConstraint());
    Flush();
    EXPECT_TRUE(ball->HasConstraint());
    Kick(0.5, 0.7, -0.4, 2.0, 0, 0);
    Run(20);
    const Pose pose = Now();
    EXPECT_LT(Distance(pose.firstPoint, pose.secondPoint), 0.01f);
    EXPECT_LT(pose.secondZ.z, 0.95f);
}

TEST_F(BulletPhysicsConnectionTest, ASlideHingeSlidesAndTurnsAlongOneAxis)
{
    auto* slide =
        static_cast<BulletPhysicsSlideHingeConnection*>(Join(&BulletBrickPhysics::CreateSlideHingeConnection));
    EXPECT_EQ(slide->GetType(), PhysicsConnectionType::SlideHinge);
    Kick(0.3, 0.4, 0.5, 0.6, -0.3, 1.5);
    Run();

    // Its joint point stays on the first element's axis and slides along it.
    const Pose pose = Now();
    EXPECT_NEAR(pose.secondPoint.x, 0.75f, 0.01f);
    EXPECT_NEAR(pose.secondPoint.y, 0.0f, 0.01f);
    EXPECT_GT(pose.secondPoint.z, 0.3f);
    EXPECT_GT(pose.secondZ.z, 0.9999f);
    EXPECT_LT(pose.secondX.x, 0.9f);
    // The two joint points are more than 0.3 apart by now, yet the joint is fulfilled: distance
    // along the axis is no miss for this type.
    EXPECT_EQ(slide->Check(Tolerances()), JointCheck::Fulfilled);
}

TEST_F(BulletPhysicsConnectionTest, AFreeConnectionHoldsNothing)
{
    Scene().BeginUpdate();
    auto* free = static_cast<BulletPhysicsFreeConnection*>(Keep(physics->CreateFreeConnection(first, second)));
    Scene().EndUpdate();
    EXPECT_EQ(free->GetType(), PhysicsConnectionType::Free);
    // Key 0 means that nothing was stored, and the flush after it builds no constraint.
    EXPECT_EQ(free->AddAttributes(ConnectionFieldAttributes()), 0u);
    Flush();
    EXPECT_FALSE(free->HasConstraint());
    EXPECT_EQ(Scene().GetKitUniverse().GetJointCount(), 0u);

    Kick(0, 1, 0, 1, 1, 0);
    Run();
    EXPECT_NEAR(Now().secondPosition.y, 1.0f, 0.01f);
    EXPECT_LT(Now().secondZ.z, 0.9f);
}

TEST_F(BulletPhysicsConnectionTest, AttributesGiveSpringsAndLimitsAndRebuildAtTheFlush)
{
    auto* hinge = static_cast<BulletPhysicsHingeConnection*>(Join(&BulletBrickPhysics::CreateHingeConnection));
    ConnectionFieldAttributes limits;
    limits.hasAngularLimits = 1;
    limits.angularMinimum.x = -0.5f;
    limits.angularMaximum.x = 0.3f;
    const u32 key = hinge->AddAttributes(limits);
    EXPECT_FALSE(hinge->HasConstraint());
    EXPECT_TRUE(hinge->IsPending());
    EXPECT_FALSE(hinge->HasSpring());
    Flush();
    ASSERT_TRUE(hinge->HasConstraint());
    // Limits bring a second joint beside the hinge's own; the count falls back to 1 when they are
    // removed.
    EXPECT_EQ(Scene().GetKitUniverse().GetJointCount(), 2u);

    // Turned the positive way it stops at the upper limit, measured as the hinge measures.
    Kick(0, 0, 0, 0, 0, 3.0);
    Run();
    // The angle is read twice, from the joint here and then from the element's pose, to show that
    // both measure it in the same sense.
    const double stopped = hinge->GetJoints().GetMain()->GetPosition(KitJointCoordinate::AboutAxis);
    EXPECT_NEAR(stopped, 0.3, 0.05);
    SyncTransformation(second);
    EXPECT_NEAR(hinge->GetAngle(), stopped, 1e-4);

    // An unknown key still takes the constraint down until the next flush.
    hinge->RemoveAttributes(key + 1000);
    EXPECT_FALSE(hinge->HasConstraint());
    EXPECT_EQ(hinge->GetJoints().GetEntries().size(), 1u);
    hinge->RemoveAttributes(key);
    Flush();
    EXPECT_EQ(Scene().GetKitUniverse().GetJointCount(), 1u);

    // A spring pulls the hinge back to its zero angle.
    ConnectionFieldAttributes spring;
    spring.hasExtraVectors = 1;
    spring.extraVector2.x = 0.001f;
    const u32 springKey = hinge->AddAttributes(spring);
    // Keys keep rising after an entry is removed, so this one cannot be mistaken for the key of
    // the limits.
    EXPECT_GT(springKey, key);
    EXPECT_TRUE(hinge->HasSpring());
    Flush();
    // The run before left the hinge turned, so it is put back to angle 0 before the new push.
    second->SetTransformation(At(1.5f, 0, 0));
    Kick(0, 0, 0, 0, 0, 1.0);
    // It swings the way it was pushed, and less and less.
    const auto largestSwing = [&](int steps) {
        // Starting at 0 leaves out swings the other way, which have negative angles; only the side
        // first pushed to is measured.
        double largest = 0.0;
        for (int step = 0; step < steps; ++step)
        {
            Run(1);
            largest = std::max(largest, hinge->GetJoints().GetMain()->GetPosition(KitJointCoordinate::AboutAxis));
        }
        return largest;
    };
    const double firstSwing = largestSwing(150);
    EXPECT_GT(firstSwing, 0.15);
    // After 20 more seconds the swing is watched for twice as long as at first, so a smaller
    // result cannot come from a shorter look.
    Run(1200);
    EXPECT_LT(largestSwing(300), firstSwing * 0.6);
}

TEST_F(BulletPhysicsConnectionTest, AConnectionLeavesItsElementsAndItsWorldWithItsLastReference)
{
    Join(&BulletBrickPhysics::CreateHingeConnection);
    EXPECT_EQ(first->GetConnections().GetSize(), 1u);
    EXPECT_EQ(Scene().GetKitUniverse().GetJointCount(), 1u);
    // Dropping the reference is enough: the elements' lists, the scene's helpers and the joint are
    // checked without a flush.
    connections.clear();
    EXPECT_TRUE(first->GetConnections().IsEmpty());
    EXPECT_TRUE(second->GetConnections().IsEmpty());
    EXPECT_TRUE(Scene().GetHelpers().IsEmpty());
    EXPECT_EQ(Scene().GetKitUniverse().GetJointCount(), 0u);
}

TEST_F(BulletPhysicsConnectionTest, CheckCountsMissesUntilTheJointFails)
{
    auto* hinge = static_cast<BulletPhysicsHingeConnection*>(Join(&BulletBrickPhysics::CreateHingeConnection));
    Tolerances tolerances{0.0001f, 0.01f, 0.999f, 0.99f, 3};
    EXPECT_EQ(hinge->Check(tolerances), JointCheck::Fulfilled);
    second->SetTransformation(At(1.55f, 0, 0));
    // Being 0.05 off answers Near but is not counted as a miss.
    EXPECT_EQ(hinge->Check(tolerances), JointCheck::Near);
    EXPECT_EQ(hinge->GetMissCount(), 0u);
    second->SetTransformation(At(2.0f, 0, 0));
    // Half a unit off is counted. Two misses still answer Near and the third, the last number in
    // tolerances being 3, answers Failed. A fulfilled check sets the count back to 0.
    EXPECT_EQ(hinge->Check(tolerances), JointCheck::Near);
    EXPECT_EQ(hinge->Check(tolerances), JointCheck::Near);
    EXPECT_EQ(hinge->Check(tolerances), JointCheck::Failed);
    second->SetTransformation(At(1.5f, 0, 0));
    EXPECT_EQ(hinge->Check(tolerances), JointCheck::Fulfilled);
    EXPECT_EQ(hinge->GetMissCount(), 0u);
    // Axes apart fail a hinge but not a ball.
    Matrix3D tilted;
    // Both joint points lie on the x axis, so this turn leaves them together and parts only the z
    // axes, whose cosine becomes 0.88.
    tilted.SetRotation(Vector3(1, 0, 0), 0.5f);
    tilted.SetTranslation(Vector3(1.5f, 0, 0));
    second->SetTransformation(tilted);
    EXPECT_NE(hinge->Check(tolerances), JointCheck::Fulfilled);
}

TEST(KitJointTest, EveryEquationPushesNoHarderThanTheForceLimit)
{
    for (double limit : {1e10, 1e-3})
    {
        KitUniverse universe;
        universe.SetGravity(0, 0, 0);
        // Declared after the universe and before the joint, so the joint is destroyed first, then
        // the parts, and the universe last.
        KitPart anchor, moving;
        anchor.SetControl(KitControl::Static);
        moving.SetTransform(KitTransform::Translation(1, 0, 0));
        universe.AddPart(anchor);
        universe.AddPart(moving);
        KitJointFrame anchorFrame, movingFrame;
        // With the moving part at x = 1, 0.5 and 1 - 0.5 are the same point, so the joint starts
        // without error.
        anchorFrame.point[0] = 0.5;
        movingFrame.point[0] = -0.5;
        std::unique_ptr<KitJoint> joint = KitJoint::MakeSixWay(anchor, anchorFrame, moving, movingFrame);
        for (int coordinate = 0; coordinate < 6; ++coordinate)
            joint->SetLocked(coordinate);
        joint->SetForceLimit(limit);
        universe.AddJoint(*joint);
        moving.SetLinearVelocity(0, 1, 0);
        for (int step = 0; step < 60; ++step)
            universe.Step(1.0 / 60.0);
        // This element is the y translation. A part that nothing holds covers 1 in the 60 steps,
        // so more than 0.9 means the weak joint hardly slowed it.
        const double drift = moving.GetTransform().m[13];
        if (limit > 1.0)
            EXPECT_LT(drift, 0.01) << limit;
        else
            EXPECT_GT(drift, 0.9) << limit;
    }
}

TEST(KitJointTest, AJointLetsGoOfAPartThatDies)
{
    KitUniverse universe;
    auto part = std::make_unique<KitPart>();
    KitPart other;
    universe.AddPart(*part);
    universe.AddPart(other);
    std::unique_ptr<KitJoint> joint = KitJoint::MakeSixWay(*part, KitJointFrame(), other, KitJointFrame());
    universe.AddJoint(*joint);
    part.reset();
    EXPECT_FALSE(joint->HoldsParts());
    EXPECT_EQ(universe.GetJointCount(), 0u);
    // There is nothing to compare here: the step has to get through without touching the part that
    // is gone.
    universe.Step(1.0 / 60.0);
}

} // namespace
} // namespace VARO
