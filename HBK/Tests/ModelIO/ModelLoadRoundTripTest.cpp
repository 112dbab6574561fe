/*
 * Loads stored models into a scene on the loading thread and checks what arrives there, what is
 * saved back and what an abort leaves behind. MakeWall builds the stored tree, LoadingHandler
 * starts the thread and polls it to its end, and SaveScene turns the scene into document bytes for
 * comparison. These tests run once on the fake physics and once on Bullet, where they are skipped
 * if Bullet cannot place a lone brick. A last test needs no scene and checks how the reader fills
 * in the materials of printed tiles.
 */
#include "Base/AString.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/HingedElement.h"
#include "Connectivity/LibrarySceneSupport.h"
#include "Connectivity/SceneToStorageMaps.h"
#include "LDrawTestSupport.h"
#include "ModelIO/ModelLoadServices.h"
#include "ModelIO/ModelLoaderHandler.h"
#include "ModelIO/ModelLoaderProgressBarThread.h"
#include "ModelIO/ModelLoaderQBZML5.h"
#include "ModelIO/ModelSaverQBZML5.h"
#include "Physics/BulletBrickPhysics.h"
#include "Support/StoredModelSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

namespace VARO::ModelIOTest {
namespace {

using Testing::At;
using Testing::Brick2x4;
using Testing::BrickHeight;
using Testing::GetLibraryDatabase;
using Testing::Plate2x4;
using Testing::PlateHeight;
using Testing::StoredModelBuilder;
using Testing::TraceLines;
using Testing::UnknownDesign;

// A scene of the shipped library on the physics given.
struct PhysicsWorld
{
    explicit PhysicsWorld(BaseBrickPhysics* kit)
        : physics(InterfacePointer<BaseBrickPhysics>::Adopt(kit)),
          creator(new BrickConnect(physics.Get(), GetLibraryDatabase())),
          scene(creator->CreateSceneWithPhysics(nullptr))
    {
    }

    // The order of these three members matters: each is initialised from the one before it, and
    // destruction runs backwards, so the scene goes first and the physics last.
    InterfacePointer<BaseBrickPhysics> physics;
    RefPointer<BrickConnect> creator;
    RefPointer<Scene> scene;
};

// Drives one load without an application around it: a test calls OnLoadStarted itself and then
// WaitForTheEnd. The thread is given a pointer to flexibleParts, so the handler has to outlive the
// load, and WaitForTheEnd must return before the handler leaves its scope.
class LoadingHandler : public ModelLoaderHandler
{
public:
    explicit LoadingHandler(Scene* target) : scene(target) {}

    void OnLoadStarted(StorageScene2* stored) override
    {
        ModelLoaderProgressBarThread& thread = CreateLoadThread();
        // The update is opened before the thread starts, so no brick can reach the scene outside
        // it. OnLoadFinished closes it on the calling thread once loading has ended.
        scene->BeginUpdate();
        EXPECT_TRUE(thread.StartLoad(scene, stored, services, &flexibleParts));
    }
    void OnLoadFinished() override { scene->EndUpdate(); }

    // Polls as the application does on every tick, then finishes.
    void WaitForTheEnd()
    {
        while (IsLoading())
            std::this_thread::yield();
        OnLoadFinished();
    }

    Scene* scene;
    // Handed over when the load starts, so it must be set before OnLoadStarted. It stays null for
    // the round trip of the wall.
    ModelLoadServices* services = nullptr;
    BasicArray<RefPointer<Part>> flexibleParts;
};

// Holds the loading thread at one brick until the main thread has asked it to stop.
struct HoldingServices : ModelLoadServices
{
    bool AssignPaletteBrick(const StorageScene2::Brick&, Brick&, BrickDatabase*) override
    {
        // With holdAt at 10 the first nine bricks pass straight through and the tenth waits here.
        // The flag is raised before the wait, which tells the main thread that the load now stands
        // still.
        if (++made == holdAt)
        {
            reached.store(true);
            while (!handler->IsLoadAborted())
                std::this_thread::yield();
        }
        return true;
    }
    bool HasBuildingInstruction() override { return false; }
    void LoadBuildingInstruction(const StorageScene2::BI&, const StorageToSceneMaps&, Scene*) override {}
    void ClearBuildingInstruction() override {}
    String GetModelBrickDescription(BrickDatabase*, const StorageScene2::Brick&) override { return String(); }

