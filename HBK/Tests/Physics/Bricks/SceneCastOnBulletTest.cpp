/*
 * Drags a 2 × 2 over a 2 × 4 in two Bullet scenes and checks where casts snap it and where a
 * collision refuses it. Put builds the bricks straight into their scenes; then BeginCast, the
 * casts and EndCast follow in that order. The messages heard on the way are gathered as text and
 * counted, which shows how often the probe was built.
 */
#include "GeneratedLibrary.h"

#include "Connectivity/Brick.h"
#include "Connectivity/BrickConnect.h"
#include "Connectivity/HingedElement.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"
#include "Physics/BulletBrickPhysics.h"
#include "Physics/BulletPhysicsScene.h"
#include "Physics/Kit/KitMessages.h"
#include "Support/BrickNumbers.h"

#include <gtest/gtest.h>

#include <string>

namespace VARO {
namespace {

using namespace BrickLibraryTest;

using Testing::Brick2x2;
using Testing::Brick2x4;
constexpr float BrickHeight = 0.96f;
const Vector3 Down(0.0f, -1.0f, 0.0f);

// Record is given only a channel and a text and cannot reach the fixture, so the text gathers here
// and SetUp has to clear it for each test.
std::string heard;

void Record(KitMessageChannel, const char* text)
{
    heard += text;
}

// The search goes on one character after each hit, so overlapping hits count as well: "aa" is
// found twice in "aaa".
size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

Matrix3D Moved(const Vector3& offset)
{
    Matrix3D moved;
    moved.SetTranslation(offset);
    return moved;
}

// The model and the dragged bricks in two scenes on Bullet, made of the generated library.
class SceneCastOnBulletTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(library.loaded) << library.loadTrace;
        creator = VARO::Make<BrickConnect>(BulletBrickPhysics::GetInstance(), library.database.Get());
        model = creator->CreateSceneWithPhysics(nullptr);
        dragged = creator->CreateSceneWithPhysics(nullptr);
        heard.clear();
        // Set after the scenes are made, so the counts cover only what the test itself does.
        KitMessages::SetHandler(KitMessageChannel::Message, Record);
    }

    void TearDown() override
    {
        // Silenced first, so that nothing from the clean-up below is recorded.
        KitMessages::SilenceAll();
        // A failed assertion can leave the test with its cast still open, so it is ended before
        // the scenes are cleared.
        if (model && model->GetCastScene())
            model->EndCast();
        // GoogleTest runs TearDown even after a fatal failure in SetUp, when the scenes may still
        // be null.
        for (Scene* scene : {model.Get(), dragged.Get()})
            if (scene)
                scene->Clear();
    }

    // A brick of one element standing alone where it is put.
    void Put(Scene* scene, u32 designID, const Matrix3D& placement)
    {
        Primitive* primitive = library.database->GetPrimitive(designID);
        ASSERT_NE(primitive, nullptr);
        RefPointer<Brick> brick(creator->CreateBrick(designID));
        RefPointer<Part> part(creator->CreatePart(primitive));
        part->SetBrick(brick.Get());
        RefPointer<PrimitiveElement> element(creator->CreatePrimitiveElement(primitive, 0, placement));
        part->SetElement(0, element.Get());
        // The physics update is nested in the scene's and closed first. No connection test runs
        // between them, so the brick is put in without looking for neighbours.
        scene->BeginUpdate();
        scene->GetPhysicsScene()->BeginUpdate();
        RefPointer<PrimitiveRigidElement> group(scene->CreatePrimitiveRigidElement(element.Get(), placement));
        RefPointer<HingedElement> hinged = Make<HingedElement>(scene);
        scene->AddHingedElement(hinged.Get());
        scene->CreateRigidElementFor(group.Get(), placement, hinged.Get());
        scene->AddToPrimitiveElementList(element.Get());
        scene->AddToBrickList(brick.Get());
        scene->GetPhysicsScene()->EndUpdate();
        scene->EndUpdate();
    }

    GeneratedLibrary& library = GeneratedLibrary::Get();
    RefPointer<BrickConnect> creator;
    RefPointer<Scene> model;
    RefPointer<Scene> dragged;
};

TEST_F(SceneCastOnBulletTest, A2x2SnapsOntoA2x4WithTheStudsInItsTubesAndTheProbeIsBuiltOncePerDrag)
{
    Put(model.Get(), Brick2x4, Matrix3D());
    Put(dragged.Get(), Brick2x2, Matrix3D());
    model->BeginCast(dragged.Get(), nullptr, false);
    Scene::ConnectionResult result;
    // Starts out true, so that the false expected below must have been written by the cast.
    bool fallback = true;
    // The pointer moves over the brick; every position snaps on its studs.
    for (float z : {0.85f, 0.45f, -0.3f, -0.85f})
    {
        ASSERT_TRUE(model->CastCone(Vector3(0.1f, 10.0f, z), Down, Moved(Vector3(0.1f, 3.0f, z)), 100.0f,
                                    result, &fallback))
            << z;
        EXPECT_FALSE(fallback);
        EXPECT_FALSE(result.connections.IsEmpty());
        EXPECT_NEAR(result.transformation.GetTranslation().y, BrickHeight, 1e-3f) << z;
    }
    // Starts 0.12 above the resting height and off the stud grid, and must still come down to
    // exactly one brick height.
    ASSERT_TRUE(
        model->CastSphere(Moved(Vector3(0.13f, BrickHeight + 0.12f, 0.27f)), 1.0f, result, &fallback));
    EXPECT_NEAR(result.transformation.GetTranslation().y, BrickHeight, 1e-3f);
    // Sunk into the brick below, the dragged brick collides.
    EXPECT_FALSE(model->CanConnectToTarget(Moved(Vector3(0.0f, 0.5f, 0.4f)), result));
    model->EndCast();

    // Four cone casts and one sphere cast shared one probe. A cast may test more than once, hence
    // at least five tests and not exactly five.
    EXPECT_EQ(CountOf(heard, "BeginHitTest"), 1u);
    EXPECT_GE(CountOf(heard, "HitTest at:"), 5u);
    // EndCast must have dropped the probe again.
    EXPECT_FALSE(static_cast<BulletPhysicsScene*>(model->GetPhysicsScene())->HasHitTestProbe());
}

} // namespace
} // namespace VARO
