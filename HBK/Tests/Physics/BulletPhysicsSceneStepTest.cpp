/*
 * Runs steps of the fixture's scene and checks what comes out of them: the trace line, the effect
 * of the collision pass on overlapping bodies, and the debug lines drawn from the scene. The step
 * takes its time from the installed clock, so the first test swaps clocks and reads the trace back
 * from the fixture's shared text. The other two free or freeze their bodies first, because that
 * decides whether they can be pushed apart and in which colour they are drawn.
 */
#include "BulletSceneFixture.h"

#include "Base/ManualClock.h"
#include "Physics/BulletPhysicsHingeConnection.h"
#include "PhysicsInterfaces/PhysicsSceneDebugInfo.h"

#include <string>

namespace VARO {
namespace {

// A clock that moves on by a fixed stride every time it is read.
class SteppingClock : public Clock
{
public:
    explicit SteppingClock(u64 strideMicroseconds) : stride(strideMicroseconds) { Clock::Install(this); }
    ~SteppingClock() override { Clock::Install(nullptr); }
    // The stride is added before the value is returned, so a stride of 3000 reads 3000, 6000,
    // 9000, and neighbouring readings lie 3 ms apart.
    u64 GetMicroseconds() const override { return now += stride; }

private:
    u64 stride;
    mutable u64 now = 0;
};

using BulletPhysicsSceneStepTest = Testing::BulletSceneFixture;

TEST_F(BulletPhysicsSceneStepTest, OnlyASlowStepIsTraced)
{
    Listen();
    {
        ManualClock still;
        Scene().StepPhysics(1.0f / 60.0f);
        EXPECT_EQ(heard, "");
    }
    {
        // Every reading moves 3 ms on: each pass takes 3 ms.
        SteppingClock slow(3000);
        Scene().StepPhysics(1.0f / 60.0f);
        // 1/60 is 0.01667 and prints as 0.017; 3 ms is one stride, the distance between two
        // neighbouring readings.
        EXPECT_EQ(heard, "BulletPhysicsScene::StepPhysics: dt=0.017, dynTime=3ms, collTime=3ms.");
    }
    KitMessages::SilenceAll();
    EXPECT_EQ(Scene().GetStepCount(), 2u);
}

TEST_F(BulletPhysicsSceneStepTest, WithoutTheCollisionPassBodiesPassThroughEachOther)
{
    // Two boxes sunk half a unit into each other, both free to move.
    BulletPhysicsRigidElement* first = NewBody(At(0, 0, 0));
    BulletPhysicsRigidElement* second = NewBody(At(0.5f, 0, 0));
    Scene().PrepareElementMove(first);
    Scene().PrepareElementMove(second);
    const auto gap = [&] {
        Matrix3D one, two;
        first->ReadTransformation(&one);
        second->ReadTransformation(&two);
        return two.GetTranslation().x - one.GetTranslation().x;
    };

    Scene().SetCollisionInStep(false);
    for (int step = 0; step < 5; ++step)
        Scene().StepPhysics(1.0f / 60.0f);
    // Without the pass no contact is found, and a scene without contacts counts as shallow.
    EXPECT_TRUE(Scene().AreContactsShallow());
    EXPECT_FLOAT_EQ(gap(), 0.5f);

    Scene().SetCollisionInStep(true);
    Scene().StepPhysics(1.0f / 60.0f);
    EXPECT_FALSE(Scene().AreContactsShallow());
    for (int step = 0; step < 5; ++step)
        Scene().StepPhysics(1.0f / 60.0f);
    // The test asks for the direction and not the amount: contacts half a unit deep must push the
    // boxes apart.
    EXPECT_GT(gap(), 0.5f);
}

TEST_F(BulletPhysicsSceneStepTest, TheDebugInfoShowsJointsAndBodiesByWhetherTheyMove)
{
    BulletPhysicsRigidElement* fixed = NewBody(At(0, 0, 0));
    BulletPhysicsRigidElement* moving = NewBody(At(1.5f, 0, 0));
    Scene().BeginUpdate();
    // Both points name the same place, 0 + 0.75 and 1.5 - 0.75, so the joint starts without
    // strain.
    Keep(physics->CreateHingeConnection(fixed, Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3(0.75f, 0, 0),
                                        moving, Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3(-0.75f, 0, 0)));
    Scene().EndUpdate();
    Scene().FreezeElement(fixed);
    Scene().PrepareElementMove(moving);

    auto info = InterfacePointer<PhysicsSceneDebugInfo>::Adopt(Scene().CreateDebugInfo());
    ASSERT_TRUE(info);
    void* asked = nullptr;
    ASSERT_EQ(info->QueryInterface(PhysicsSceneDebugInfo::GetInterfaceId(), &asked), InterfaceResult::Ok);
    // QueryInterface handed out a reference of its own, which must go back; info still holds the
    // object.
    info->Release();
    EXPECT_EQ(asked, info.Get());

    u32 green = 0, black = 0, magenta = 0;
    const PhysicsDebugLine* lines = info->GetLines();
    for (u32 i = 0; i < info->GetLineCount(); ++i)
    {
        const PhysicsDebugLine& line = lines[i];
        const Color& colour = line.color;
        if (colour == Color(0.0f, 1.0f, 0.0f, 0.5f))
            ++green;
        else if (colour == Color(0.0f, 0.0f, 0.0f, 0.5f))
            ++black;
        else if (colour == Color(1.0f, 0.0f, 1.0f, 1.0f))
        {
            // The joint's axis, twice its length, from where it holds both bodies.
            ++magenta;
            EXPECT_TRUE(line.start.IsEqual(Vector3(0.75f, 0, 0), 1e-5f));
            EXPECT_TRUE(line.end.IsEqual(Vector3(0.75f, 0, 2), 1e-5f));
        }
    }
    // Twelve edges of each body's box: the moving one green, the frozen one black.
    EXPECT_EQ(green, 12u);
    EXPECT_EQ(black, 12u);
    EXPECT_EQ(magenta, 2u);
    EXPECT_EQ(info->GetPointCount(), 0u);
    EXPECT_EQ(info->GetTriangleCount(), 0u);
}

} // namespace
} // namespace VARO