    // Must be set before the load starts, because the held brick asks it whether the abort has
    // come.
    ModelLoaderHandler* handler = nullptr;
    int made = 0;
    int holdAt = 10;
    // Atomic because the loading thread sets it while the main thread polls it.
    std::atomic<bool> reached{false};
};

// Rows of bricks in a running bond, studs up and along z, with a row of plates on top.
RefPointer<StorageScene2> MakeWall(u32 rows, u32 bricksPerRow)
{
    RefPointer<StorageScene2> tree = Make<StorageScene2>();
    tree->metas.Append(StorageScene2::Meta("BrickSet", "version", "1000"));
    StoredModelBuilder builder(GetLibraryDatabase());
    const float length = 3.2f;
    for (u32 row = 0; row < rows; ++row)
    {
        // Odd rows move by half a brick, so brick 0 of row 1 starts at z 1.6 and joins bricks 0
        // and 1 of row 0, which start at 0 and 3.2. That overlap ties the columns together.
        const float shift = row % 2 == 0 ? 0.0f : length * 0.5f;
        for (u32 i = 0; i < bricksPerRow; ++i)
            builder.Add(*tree, Brick2x4, At(Vector3(0, BrickHeight * row, shift + length * i)), 21 + row % 3);
    }
    // The plates are not shifted. With an even number of rows the topmost bricks are, so the
    // plates straddle the joints as well. They bring the total to rows * bricksPerRow +
    // bricksPerRow.
    for (u32 i = 0; i < bricksPerRow; ++i)
        builder.Add(*tree, Plate2x4, At(Vector3(0, BrickHeight * rows, length * i)), 1);
    return tree;
}

std::string Document(const StorageScene2& tree)
{
    RefPointer<ModelSaverQBZML5> saver = Make<ModelSaverQBZML5>();
    AString bytes;
    saver->WriteDocument(bytes, tree);
    return std::string(bytes.GetData(), bytes.GetLength());
}

RefPointer<StorageScene2> Read(const std::string& document)
{
    RefPointer<StorageScene2> tree = Make<StorageScene2>();
    RefPointer<ModelLoaderQBZML5> loader = Make<ModelLoaderQBZML5>(GetLibraryDatabase());
    EXPECT_TRUE(loader->Read(AString(document.c_str(), static_cast<u32>(document.size())), *tree, 0));
    return tree;
}

// The scene as the building view saves it, with the model's meta records.
std::string SaveScene(Scene& scene, const StorageScene2& read)
{
    // The metas are copied by hand from the tree that was read, and the rest is filled in from the
    // scene.
    RefPointer<StorageScene2> saved = Make<StorageScene2>();
    for (const StorageScene2::Meta& meta : read.metas)
        saved->metas.Append(meta);
    SceneToStorageMaps maps;
    scene.SaveToStorageScene(*saved, maps);
    return Document(*saved);
}

// The parameter chooses the physics: false for the fake, true for Bullet.
class ModelLoadRoundTripTest : public ::testing::TestWithParam<bool>
{
protected:
    Testing::MemoryPreferencesScope preferences;

    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running. The probe is made for the Bullet
        // parameter only.
        if (GetParam() && !BulletPlacesBricks())
            GTEST_SKIP() << "the Bullet scene does not place bricks yet";
    }

    BaseBrickPhysics* NewPhysics() const
    {
        if (GetParam())
            return BulletBrickPhysics::GetInstance();
        return new Testing::FakeBrickPhysics;
    }

