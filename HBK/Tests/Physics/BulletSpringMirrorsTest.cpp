/*
 * Tests the spring mirrors that take the place of connections while a solver works, and the action
 * that pulls a point of a body to a target. A test joins A and B, which also enters the connection
 * in the group, then has Mirror build the mirrors, bends B about the joint and reads the
 * strengths. RemoveConnectionSpringMirrors empties the list and gives the connections their
 * constraints back. The pose of B when Mirror is called matters, because the mirror takes it as
 * its rest.
 */
#include "BulletSceneFixture.h"

#include "Physics/BulletPhysicsBallConnection.h"
#include "Physics/BulletPhysicsConstraintBallSpringHelper.h"
#include "Physics/BulletPhysicsConstraintHingeSpringHelper.h"
#include "Physics/BulletPhysicsHingeConnection.h"
#include "Physics/BulletPhysicsSlideHingeConnection.h"
#include "Physics/Kit/KitUniverse.h"
#include "Physics/PointGravitationAction.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace VARO {
namespace {

constexpr float degree = std::numbers::pi_v<float> / 180.0f;
constexpr double tenDegrees = static_cast<double>(0.17453294f);

// A fixed at the origin, B beside it, joined at (0.75, 0, 0) about z; mirrors are made for
// their connections as a solver would make them.
class BulletSpringMirrorsTest : public Testing::BulletSceneFixture
{
protected:
    BulletSpringMirrorsTest()
    {
        a = NewBody(At(0, 0, 0));
        b = NewBody(At(1.5f, 0, 0));
    }

    // Some tests end with a mirror still in place. It has to go here, while the connections and
    // bodies still exist, because the fixture's destructor drops those next.
    ~BulletSpringMirrorsTest() override
    {
        if (!mirrors.IsEmpty())
            Scene().RemoveConnectionSpringMirrors(group, mirrors);
    }

    // The caller must have opened an update bracket before creating the connection; this closes
    // it, and only then does the connection enter the group.
    template <class Connection> Connection* Join(PhysicsConnection* connection)
    {
        auto* joined = static_cast<Connection*>(Keep(connection));
        Scene().EndUpdate();
        group.Append(joined);
        return joined;
    }

    BulletPhysicsHingeConnection* JoinHinge()
    {
        Scene().BeginUpdate();
        return Join<BulletPhysicsHingeConnection>(physics->CreateHingeConnection(
            a, axis, zero, Vector3(0.75f, 0, 0), b, axis, zero, Vector3(-0.75f, 0, 0)));
    }

    BulletPhysicsBallConnection* JoinBall()
    {
        Scene().BeginUpdate();
        return Join<BulletPhysicsBallConnection>(physics->CreateBallConnection(
            a, axis, zero, Vector3(0.75f, 0, 0), b, axis, zero, Vector3(-0.75f, 0, 0)));
    }

    // Built at once, as at the solver's flush.
    void Mirror(u32 kind, BaseBrickPhysicsConnectionHelper* driven = nullptr)
    {
        // The connection passed as driven gets a mirror without a spring, which keeps the joint
        // together but does not hold the angle. With null, the mirrors are springs.
        Scene().BeginChange();
        Scene().BuildConnectionSpringMirrors(kind, group, mirrors, driven);
        Scene().EndChange(false);
    }

    // B turned about the joint by angle from where it was made.
    void Bend(float angle)
    {
        // Starts from the pose B was made in, so bends do not add up: Bend(0) sets B straight
        // again after any other. The translation is applied first, then the turn about the joint,
        // so half a turn would take B's centre from 1.5 to 0.
        Matrix3D turn;
        turn.SetRotation(axis, angle, Vector3(), Vector3(0.75f, 0, 0));
        b->SetTransformation(At(1.5f, 0, 0) * turn);
    }

    BulletPhysicsConstraintHingeSpringHelper* HingeMirror(u32 index = 0)
    {
        return dynamic_cast<BulletPhysicsConstraintHingeSpringHelper*>(mirrors[index]);
    }

    BulletPhysicsConstraintBallSpringHelper* BallMirror()
    {
        return dynamic_cast<BulletPhysicsConstraintBallSpringHelper*>(mirrors[0]);
    }

