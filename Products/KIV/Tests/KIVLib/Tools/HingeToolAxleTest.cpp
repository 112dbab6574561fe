/*
 * Stands two bricks with round holes on one plate, runs an axle through both holes, and turns the
 * axle with the hinge tool. The turned model is then written to a document and loaded into a
 * second scene, where the brick count and the axle's pose must match the first. The second scene
 * stays in the fixture after the round trip, so the test can walk its bricks before teardown
 * releases it.
 */
#include "KIVLib/Tools/HingeTool.h"

#include "Connectivity/SceneToStorageMaps.h"
#include "Connectivity/StorageToSceneMaps.h"
#include "HingeToolTestSupport.h"
#include "ModelIO/ModelLoaderQBZML5.h"
#include "ModelIO/ModelSaverQBZML5.h"
#include "PhysicsInterfaces/PhysicsConnection.h"

#include <gtest/gtest.h>

#include <cmath>

namespace VARO {
namespace {

using namespace Testing;

// A cross axle through the round holes of two bricks that stand on one plate.
class HingeToolAxleTest : public HingeToolFixture
{
protected:
    static constexpr u32 kPlate2x3 = 3021;
    static constexpr u32 kBrickWithPinHole = 3700;
    static constexpr u32 kAxle4 = 3705;
    // Measured from the bottom of the standing bricks, so the axle's own height adds kPlateHeight
    // to it.
    static constexpr float kHoleHeight = 0.58f;

    void PrepareLibrary() override
    {
        HingeToolFixture::PrepareLibrary();
        CopyShippedDesigns({kPlate2x3, kBrickWithPinHole, kAxle4});
    }

    void SetUp() override
    {
        // A fatal failure in the base only returns from the base, so the macro is what stops the
        // steps below from running on a half-built fixture.
        ASSERT_NO_FATAL_FAILURE(HingeToolFixture::SetUp());
        LookFrom(Vector3(0.0f, 6.0f, 10.0f), Vector3(0.0f, 0.5f, 0.0f));
        Matrix3D along;
        along.SetRotationY(kPi * 0.5f);
        PutBrick(kPlate2x3, along);
        for (const float x : {-0.8f, 0.8f})
            PutBrick(kBrickWithPinHole, Translation(Vector3(x, kPlateHeight, 0.0f)));
        axle = PutBrick(kAxle4, Translation(Vector3(0.0f, kPlateHeight + kHoleHeight, 0.0f)));
        view->RebuildSceneMeshes();
        Attach(tool.Get());
        tool->GetAnglePanel()->SetPosition(Vector2(kWidth, kHeight));
    }

    // Saved as a model document and read into a new scene: the bricks the document holds
    // and those the new scene places.
    std::pair<u32, u32> SaveAndReopen()
    {
        RefPointer<StorageScene2> saved = Make<StorageScene2>();
        view->SaveToStorageScene2(*saved);
        RefPointer<ModelSaverQBZML5> saver = Make<ModelSaverQBZML5>();
        AString document;
        saver->WriteDocument(document, *saved);
        RefPointer<StorageScene2> read = Make<StorageScene2>();
        RefPointer<ModelLoaderQBZML5> loader = Make<ModelLoaderQBZML5>(database.Get());
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(loader->Read(document, *read, 0));
        reopened = creator->CreateSceneWithPhysics(nullptr);
        StorageToSceneMaps maps;
        Scene::StoredBrickList unplaceable;
        Scene::StoredBrickList missing;
        reopened->LoadFromStorageScene(*read, maps, unplaceable, missing, database.Get(), nullptr, nullptr);
        EXPECT_TRUE(missing.IsEmpty());
        // A brick that was read but not placed makes the second count smaller than the first.
        return {read->bricks.GetSize(), reopened->GetBricks().GetSize()};
    }

    void TearDown() override
    {
        // Still null when the test stops before the reopening.
        if (reopened)
            reopened->FinalRelease();
        HingeToolFixture::TearDown();
    }

    RefPointer<Brick> axle;
    RefPointer<Scene> reopened;
};

TEST_F(HingeToolAxleTest, AnAxleTurnedInItsHolesIsSavedAndReopenedWithEveryBrick)
{
    Click(ScreenOf(axle.Get()));
    ASSERT_TRUE(tool->GetManipulator());
    ASSERT_EQ(tool->GetJointType(), PhysicsConnectionType::Hinge);
    const float start = HingeAngle();
    for (const float degrees : {18.0f, 45.0f, 60.0f, 90.0f, 45.0f})
    {
        // TurnBy takes a difference, so the current angle is subtracted from the target: going
        // from 18 to 45 degrees turns by 27, and the last step, from 90 to 45, by -45.
        tool->TurnBy(start + degrees * HingeTool::RadiansPerDegree - HingeAngle());
        EXPECT_NEAR(HingeAngle() - start, degrees * HingeTool::RadiansPerDegree, 1e-3f) << degrees;
    }
    Click(Vector2(2.0f, 2.0f));
    ASSERT_EQ(UndoCount(), 1u);

    Matrix3D turned;
    ElementOf(axle.Get())->GetTransformation(turned);
    const auto [saved, placed] = SaveAndReopen();
    // The plate, two bricks and the axle.
    EXPECT_EQ(saved, 4u);
    EXPECT_EQ(placed, 4u);
    bool found = false;
    for (const RefPointer<Brick>& brick : reopened->GetBricks())
    {
        if (brick->GetDesignID() != kAxle4)
            continue;
        found = true;
        Matrix3D world;
        ElementOf(brick.Get())->GetTransformation(world);
        EXPECT_TRUE(world.IsEqual(turned, 1e-4f));
    }
    // Without this, a scene that lost its axle would skip the pose check unnoticed.
    EXPECT_TRUE(found);
}

} // namespace
} // namespace VARO
