#include "KIVLib/Tools/HingeTool.h"

#include "Base/Key.h"
#include "Base/ManualClock.h"
#include "ConnectionFields/ConnectionField.h"
#include "ConnectionFields/ConnectionFieldKind.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidConnection.h"
#include "Connectivity/RigidConnectionManipulator.h"
#include "Connectivity/RigidElement.h"
#include "HingeToolTestSupport.h"
#include "KIVLib/Tools/UndoHingeTool.h"
#include "PhysicsInterfaces/PhysicsConnection.h"

#include <gtest/gtest.h>

#include <cmath>

namespace VARO {
namespace {

using namespace Testing;

// Ball plates of the shipped library: the plate with a ball on its long side lies still,
// a socket plate sits on its ball, turned to face it.
class HingeToolBallTest : public HingeToolFixture
{
protected:
    static constexpr u32 kBallPlate = 14417;
    static constexpr u32 kEndSocketPlate = 14418;
    static constexpr u32 kSideSocketPlate = 14704;
    static constexpr u32 kBallAndSocketPlate = 14419;
    // The ball's centre on the plate with a ball on its side.
    static constexpr float kBallX = 0.8f;
    static constexpr float kBallY = 0.16f;

    void PrepareLibrary() override
    {
        HingeToolFixture::PrepareLibrary();
        CopyShippedDesigns({kBallPlate, kEndSocketPlate, kSideSocketPlate, kBallAndSocketPlate});
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(HingeToolFixture::SetUp());
        LookFrom(Vector3(0.8f, 8.0f, 12.0f), Vector3(0.8f, 0.0f, 0.0f));
    }

    // The socket plate turned to face the ball from +x, its socket's centre on the ball's.
    Matrix3D SocketFacingTheBall(u32 design) const
    {
        Primitive* primitive = database->GetPrimitive(design);
        EXPECT_TRUE(primitive);
        Vector3 centre;
        for (const RefPointer<ConnectionField>& field : primitive->GetBone(0).connectionFields)
            if (field->GetKind() == ConnectionFieldKind::Ball && field->GetType() % 2 == 1)
                centre = field->GetTransformation().GetTranslation();
        Matrix3D turned;
        turned.SetRotationY(design == kEndSocketPlate ? -kPi * 0.5f : kPi);
        const Vector3 turnedSocket = centre * turned;
        turned.SetTranslation(Vector3(kBallX, kBallY, 0.0f) - turnedSocket);
        return turned;
    }

    void Build(u32 socketDesign)
    {
        ball = PutBrick(kBallPlate, Translation(Vector3()));
        socket = PutBrick(socketDesign, SocketFacingTheBall(socketDesign));
        view->RebuildSceneMeshes();
        Attach(tool.Get());
        tool->GetAnglePanel()->SetPosition(Vector2(kWidth, kHeight));
    }

    static RigidElement* RigidOf(Brick* brick)
    {
        PrimitiveElement* element = ElementOf(brick);
        return element->GetPrimitiveRigidElement() ? element->GetPrimitiveRigidElement()->GetRigidElement() : nullptr;
    }
    static Matrix3D WorldOf(Brick* brick)
    {
        Matrix3D world;
        ElementOf(brick)->GetTransformation(world);
        return world;
    }
    // The turn that takes the socket plate from one pose to the next, in the plate's own
    // frame, where the rings' axes stay.
    static void TurnBetween(const Matrix3D& from, const Matrix3D& to, Vector3& axis, float& angle)
    {
        Matrix3D inverse;
        inverse.Invert(from);
        (inverse * to).GetAxisAngle(axis, angle);
    }