    Vector3 axis{0, 0, 1};
    Vector3 zero{1, 0, 0};
    BulletPhysicsRigidElement* a = nullptr;
    BulletPhysicsRigidElement* b = nullptr;
    // Plain pointers; the references are held by the fixture's list of connections.
    BasicArray<BaseBrickPhysicsConnectionHelper*> group;
    BasicArray<BulletPhysicsConstraintSpringHelper*> mirrors;
};

TEST_F(BulletSpringMirrorsTest, AHingeMirrorHoldsItsAngleWeakerTheFurtherKindZeroIsBent)
{
    struct Case
    {
        const char* name;
        u32 kind;
        float bend;
        float strength;
        double stiffness;
        double force;
    };
    // Kind 1 takes the strength as it is. Kind 0 multiplies it by what is left of ten degrees, in
    // radians: bent 5 degrees, 8000 * (0.1745 - 0.0873) gives about 698, and the force is 0.1745
    // times that, about 122. Past ten degrees a hundredth of the strength remains, 80 of 8000.
    const Case cases[] = {
        {"kind 1 at full strength", 1, 0.0f, 1000000.0f, 1000000.0, 1000000.0},
        {"kind 1 bent", 1, 20 * degree, 100000.0f, 100000.0, 100000.0},
        {"kind 0 at its angle", 0, 0.0f, 8000.0f, 8000.0 * tenDegrees, tenDegrees * 8000.0 * tenDegrees},
        {"kind 0 bent 5 degrees", 0, 5 * degree, 8000.0f, 8000.0 * (tenDegrees - 5 * degree),
         tenDegrees * 8000.0 * (tenDegrees - 5 * degree)},
        {"kind 0 bent 20 degrees", 0, 20 * degree, 8000.0f, 80.0, tenDegrees * 80.0},
    };
    JoinHinge();
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The mirror is made with B straight and B is bent afterwards; made after the bend, it
        // would take the bent pose as its rest and see no deviation.
        Bend(0.0f);
        Mirror(test.kind);
        ASSERT_EQ(mirrors.GetSize(), 1u);
        BulletPhysicsConstraintHingeSpringHelper* mirror = HingeMirror();
        EXPECT_TRUE(mirror->IsSpring());
        EXPECT_EQ(mirror->GetHelperType(), 1u);
        Bend(test.bend);
        mirror->SetStrength(test.strength);
        EXPECT_NEAR(mirror->GetLockStiffness(), test.stiffness, test.stiffness * 1e-4);
        EXPECT_NEAR(mirror->GetLockDamping(), 0.1 * test.stiffness, test.stiffness * 1e-5);
        EXPECT_NEAR(mirror->GetLockForce(), test.force, test.force * 1e-4);
        Scene().RemoveConnectionSpringMirrors(group, mirrors);
    }
}

TEST_F(BulletSpringMirrorsTest, UpdatingAHingeMirrorPicksTheRowByHowCloseItIsToItsAngle)
{
    struct Case
    {
        u32 kind;
        float bend;
        double stiffness;
    };
    // UpdateStrength picks the strength itself: the strong entry at half a degree and the weak one
    // at five. Kind 0 then scales it as before, so 160000 * (0.1745 - 0.0087) gives about 26500
    // and 2000 * 0.0873 about 175.
    const Case cases[] = {
        {0, 0.5f * degree, 160000.0 * (tenDegrees - 0.5 * degree)},
        {0, 5 * degree, 2000.0 * (tenDegrees - 5 * degree)},
        {1, 0.5f * degree, 1000000.0},
        {1, 5 * degree, 100000.0},
    };
    JoinHinge();
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << test.kind << ", bent " << test.bend);
        Bend(0.0f);
        Mirror(test.kind);
        Bend(test.bend);
        HingeMirror()->UpdateStrength();
        EXPECT_NEAR(HingeMirror()->GetLockStiffness(), test.stiffness, test.stiffness * 1e-3);
        Scene().RemoveConnectionSpringMirrors(group, mirrors);
    }

    // Stiffening and softening move within the row.
    Mirror(1);
    BulletPhysicsConstraintHingeSpringHelper* mirror = HingeMirror();
    // The row's top is 1000000, so stiffening does not go beyond it.
    mirror->Stiffen();
    EXPECT_DOUBLE_EQ(mirror->GetLockStiffness(), 1000000.0);
    mirror->Soften();
    EXPECT_DOUBLE_EQ(mirror->GetLockStiffness(), 500000.0);
    mirror->Soften();
    mirror->Soften();
    EXPECT_DOUBLE_EQ(mirror->GetLockStiffness(), 125000.0);
    // Each softening halves the value, but half of 125000 is 62500, below the row's lowest entry,
    // so it stops at 100000.
    mirror->Soften();
    EXPECT_DOUBLE_EQ(mirror->GetLockStiffness(), 100000.0);
    mirror->ResetStrength();
    EXPECT_DOUBLE_EQ(mirror->GetLockStiffness(), 1000000.0);
}

