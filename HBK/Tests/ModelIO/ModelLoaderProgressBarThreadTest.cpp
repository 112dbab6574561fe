/*
 * Loads stored models into a library scene through a load thread and checks the counts, scene
 * contents, traces and files that remain afterwards. A test fills a StorageScene2 tree with the
 * builder and hands it to Run, which ties the scripted services to the handler, starts the load
 * and polls until it has ended. The services answer the loader's questions, count its calls and
 * can abort from inside one of them. The results are read from the handler and its thread after
 * the load, so the thread object has to outlive the work it did. Fixture members are shared by
 * every load within one test, so tests that load repeatedly reset what they depend on.
 */
#include "ModelIO/ModelLoaderProgressBarThread.h"
#include "Connectivity/LibrarySceneSupport.h"
#include "LDrawTestSupport.h"
#include "ModelIO/ModelLoadServices.h"
#include "ModelIO/ModelLoaderHandler.h"
#include "ModelIO/ModelLoaderQBZML5.h"
#include "Support/SpecialFolderScope.h"
#include "Support/StoredModelSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace VARO::ModelIOTest {
namespace {

using Testing::At;
using Testing::Brick1x1;
using Testing::Brick2x4;
using Testing::BrickHeight;
using Testing::GetLibraryDatabase;
using Testing::Hose;
using Testing::LibraryScene;
using Testing::Plate2x4;
using Testing::StoredModelBuilder;
using Testing::TraceLines;
using Testing::UnknownDesign;

// The application's side of a load, as the tests script it.
struct ScriptedServices : ModelLoadServices
{
    bool AssignPaletteBrick(const StorageScene2::Brick& stored, Brick&, BrickDatabase* database) override
    {
        EXPECT_EQ(database, GetLibraryDatabase());
        // Counted before the comparison, so the first call is number 1 and an abortAt of 0 never
        // triggers an abort.
        ++assigned;
        if (abortAt == assigned && handler)
            handler->AbortLoad();
        // The call still gives its normal answer after requesting an abort; a false answer makes
        // the brick count as missing even though its design is known.
        return notInPalette.count(stored.designID) == 0;
    }
    bool HasBuildingInstruction() override { return withInstruction; }
    void LoadBuildingInstruction(const StorageScene2::BI& stored, const StorageToSceneMaps&, Scene*) override
    {
        loadedInstructions.push_back(stored.name.ToUTF8().GetData());
    }
    void ClearBuildingInstruction() override { ++cleared; }
    String GetModelBrickDescription(BrickDatabase*, const StorageScene2::Brick& stored) override
    {
        // This text ends up in the traced statistics, for example "design 3005" after "Cannot find
        // brick: ".
        String text("design ");
        text.Append(stored.designID);
        return text;
    }

    std::set<u32> notInPalette;
    bool withInstruction = true;
    std::vector<std::string> loadedInstructions;
    int cleared = 0;
    int assigned = 0;
    int abortAt = 0;
    ModelLoaderHandler* handler = nullptr;
};

// The building view's part: the scene stays in an open update for the whole load.
class TestHandler : public ModelLoaderHandler
{
public:
    explicit TestHandler(Scene* target) : scene(target) {}

    void OnLoadStarted(StorageScene2* stored) override
    {
        // The previous load has ended before the scene is touched again.
        ModelLoaderProgressBarThread& thread = CreateLoadThread();
        // Each BeginUpdate here needs its own EndUpdate from OnLoadFinished, so a load started
        // twice has to be finished twice.
        scene->BeginUpdate();
        // The thread gets the address of flexibleParts, so the list must stay in place while the
        // load runs. Nothing here empties it between loads.
        started = thread.StartLoad(scene, stored, services, &flexibleParts);
    }
    void OnLoadFinished() override { scene->EndUpdate(); }

    // Polls as the application does on every tick, then finishes.
    void WaitForTheEnd()
    {
        // The scene's update may be closed only once the load is no longer running, which is why
        // the wait comes before OnLoadFinished.
        while (IsLoading())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        OnLoadFinished();
    }

    ModelLoaderProgressBarThread* Thread() const { return GetLoadThread(); }

    Scene* scene;
    ModelLoadServices* services = nullptr;
    BasicArray<RefPointer<Part>> flexibleParts;
    bool started = false;
};

class ModelLoaderProgressBarThreadTest : public ::testing::Test
{
protected:
    Testing::MemoryPreferencesScope preferences;