    RefPointer<Brick> ball;
    RefPointer<Brick> socket;
};

TEST_F(HingeToolBallTest, EverySocketPlateOnTheBallIsOfferedToTheHingeTool)
{
    for (const u32 design : {kEndSocketPlate, kSideSocketPlate, kBallAndSocketPlate})
    {
        SCOPED_TRACE(design);
        scene->Clear();
        ball = PutBrick(kBallPlate, Translation(Vector3()));
        socket = PutBrick(design, SocketFacingTheBall(design));
        RigidElement* ballSide = RigidOf(ball.Get());
        RigidElement* socketSide = RigidOf(socket.Get());
        ASSERT_TRUE(ballSide && socketSide);
        ASSERT_NE(ballSide, socketSide) << "the ball joins two bodies";
        ASSERT_EQ(ballSide->GetConnections().GetSize(), 1u);
        RigidConnection* joint = ballSide->GetConnections().GetConnection(0);
        ASSERT_EQ(joint->GetPhysicsType(), PhysicsConnectionType::Ball);
        EXPECT_TRUE(RigidConnectionManipulator::IsOffered(joint));
        for (RigidElement* side : {ballSide, socketSide})
        {
            RefPointer<RigidConnectionManipulator> manipulator = RigidConnectionManipulator::Create(side);
            ASSERT_TRUE(manipulator);
            EXPECT_EQ(manipulator->GetRigidConnection(), joint);
        }
        scene->EndActiveManipulator();
    }
}

TEST_F(HingeToolBallTest, TheArrowsTurnTheSocketAboutEachRingAndUndoPutsItBack)
{
    ManualClock clock;
    Build(kEndSocketPlate);
    const Matrix3D ballBefore = WorldOf(ball.Get());
    const Matrix3D socketBefore = WorldOf(socket.Get());
    const Vector3 centre(kBallX, kBallY, 0.0f);
    // The ball's centre in the socket plate's own frame: it stays on the ball.
    Matrix3D inverse;
    inverse.Invert(socketBefore);
    const Vector3 socketCentre = centre * inverse;

    Click(ScreenOf(socket.Get()));
    ASSERT_TRUE(tool->GetManipulator());
    ASSERT_EQ(tool->GetJointType(), PhysicsConnectionType::Ball);
    EXPECT_NEAR(Distance(tool->GetPivot(), centre), 0.0f, 1e-3f);
    ASSERT_EQ(tool->GetBallRings().GetSize(), 3u);

    // Each press turns the clicked socket plate by one step about the chosen ring's axis;
    // Tab chooses the next ring, whose axis stands square to the one before.
    Vector3 axes[3];
    for (u32 ring = 0; ring < 3; ++ring)
    {
        SCOPED_TRACE(ring);
        EXPECT_EQ(tool->GetRingIndex(), ring);
        const Matrix3D before = WorldOf(socket.Get());
        PressKey(Key::LeftArrow);
        float angle = 0.0f;
        TurnBetween(before, WorldOf(socket.Get()), axes[ring], angle);
        EXPECT_NEAR(angle, HingeTool::ArrowKeyStep, 0.02f);
        EXPECT_LT(Distance(socketCentre * WorldOf(socket.Get()), centre), 0.03f);
        EXPECT_TRUE(WorldOf(ball.Get()).IsEqual(ballBefore, 1e-4f));
        PressKey(Key::Tab);
    }
    for (u32 ring = 0; ring < 3; ++ring)
        EXPECT_LT(std::fabs(Dot(axes[ring].Normalize(), axes[(ring + 1) % 3].Normalize())), 0.1f) << ring;

    // The turns and the end of the selection are one step.
    Click(Vector2(2.0f, 2.0f));
    EXPECT_FALSE(tool->GetOpenEdit());
    ASSERT_EQ(UndoCount(), 1u);
    undo->Undo();
    EXPECT_EQ(UndoCount(), 0u);
    EXPECT_TRUE(WorldOf(socket.Get()).IsEqual(socketBefore, 1e-3f));
    EXPECT_TRUE(WorldOf(ball.Get()).IsEqual(ballBefore, 1e-4f));
}

} // namespace
} // namespace VARO