TEST_F(BulletSpringMirrorsTest, ABallMirrorKeepsItsPointsWithFullForceAndItsOrientationByRow)
{
    BulletPhysicsBallConnection* ball = JoinBall();
    // Made from B turned away: the mirror's rest is the present orientation.
    Bend(30 * degree);
    for (u32 kind : {0u, 1u})
    {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        const BulletPhysicsConstraintBallSpringHelper::Row& row =
            BulletPhysicsConstraintBallSpringHelper::GetStrengths(kind);
        Mirror(kind);
        BulletPhysicsConstraintBallSpringHelper* mirror = BallMirror();
        EXPECT_EQ(mirror->GetHelperType(), 5u);
        EXPECT_DOUBLE_EQ(mirror->GetPointForce(), 1e10);
        EXPECT_DOUBLE_EQ(mirror->GetMaximumTorque(), row.base);
        EXPECT_NEAR(mirror->GetAlignment(), 1.0f, 1e-6f);
        mirror->ResetStrength();
        EXPECT_DOUBLE_EQ(mirror->GetTurnStiffness(), row.base);
        EXPECT_DOUBLE_EQ(mirror->GetTurnDamping(), 0.1 * row.base);
        // Still at its rest, the mirror gets the aligned entry with twenty times that as damping.
        // Ten degrees further on it gets the misaligned entry, with damping equal to the
        // stiffness.
        mirror->UpdateStrength();
        EXPECT_DOUBLE_EQ(mirror->GetTurnStiffness(), row.aligned);
        EXPECT_DOUBLE_EQ(mirror->GetTurnDamping(), 20.0 * row.aligned);
        Bend(40 * degree);
        mirror->UpdateStrength();
        EXPECT_DOUBLE_EQ(mirror->GetTurnStiffness(), row.misaligned);
        EXPECT_DOUBLE_EQ(mirror->GetTurnDamping(), row.misaligned);
        // Back to the rest pose, so that the second kind starts where the first did.
        Bend(30 * degree);
        Scene().RemoveConnectionSpringMirrors(group, mirrors);
    }
    // The driven ball's mirror only keeps the points together.
    Mirror(0, ball);
    EXPECT_FALSE(BallMirror()->IsSpring());
    EXPECT_DOUBLE_EQ(BallMirror()->GetPointForce(), 1e10);
    EXPECT_DOUBLE_EQ(BallMirror()->GetMaximumTorque(), 0.0);
}

TEST_F(BulletSpringMirrorsTest, MirrorsStandInForTheirConnectionsUntilTheyAreRemoved)
{
    BulletPhysicsHingeConnection* ab = JoinHinge();
    // A slide hinge gets no mirror.
    Scene().BeginUpdate();
    // Join closes the bracket opened above. The group now has two connections, yet one mirror is
    // expected.
    Join<BulletPhysicsSlideHingeConnection>(
        physics->CreateSlideHingeConnection(a, axis, zero, Vector3(), b, axis, zero, Vector3()));
    const u32 helpersBefore = Scene().GetHelpers().GetSize();

    Mirror(1, ab);
    ASSERT_EQ(mirrors.GetSize(), 1u);
    EXPECT_FALSE(mirrors[0]->IsSpring());
    EXPECT_EQ(mirrors[0]->GetSource(), ab);
    // The connection gives up its constraint while mirrored; otherwise two constraints would act
    // on the same joint.
    EXPECT_FALSE(ab->HasConstraint());
    EXPECT_TRUE(mirrors[0]->HasConstraint());
    EXPECT_EQ(mirrors[0]->GetConstraintOwner(), mirrors[0]);
    EXPECT_EQ(Scene().GetHelpers().GetSize(), helpersBefore + 1);

    Scene().RemoveConnectionSpringMirrors(group, mirrors);
    EXPECT_TRUE(mirrors.IsEmpty());
    EXPECT_TRUE(ab->HasConstraint());
    EXPECT_EQ(Scene().GetHelpers().GetSize(), helpersBefore);
}

