#include "BulletSceneFixture.h"

#include "Physics/BulletPhysicsBallConnection.h"
#include "Physics/BulletPhysicsHingeConnection.h"
#include "Physics/Kit/KitUniverse.h"
#include "PhysicsInterfaces/PhysicsFreeConnection.h"

#include <cmath>
#include <numbers>

namespace VARO {
namespace {

constexpr float HalfTurn = std::numbers::pi_v<float>;

// A chain of three boxes along x, A–B–C, joined by hinges about z halfway between them.
class BulletPhysicsHingeTurnTest : public Testing::BulletSceneFixture
{
protected:
    BulletPhysicsHingeTurnTest()
    {
        a = NewBody(Matrix3D());
        b = NewBody(At(1.5f, 0, 0));
        c = NewBody(At(3.0f, 0, 0));
        ab = Hinge(a, b);
        bc = Hinge(b, c);
    }

    BulletPhysicsHingeConnection* Hinge(BaseBrickPhysicsRigidElement* first,
                                        BaseBrickPhysicsRigidElement* second)
    {
        Scene().BeginUpdate();
        auto* hinge = static_cast<BulletPhysicsHingeConnection*>(Keep(physics->CreateHingeConnection(
            first, axis, zero, Vector3(0.75f, 0, 0), second, axis, zero, Vector3(-0.75f, 0, 0))));
        Scene().EndUpdate();
        return hinge;
    }

    static Vector3 Position(BaseBrickPhysicsRigidElement* element)
    {
        Matrix3D transformation;
        element->GetTransformation(transformation);
        return transformation.GetTranslation();
    }

    void ExpectAt(BaseBrickPhysicsRigidElement* element, float x, float y)
    {
        EXPECT_NEAR(Position(element).x, x, 1e-4f);
        EXPECT_NEAR(Position(element).y, y, 1e-4f);
        // The body went where the element says.
        Matrix3D stored, body;
        element->GetTransformation(stored);
        element->ReadTransformation(&body);
        EXPECT_TRUE(stored.IsEqual(body, 1e-5f));
    }