    // One lone brick placed on an empty Bullet scene, or the placement is not there yet.
    static bool BulletPlacesBricks()
    {
        PhysicsWorld world(BulletBrickPhysics::GetInstance());
        RefPointer<StorageScene2> tree = Make<StorageScene2>();
        StoredModelBuilder(GetLibraryDatabase()).Add(*tree, Brick2x4, At(Vector3()));
        StorageToSceneMaps maps;
        Scene::StoredBrickList unplaceable;
        Scene::StoredBrickList missing;
        // Loads directly on the calling thread, with no handler or services, so the probe depends
        // on placement and not on the threaded load.
        world.scene->LoadFromStorageScene(*tree, maps, unplaceable, missing, GetLibraryDatabase(), nullptr,
                                          nullptr);
        return world.scene->GetBricks().GetSize() == 1;
    }
};

TEST_P(ModelLoadRoundTripTest, AWallLoadsOnTheThreadConnectedAndSavesBackByteForByte)
{
    const u32 rows = 4;
    const u32 perRow = 5;
    RefPointer<StorageScene2> wall = MakeWall(rows, perRow);
    // Saved once from a loaded scene: the file the application writes.
    std::string file;
    {
        // The inner scope ends the first world before the second is built, so only the text in
        // file passes from one to the other.
        PhysicsWorld first(NewPhysics());
        LoadingHandler handler(first.scene.Get());
        handler.OnLoadStarted(wall.Get());
        handler.WaitForTheEnd();
        ASSERT_TRUE(handler.HasLoadedModel());
        ASSERT_EQ(first.scene->GetBricks().GetSize(), rows * perRow + perRow);
        file = SaveScene(*first.scene, *wall);
    }

    RefPointer<StorageScene2> read = Read(file);
    StoredModelBuilder builder(GetLibraryDatabase());
    // Plus a second brick where the first stands, and one the database does not hold.
    builder.Add(*read, Brick2x4, At(Vector3()));
    builder.Add(*read, UnknownDesign, At(Vector3(9, 0, 0)));
    PhysicsWorld world(NewPhysics());
    LoadingHandler handler(world.scene.Get());
    handler.OnLoadStarted(read.Get());
    handler.WaitForTheEnd();
    ASSERT_TRUE(handler.HasLoadedModel());
    EXPECT_EQ(handler.GetLoadState(), 100u);
    // Of the 27 stored bricks, the one of unknown design counts as missing and the second one at
    // the origin as unplaceable. The load still succeeds, and 4 * 5 + 5 = 25 bricks stand in the
    // scene.
    EXPECT_EQ(handler.GetMissingBrickCount(), 1u);
    EXPECT_EQ(handler.GetUnplaceableBrickCount(), 1u);
    EXPECT_EQ(world.scene->GetBricks().GetSize(), rows * perRow + perRow);
    EXPECT_EQ(world.scene->GetHingedElements().GetSize(), 1u) << "the running bond holds the wall together";
    read->bricks.RemoveLast();
    read->bricks.RemoveLast();
    // Only the metas come from the tree here. The bricks come from the scene, so the comparison
    // tests what was really loaded.
    const std::string saved = SaveScene(*world.scene, *read);
    // Given both ends, mismatch stops at the shorter text, so differing lengths do no harm. If one
    // text is the beginning of the other, the offset reported is the shorter length.
    const auto difference = std::mismatch(saved.begin(), saved.end(), file.begin(), file.end());
    EXPECT_TRUE(saved == file) << "first difference at byte " << (difference.first - saved.begin()) << " of "
                               << saved.size() << " and " << file.size();
}

TEST_P(ModelLoadRoundTripTest, AnAbortEmptiesTheScene)
{
    RefPointer<StorageScene2> wall = MakeWall(6, 8);
    PhysicsWorld world(NewPhysics());
    LoadingHandler handler(world.scene.Get());
    HoldingServices services;
    // Handler and services point to each other, and both links must be in place before the thread
    // starts.
    services.handler = &handler;
    handler.services = &services;
    handler.OnLoadStarted(wall.Get());
    // The wall has 6 * 8 + 8 = 56 bricks, so the tenth is sure to come. A holdAt beyond the number
    // of bricks would leave this loop waiting forever.
    while (!services.reached.load())
        std::this_thread::yield();
    EXPECT_TRUE(handler.IsLoading());
    // The thread is parked at its tenth brick of 56, less than a fifth of the way, so the value
    // holds still and has to lie above 0 and below 25.
    const u32 progress = handler.GetLoadState();
    EXPECT_GT(progress, 0u);
    EXPECT_LT(progress, 25u);
    // The abort is what releases the parked thread, so it must come before the wait. The other way
    // round, each thread would wait for the other.
    handler.AbortLoad();
    handler.WaitForTheEnd();
    EXPECT_TRUE(handler.IsLoadAborted());
    EXPECT_FALSE(handler.HasLoadedModel());
    EXPECT_TRUE(world.scene->GetBricks().IsEmpty());
    EXPECT_TRUE(world.scene->GetHingedElements().IsEmpty());
    EXPECT_TRUE(handler.flexibleParts.IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Physics, ModelLoadRoundTripTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& physics) {
                             return physics.param ? "Bullet" : "Fake";
                         });

// A printable tile stored with one material, as files of the older brick sets give it, gets
// an entry for every surface its design has: 0, which shows the first material.
TEST(ModelLoaderQBZML5LibraryTest, TilesStoredWithOneMaterialGetItOnEverySurface)
{
    const u32 tiles[] = {3068, 3069, 3070};
    std::string bricks;
    for (u32 tile : tiles)
    {
        const std::string design = std::to_string(tile);
        // Brick, part and bone take the design number as their refID too, which keeps the
        // references of the three tiles apart.
        bricks += "<Brick refID=\"" + design + "\" designID=\"" + design + "\"><Part refID=\"" + design +
                  "\" designID=\"" + design + "\" materials=\"21\"><Bone refID=\"" + design + "\"/></Part></Brick>";
    }
    RefPointer<ModelLoaderQBZML5> loader = Make<ModelLoaderQBZML5>(GetLibraryDatabase());
    RefPointer<StorageScene2> tree = Make<StorageScene2>();
    ASSERT_TRUE(loader->Read(Model("<Bricks>" + bricks + "</Bricks>"), *tree, 0));
    ASSERT_EQ(tree->bricks.GetSize(), 3u);
    for (u32 index = 0; index < 3; ++index)
    {
        SCOPED_TRACE(tiles[index]);
        const Primitive* primitive = GetLibraryDatabase()->GetPrimitive(tiles[index]);
        ASSERT_NE(primitive, nullptr);
        // With a single surface the expected list would be just 21 and would not show that the
        // others are filled in.
        ASSERT_GT(primitive->GetDecorationFaceCount(), 1u) << "a design of more than one surface";
        // A design with two surfaces, for example, must give 21, 0.
        std::vector<u32> expected(primitive->GetDecorationFaceCount(), 0u);
        expected[0] = 21;
        EXPECT_EQ(Numbers(tree->bricks[index]->parts[0]->materials), expected);
    }
}

} // namespace
} // namespace VARO::ModelIOTest