    // Runs one load from start to end. The services are linked again on every call because a test
    // may have replaced them with a fresh object whose handler pointer is null. The caller keeps
    // its reference to the tree until this returns.
    void Run(StorageScene2& stored)
    {
        handler.services = &services;
        services.handler = &handler;
        handler.OnLoadStarted(&stored);
        // A failed ASSERT leaves only this function, not the calling test, so the test's own
        // expectations still run after a load that did not start.
        ASSERT_TRUE(handler.started);
        handler.WaitForTheEnd();
    }

    // Brick-set record present, so the scene's load traces nothing of its own.
    RefPointer<StorageScene2> NewTree()
    {
        RefPointer<StorageScene2> tree = Make<StorageScene2>();
        tree->metas.Append(StorageScene2::Meta("BrickSet", "version", "1000"));
        return tree;
    }

    // The order of these members matters: the handler is built from the world's scene, and since
    // members are destroyed in reverse, it goes away before the services and the scene its load
    // works with.
    LibraryScene world;
    StoredModelBuilder builder{GetLibraryDatabase()};
    ScriptedServices services;
    TestHandler handler{world.scene.Get()};
};

// Before any load has been started the handler has no thread, so each query must fall back to zero
// or false and AbortLoad must do nothing.
TEST_F(ModelLoaderProgressBarThreadTest, AHandlerWithoutAThreadAnswersNothing)
{
    handler.AbortLoad();
    EXPECT_FALSE(handler.IsLoadAborted());
    EXPECT_FALSE(handler.IsLoading());
    EXPECT_EQ(handler.GetLoadState(), 0u);
    EXPECT_FALSE(handler.HasLoadedModel());
    EXPECT_EQ(handler.GetMissingBrickCount(), 0u);
    EXPECT_EQ(handler.GetUnplaceableBrickCount(), 0u);
}

// Seven bricks go in and three reach the scene: two 2x4 bricks and the hose. The unknown design
// and the 1x1 that the palette refuses make two missing, and the two 2x4 bricks stored at already
// occupied positions make two unplaceable.
TEST_F(ModelLoaderProgressBarThreadTest, ALoadCountsWhatIsMissingOrUnplaceableAndTracesTheStatistics)
{
    preferences->values["DEVELOPERMODE"] = "true";
    RefPointer<StorageScene2> tree = NewTree();
    builder.Add(*tree, Brick2x4, At(Vector3()), 5);
    builder.Add(*tree, Brick2x4, At(Vector3(0, BrickHeight, 0)), 7);
    builder.Add(*tree, UnknownDesign, At(Vector3(9, 0, 0)));
    // These two repeat the positions of the first two bricks, so they collide with what is already
    // placed there.
    builder.Add(*tree, Brick2x4, At(Vector3()));
    builder.Add(*tree, Brick2x4, At(Vector3(0, BrickHeight, 0)));
    builder.Add(*tree, Brick1x1, At(Vector3(-9, 0, 0)));
    // The raw pointer stays valid because the tree owns the brick; it serves below as the key to
    // the scene part made from it.
    StorageScene2::Brick* hose = builder.Add(*tree, Hose, At(Vector3(0, 0, 6)), 24);
    tree->buildingInstructions.Append(StorageScene2::BI{"First", {}});
    tree->buildingInstructions.Append(StorageScene2::BI{"Second", {}});
    services.notInPalette = {Brick1x1};
    TraceLines trace;

    Run(*tree);
    EXPECT_TRUE(handler.HasLoadedModel());
    EXPECT_FALSE(handler.IsLoadAborted());
    EXPECT_EQ(handler.GetLoadState(), 100u);
    EXPECT_EQ(handler.GetMissingBrickCount(), 2u);
    EXPECT_EQ(handler.GetUnplaceableBrickCount(), 2u);
    EXPECT_EQ(world.scene->GetBricks().GetSize(), 3u);
    ASSERT_EQ(handler.flexibleParts.GetSize(), 1u) << "the hose, once; no one-bone part";
    // The thread's map leads from a stored part to its scene part, which proves that the listed
    // part is the hose itself and not merely some part.
    EXPECT_EQ(handler.flexibleParts[0].Get(),
              handler.Thread()->GetMaps().parts.Find(hose->parts[0].Get())->second);
    EXPECT_EQ(services.loadedInstructions, std::vector<std::string>{"First"}) << "only the first";
    const LazyLoadData& lazy = handler.Thread()->GetLazyLoadData();
    // Each design appears once although 3001 is stored four times, and the refused 1x1 is absent.
    EXPECT_EQ(lazy.designs, (BasicArray<u32>{Brick2x4, Hose}));
    EXPECT_EQ(lazy.materials, (BasicArray<u32>{5, 7, 24}));
    // The lines are grouped by kind, not by stored order: the unknown design is stored before the
    // colliding bricks but is traced after them.
    EXPECT_EQ(trace.Lines(),
              (std::vector<std::string>{
                  "------------------------Statistics for load of model------------------------",
                  "Cannot place brick: 3001", "Cannot place brick: 3001", "Cannot find brick: design 999999",
                  "Cannot find brick: design 3005",
                  "----------------------------------------------------------------------------"}));
}

TEST_F(ModelLoaderProgressBarThreadTest, TheStatisticsAreTracedOnlyInDeveloperMode)
{
    struct Case
    {
        const char* value;
        std::vector<std::string> lines;
    };
    const std::string header = "------------------------Statistics for load of model------------------------";
    const std::string footer = "----------------------------------------------------------------------------";
    // An absent value, "false" and the unrecognised "maybe" all keep the trace empty. With "true"
    // the header and footer appear even though the empty model has nothing to report between them.
    for (const Case& c :
         {Case{nullptr, {}}, Case{"false", {}}, Case{"maybe", {}}, Case{"true", {header, footer}}})
    {
        SCOPED_TRACE(c.value ? c.value : "absent");
        // The preferences outlive each pass, so the value of the previous case must go before the
        // absent case can mean absent.
        preferences->values.clear();
        if (c.value)
            preferences->values["DEVELOPERMODE"] = c.value;
        RefPointer<StorageScene2> tree = NewTree();
        TraceLines trace;
        Run(*tree);
        EXPECT_TRUE(handler.HasLoadedModel());
        EXPECT_EQ(handler.GetMissingBrickCount(), 0u);
        EXPECT_EQ(trace.Lines(), c.lines);
    }
}

TEST_F(ModelLoaderProgressBarThreadTest, BricksWithoutADesignCountAsMissingAndTheLoadStillSucceeds)
{
    RefPointer<StorageScene2> tree = NewTree();
    // The bricks stand apart at x = 0, 2 and 4, so a count of three unplaceable ones could not be
    // explained by overlap.
    for (int i = 0; i < 3; ++i)
        builder.Add(*tree, UnknownDesign, At(Vector3(2.0f * i, 0, 0)));
    Run(*tree);
    EXPECT_TRUE(handler.HasLoadedModel());
    EXPECT_EQ(handler.GetMissingBrickCount(), 3u);
    EXPECT_EQ(handler.GetUnplaceableBrickCount(), 0u);
    EXPECT_TRUE(world.scene->GetBricks().IsEmpty());
}

TEST_F(ModelLoaderProgressBarThreadTest, AnAbortEmptiesTheSceneAndTheFlexibleParts)
{
    // At the second brick made, and at the last one.
    for (int abortAt : {2, 6})
    {
        SCOPED_TRACE(abortAt);
        world.scene->Clear();
        handler.flexibleParts.Clear();
        // A fresh object sets the call counter and the cleared count back to zero; otherwise the
        // second pass would start counting where the first stopped.
        services = ScriptedServices();
        services.abortAt = abortAt;
        RefPointer<StorageScene2> tree = NewTree();
        builder.Add(*tree, Hose, At(Vector3(0, 0, 6)));
        builder.Add(*tree, UnknownDesign, At(Vector3(9, 0, 0)));
        for (int i = 0; i < 5; ++i)
            builder.Add(*tree, Brick1x1, At(Vector3(2.0f * i, 0, 0)));
        tree->buildingInstructions.Append(StorageScene2::BI{"First", {}});
        Run(*tree);
        EXPECT_FALSE(handler.HasLoadedModel());
        EXPECT_TRUE(handler.IsLoadAborted());
        EXPECT_FALSE(handler.IsLoading());
        EXPECT_TRUE(world.scene->GetBricks().IsEmpty());
        EXPECT_TRUE(world.scene->GetPrimitiveElements().IsEmpty());
        EXPECT_TRUE(handler.flexibleParts.IsEmpty());
        EXPECT_EQ(services.cleared, 1);
        EXPECT_TRUE(services.loadedInstructions.empty());
        // The maps must be emptied together with the scene, since their entries would otherwise
        // still refer to bricks that were taken out.
        EXPECT_TRUE(handler.Thread()->GetMaps().bricks.IsEmpty());
        EXPECT_EQ(handler.GetMissingBrickCount(), 1u) << "what was found before the abort";
    }
}

TEST_F(ModelLoaderProgressBarThreadTest, EachLoadGetsANewThreadAndTheOldOneIsJoinedFirst)
{
    RefPointer<StorageScene2> first = NewTree();
    builder.Add(*first, UnknownDesign, At(Vector3()));
    Run(*first);
    // This count of 1 is what the later expectation of 0 is measured against: a result carried
    // over from the first thread would show up there.
    EXPECT_EQ(handler.GetMissingBrickCount(), 1u);

    // Started again before anyone polled the first to its end.
    RefPointer<StorageScene2> second = NewTree();
    builder.Add(*second, Brick1x1, At(Vector3()));
    handler.services = &services;
    handler.OnLoadStarted(second.Get());
    handler.OnLoadStarted(second.Get());
    handler.WaitForTheEnd();
    // Second of two finishes: WaitForTheEnd closed one update, and the two starts above opened
    // two.
    handler.OnLoadFinished();
    EXPECT_EQ(handler.GetMissingBrickCount(), 0u);
    EXPECT_TRUE(handler.HasLoadedModel());
}

// The thread installs the model-file writer for the scene's snapshot, which then lands in
// the user's application-support folder.
TEST_F(ModelLoaderProgressBarThreadTest, BricksThatDoNotFitAreDumpedAsAModelFile)
{
    ScratchFolder support;
    const std::string native = support.Native();
    {
        // Only folder id 2 leads to the scratch folder; any other id gets a null directory. The
        // scope ends right after the load, so the dump must already be written when Run returns.
        const Testing::SpecialFolderScope folders([native](u32 id, bool) -> RefPointer<Directory> {
            return id == 2 ? OpenNativeFolder(native) : RefPointer<Directory>();
        });
        RefPointer<StorageScene2> tree = NewTree();
        builder.Add(*tree, Brick2x4, At(Vector3()), 5);
        // Same place as the brick before it, so this one cannot be placed. The materials 5 and 7
        // differ from those expected in the dump, which shows that the dump recolours bricks by
        // outcome.
        builder.Add(*tree, Brick2x4, At(Vector3()), 7);
        Run(*tree);
    }
    EXPECT_EQ(handler.GetUnplaceableBrickCount(), 1u);

    RefPointer<StorageScene2> dump = Make<StorageScene2>();
    RefPointer<ModelLoaderQBZML5> loader = Make<ModelLoaderQBZML5>();
    Path path;
    path.SetFromElement(OpenNativeFolder(native + "/VARO Company").Get());
    ASSERT_TRUE(path.Append(String("UnplaceableBricksDump.qbzml")));
    ASSERT_TRUE(loader->Load(path, *dump, 0));
    ASSERT_EQ(dump->bricks.GetSize(), 2u);
    EXPECT_EQ(dump->bricks[0]->parts[0]->materials[0], 24u) << "the placed brick";
    EXPECT_EQ(dump->bricks[1]->parts[0]->materials[0], 21u) << "the one that did not fit";
    // The dump carries its own single meta record; the tree's BrickSet record does not come along.
    ASSERT_EQ(dump->metas.GetSize(), 1u);
    EXPECT_EQ(dump->metas[0].name, String("Brand"));
}

TEST_F(ModelLoaderProgressBarThreadTest, AStartWithoutASceneOrModelFails)
{
    ModelLoaderProgressBarThread thread;
    // The temporary tree lives until the end of the full expression, so it is still valid during
    // the call and the null scene alone causes the failure.
    EXPECT_FALSE(thread.StartLoad(nullptr, NewTree().Get(), nullptr, nullptr));
    EXPECT_FALSE(thread.StartLoad(world.scene.Get(), nullptr, nullptr, nullptr));
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.HasLoadedModel());
}

#ifndef NDEBUG
using ModelLoaderProgressBarThreadDeathTest = ModelLoaderProgressBarThreadTest;

// A thread serves one load: its results stay for the handler, which makes a new thread for
// the next load.
TEST_F(ModelLoaderProgressBarThreadDeathTest, AThreadStartedASecondTimeStops)
{
    // In this style the child process runs the test again from the beginning, including the first
    // load, instead of continuing from a fork taken while other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    RefPointer<StorageScene2> tree = NewTree();
    builder.Add(*tree, Brick2x4, At(Vector3()), 5);
    Run(*tree);
    ASSERT_TRUE(handler.HasLoadedModel());
    EXPECT_DEATH(static_cast<void>(handler.Thread()->StartLoad(world.scene.Get(), tree.Get(), nullptr, nullptr)),
                 "a load thread is started for a second load");
}
#endif

} // namespace
} // namespace VARO::ModelIOTest