    Vector3 axis{0, 0, 1};
    Vector3 zero{1, 0, 0};
    BulletPhysicsRigidElement* a = nullptr;
    BulletPhysicsRigidElement* b = nullptr;
    BulletPhysicsRigidElement* c = nullptr;
    BulletPhysicsHingeConnection* ab = nullptr;
    BulletPhysicsHingeConnection* bc = nullptr;
};

TEST_F(BulletPhysicsHingeTurnTest, TheAngleRunsFromTheFirstZeroDirectionToTheSecond)
{
    EXPECT_FLOAT_EQ(ab->GetAngle(), 0.0f);
    ASSERT_TRUE(ab->ChangeUnlimited(false, HalfTurn / 2));
    EXPECT_NEAR(ab->GetAngle(), HalfTurn / 2, 1e-5f);
    ASSERT_TRUE(ab->ChangeUnlimited(false, -HalfTurn));
    EXPECT_NEAR(ab->GetAngle(), -HalfTurn / 2, 1e-5f);
    ASSERT_TRUE(ab->SetAngle(false, HalfTurn));
    EXPECT_FLOAT_EQ(std::fabs(ab->GetAngle()), HalfTurn);
}

TEST_F(BulletPhysicsHingeTurnTest, TurningTheSecondSideTakesWhatHangsFromItAlong)
{
    ASSERT_TRUE(ab->Change(false, HalfTurn / 2));
    EXPECT_NEAR(ab->GetAngle(), HalfTurn / 2, 1e-5f);
    ExpectAt(a, 0, 0);
    ExpectAt(b, 0.75f, 0.75f);
    ExpectAt(c, 0.75f, 2.25f);
    EXPECT_FLOAT_EQ(bc->GetAngle(), 0.0f);
    // Every moved body is frozen again.
    EXPECT_TRUE(b->GetPart()->IsFrozen());
    EXPECT_TRUE(c->GetPart()->IsFrozen());

    // Turning the first side moves it, and A hanging from it, about the joint point;
    // the second side stays.
    ASSERT_TRUE(bc->Change(true, -HalfTurn / 2));
    EXPECT_NEAR(bc->GetAngle(), -HalfTurn / 2, 1e-5f);
    ExpectAt(c, 0.75f, 2.25f);
    ExpectAt(b, 1.5f, 1.5f);
    ExpectAt(a, 2.25f, 0.75f);
    EXPECT_NEAR(ab->GetAngle(), HalfTurn / 2, 1e-5f);
}

TEST_F(BulletPhysicsHingeTurnTest, AChangeIsWrappedIntoOneTurn)
{
    EXPECT_NEAR(std::fabs(ab->TargetAngle(3 * HalfTurn, false)), HalfTurn, 1e-5f);
    EXPECT_NEAR(ab->TargetAngle(-5 * HalfTurn / 2, false), -HalfTurn / 2, 1e-5f);
    Listen();
    ASSERT_TRUE(ab->Change(false, 3 * HalfTurn));
    KitMessages::SilenceAll();
    EXPECT_NEAR(std::fabs(ab->GetAngle()), HalfTurn, 1e-5f);
    ExpectAt(b, 0, 0);
    EXPECT_EQ(
        heard.rfind("BulletPhysicsHingeConnection::Change: Desired delta=3.142, 1 iteration of 3.142", 0),
        0u);
    // From near a half turn on, the target wraps round to the other side.
    ASSERT_TRUE(ab->ChangeUnlimited(false, -0.2f));
    EXPECT_NEAR(ab->TargetAngle(0.5f, false), -HalfTurn + 0.3f, 1e-4f);
}

TEST_F(BulletPhysicsHingeTurnTest, LimitsStopTheTurn)
{
    ConnectionFieldAttributes limits;
    limits.hasAngularLimits = 1;
    limits.angularMinimum.x = -0.5f;
    limits.angularMaximum.x = 1.0f;
    limits.secondaryAxisA = zero;
    limits.secondaryAxisB = zero;
    ab->AddAttributes(limits);
    ASSERT_TRUE(ab->ChangeUnlimited(false, 0.9f));
    EXPECT_NEAR(ab->GetAngle(), 0.9f, 1e-5f);

    ASSERT_TRUE(ab->Change(false, 0.5f));
    EXPECT_NEAR(ab->GetAngle(), 1.0f, 1e-5f);
    ASSERT_TRUE(ab->Change(false, -2.0f));
    EXPECT_NEAR(ab->GetAngle(), -0.5f, 1e-5f);

    // A record whose zero direction is turned against the hinge's shifts the limits.
    ConnectionFieldAttributes shifted = limits;
    shifted.secondaryAxisA = Vector3(std::cos(0.25f), std::sin(0.25f), 0);
    ab->AddAttributes(shifted);
    ASSERT_TRUE(ab->Change(false, 2.0f));
    EXPECT_NEAR(ab->GetAngle(), 0.75f, 1e-5f);
}

TEST_F(BulletPhysicsHingeTurnTest, ATinyChangeDoesNothing)
{
    const Vector3 before = Position(b);
    EXPECT_TRUE(ab->Change(false, 1e-6f));
    EXPECT_EQ(Position(b), before);
    EXPECT_EQ(Scene().GetActiveSolver(), nullptr);
}

TEST_F(BulletPhysicsHingeTurnTest, ALoopThatIsTornFromTheStartRefusesEveryTurn)
{
    // C's joint point lies at 3.75, A's at -0.75: the loop cannot close.
    BulletPhysicsHingeConnection* ca = Hinge(c, a);
    const Vector3 before = Position(b);
    EXPECT_FALSE(ab->Change(false, 0.5f));
    EXPECT_FALSE(ca->ChangeUnlimited(true, 0.5f));
    EXPECT_EQ(Position(b), before);
}

TEST_F(BulletPhysicsHingeTurnTest, TurningALongArmLeavesTheWorldShallow)
{
    // Behind C, a rigid arm of bricks listed neighbour after neighbour.
    constexpr u32 armLength = 300;
    BaseBrickPhysicsRigidElement* previous = c;
    for (u32 i = 1; i <= armLength; ++i)
    {
        BulletPhysicsRigidElement* next = NewBody(At(3.0f + 1.5f * static_cast<float>(i), 0, 0));
        Scene().BeginUpdate();
        Keep(physics->CreateFreeConnection(previous, next));
        Scene().EndUpdate();
        previous = next;
    }
    for (float angle : {0.3f, -0.3f, 0.3f})
        ASSERT_TRUE(bc->Change(false, angle));
    // The arm's end stays rigidly on the turned arm, 450.75 from the hinge.
    const Vector3 end = Position(previous);
    EXPECT_NEAR(end.x, 2.25f + 450.75f * std::cos(0.3f), 1e-2f);
    EXPECT_NEAR(end.y, 450.75f * std::sin(0.3f), 1e-2f);
    // A chain of the arm's bricks would be as deep as the arm is long.
    EXPECT_LE(Scene().GetKitUniverse().GetBroadphaseDepth(), 40u);
}

TEST_F(BulletPhysicsHingeTurnTest, ABallTurnsByAtMostAQuarterAboutAnyAxisThroughItsPoint)
{
    Scene().BeginUpdate();
    auto* ball = static_cast<BulletPhysicsBallConnection*>(Keep(physics->CreateBallConnection(
        c, axis, zero, Vector3(0.75f, 0, 0), NewElement(At(4.5f, 0, 0)), axis, zero, Vector3(-0.75f, 0, 0))));
    ball->GetSecondElement()->AddPrimitiveElement(NewPrimitive(), Matrix3D());
    Scene().EndUpdate();
    BaseBrickPhysicsRigidElement* d = ball->GetSecondElement();

    const Vector3 tilt(1, 0, 0);
    EXPECT_FALSE(ball->Rotate(false, 2.0f, &tilt));
    EXPECT_FALSE(ball->RotateSimulated(false, -2.0f, &tilt));
    EXPECT_TRUE(ball->Rotate(false, 1e-6f, &tilt));
    ExpectAt(d, 4.5f, 0);

    const Vector3 lift(0, 1, 0);
    ASSERT_TRUE(ball->Rotate(false, 0.5f, &lift));
    Matrix3D turned;
    d->GetTransformation(turned);
    // Turned about y through the ball's point, which stays put.
    EXPECT_NEAR((Vector3(-0.75f, 0, 0) * turned).x, 3.75f, 1e-5f);
    EXPECT_NEAR(turned.GetTranslation().z, -0.75f * std::sin(0.5f), 1e-5f);
    float x = 0, y = 0, z = 0;
    ball->GetAngles(&x, &y, &z);
    EXPECT_NEAR(std::fabs(x) + std::fabs(y) + std::fabs(z), 0.5f, 1e-4f);

    // Simulated, a turn about D's own x axis turns every direction square to it by the
    // angle, within the solver's tolerance, and keeps the ball's point.
    const Vector3 sideways = Vector3(0, 1, 0).GetRotated(turned);
    ASSERT_TRUE(ball->RotateSimulated(false, 0.5f, &tilt));
    d->GetTransformation(turned);
    EXPECT_NEAR(std::acos(Dot(sideways, Vector3(0, 1, 0).GetRotated(turned))), 0.5f, 0.001f);
    EXPECT_LT(DistanceSquared(Vector3(-0.75f, 0, 0) * turned, Vector3(3.75f, 0, 0)), 0.0009f);
}

} // namespace
} // namespace VARO
