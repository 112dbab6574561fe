#include "KIVLib/Core/ModelLoadLifecycle.h"

#include "Base/Thread.h"
#include "Connectivity/Scene.h"
#include "Connectivity/SceneObserver.h"
#include "Connectivity/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace VARO {
namespace {

class ModelLoadLifecycleTest : public ::testing::Test
{
protected:
    RefPointer<Scene> MakeScene() { return world.creator->CreateSceneWithPhysics(nullptr); }

    Testing::SceneWorld world;
};

// Notes whether a load still ran when the scene told its news.
class LoadWitness : public SceneObserver
{
public:
    explicit LoadWitness(const ModelLoadLifecycle& watched) : load(watched) {}

    void OnElementsChanged() override { loadRanWhenTold = load.IsRunning(); }

    const ModelLoadLifecycle& load;
    std::optional<bool> loadRanWhenTold;
};

// Stands for the loading thread: it fills the scene a while, noting what it saw.
class SlowFillThread : public Thread
{
public:
    SlowFillThread(Scene& filled, const ModelLoadLifecycle& watched) : scene(filled), load(watched) {}

    std::atomic<bool> finished{false};
    std::atomic<u32> depthSeen{0};
    std::atomic<bool> loadRanSeen{false};

protected:
    bool Run() override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        depthSeen = scene.GetUpdateDepth();
        loadRanSeen = load.IsRunning();
        finished = true;
        return true;
    }

private:
    Scene& scene;
    const ModelLoadLifecycle& load;
};

TEST_F(ModelLoadLifecycleTest, HoldsTheScenesUpdateFromBeginToEnd)
{
    const RefPointer<Scene> scene = MakeScene();
    ModelLoadLifecycle load;
    EXPECT_FALSE(load.IsRunning());

    ASSERT_TRUE(load.Begin(scene.Get()));
    EXPECT_TRUE(load.IsRunning());
    EXPECT_EQ(scene->GetUpdateDepth(), 1u);

    EXPECT_TRUE(load.End());
    EXPECT_FALSE(load.IsRunning());
    EXPECT_EQ(scene->GetUpdateDepth(), 0u);
    // A second end has no load to end and leaves the scene alone.
    EXPECT_FALSE(load.End());
    EXPECT_EQ(scene->GetUpdateDepth(), 0u);
}

// Every way a load can end closes the update exactly once, and nothing else touches it.
TEST_F(ModelLoadLifecycleTest, EveryWayOutClosesTheUpdateOnce)
{
    enum class Ending { Ended, SecondBeginRefusedThenEnded, Destroyed, EndedThenBegunAgainAndEnded };
    for (const Ending ending : {Ending::Ended, Ending::SecondBeginRefusedThenEnded, Ending::Destroyed,
                                Ending::EndedThenBegunAgainAndEnded})
    {
        SCOPED_TRACE(static_cast<int>(ending));
        const RefPointer<Scene> scene = MakeScene();
        // An update of someone else's stays open throughout.
        scene->BeginUpdate();
        auto load = std::make_unique<ModelLoadLifecycle>();
        ASSERT_TRUE(load->Begin(scene.Get()));
        switch (ending)
        {
        case Ending::Ended:
            load->End();
            break;
        case Ending::SecondBeginRefusedThenEnded:
            EXPECT_FALSE(load->Begin(scene.Get()));
            EXPECT_EQ(scene->GetUpdateDepth(), 2u);
            load->End();
            break;
        case Ending::Destroyed:
            load.reset();
            break;
        case Ending::EndedThenBegunAgainAndEnded:
            load->End();
            ASSERT_TRUE(load->Begin(scene.Get()));
            EXPECT_EQ(scene->GetUpdateDepth(), 2u);
            load->End();
            break;
        }
        EXPECT_EQ(scene->GetUpdateDepth(), 1u);
        load.reset();
        EXPECT_EQ(scene->GetUpdateDepth(), 1u);
        scene->EndUpdate();
    }
}

TEST_F(ModelLoadLifecycleTest, KeepsTheSceneAliveWhileItHoldsTheUpdate)
{
    ModelLoadLifecycle load;
    RefPointer<Scene> scene = MakeScene();
    Scene* held = scene.Get();
    ASSERT_TRUE(load.Begin(held));
    scene = nullptr;
    EXPECT_EQ(held->GetUpdateDepth(), 1u);
    EXPECT_TRUE(load.End());
}

// Those who only watch a load hold no scene, yet see it run and refuse a second one.
TEST_F(ModelLoadLifecycleTest, AWatcherHasOnlyTheFlag)
{
    ModelLoadLifecycle load;
    ASSERT_TRUE(load.Begin());
    EXPECT_TRUE(load.IsRunning());
    EXPECT_FALSE(load.Begin());
    EXPECT_TRUE(load.End());
    EXPECT_FALSE(load.IsRunning());
}

TEST_F(ModelLoadLifecycleTest, EndWaitsForTheLoadingThreadBeforeGivingTheSceneBack)
{
    const RefPointer<Scene> scene = MakeScene();
    ModelLoadLifecycle load;
    ASSERT_TRUE(load.Begin(scene.Get()));
    SlowFillThread thread(*scene, load);
    ASSERT_TRUE(thread.Start());

    EXPECT_TRUE(load.End(&thread));
    EXPECT_TRUE(thread.finished);
    EXPECT_EQ(thread.depthSeen, 1u);
    EXPECT_TRUE(thread.loadRanSeen);
    EXPECT_EQ(scene->GetUpdateDepth(), 0u);
    // Should the end not have waited, the thread must still not outlive the test.
    thread.WaitUntilFinished();
}

// What hears the scene's news at the end of the load sees the scene as its own again.
TEST_F(ModelLoadLifecycleTest, TheFlagClearsBeforeTheSceneTellsItsNews)
{
    const RefPointer<Scene> scene = MakeScene();
    ModelLoadLifecycle load;
    LoadWitness witness(load);
    witness.Connect(scene.Get());
    ASSERT_TRUE(load.Begin(scene.Get()));
    scene->MarkElementsChanged();
    load.End();
    ASSERT_TRUE(witness.loadRanWhenTold.has_value());
    EXPECT_FALSE(*witness.loadRanWhenTold);
    witness.Disconnect();
}

} // namespace
} // namespace VARO