TEST_F(BulletSpringMirrorsTest, AHeldMirrorResistsATurnThatAFreeOneLetsThrough)
{
    BulletPhysicsHingeConnection* ab = JoinHinge();
    for (bool held : {false, true})
    {
        SCOPED_TRACE(held ? "held" : "free");
        Bend(0.0f);
        Mirror(1, held ? nullptr : ab);
        Scene().PrepareElementMove(b);
        // Turning about the joint at 2 radians per second.
        b->GetPart()->SetAngularVelocity(0, 0, 2.0);
        // B's centre lies 0.75 from the joint, and 2 * 0.75 = 1.5 is the speed that goes with the
        // turn, so the joint is not torn at the first step.
        b->GetPart()->SetLinearVelocity(0, 1.5, 0);
        for (int step = 0; step < 30; ++step)
            Scene().StepPhysics(1.0f / 60.0f);
        // Thirty steps make half a second, in which an unhindered 2 radians per second would turn
        // B by 1 radian. The limits of 0.25 and 0.5 leave room on both sides.
        const float turned = std::fabs(HingeMirror()->GetAngle());
        if (held)
            EXPECT_LT(turned, 0.25f);
        else
            EXPECT_GT(turned, 0.5f);
        Scene().FreezeElement(b);
        Scene().RemoveConnectionSpringMirrors(group, mirrors);
    }
}

TEST_F(BulletSpringMirrorsTest, APointPullGrowsWithDistanceUpToThreeUnits)
{
    struct Case
    {
        float distance;
        double strength;
        double force;
    };
    // The force is 3 * strength * distance, with the distance counted up to 3: at 5 units and
    // strength 2 it is 3 * 2 * 3 = 18.
    const Case cases[] = {
        {0.0f, 1.0, 0.0}, {1.0f, 1.0, 3.0}, {3.0f, 1.0, 9.0}, {5.0f, 1.0, 9.0}, {5.0f, 2.0, 18.0}};
    // The pulled point lies half a unit left of B's centre.
    for (const Case& test : cases)
    {
        // B's centre is at 1.5, so the pulled point is at x = 1, right below the target, and the
        // force has no x part.
        PointGravitationAction action(b, Vector3(-0.5f, 0, 0), Vector3(1.0f, test.distance, 0));
        action.SetStrength(test.strength);
        double force[3];
        action.ComputeForce(force);
        EXPECT_EQ(force[0], 0.0);
        EXPECT_NEAR(force[1], test.force, 1e-9) << test.distance;
    }
}

TEST_F(BulletSpringMirrorsTest, APointPullMovesItsElementTowardsTheTarget)
{
    // The point starts at (2, 0, 0), 4 units below its target. It lies off B's centre, so the pull
    // can turn B as well, and the test follows the point and not the centre.
    auto action = std::make_unique<PointGravitationAction>(b, Vector3(0.5f, 0, 0), Vector3(2.0f, 4.0f, 0));
    KitUniverse& universe = Scene().GetKitUniverse();
    universe.AddUpdateSubscriber(*action);
    Scene().PrepareElementMove(b);
    const auto distance = [&] {
        Matrix3D pose;
        b->ReadTransformation(&pose);
        return (Vector3(0.5f, 0, 0) * pose - Vector3(2.0f, 4.0f, 0)).GetLength();
    };
    const float before = distance();
    for (int step = 0; step < 30; ++step)
        Scene().StepPhysics(1.0f / 60.0f);
    EXPECT_LT(distance(), before - 0.5f);
    // The universe was given the action by reference, so it is taken out before the action is
    // destroyed at the end of the test.
    universe.RemoveUpdateSubscriber(*action);
}

} // namespace
} // namespace VARO
