/*
 * Checks how the scene manager queues sets of resources and tells callbacks about them. A set not
 * yet loaded is queued under an id, and updates serve the queue newest first until the tick's time
 * is used up. The callbacks write to one shared log, so comparing it checks both who was told and
 * in what order. Time comes from a manual clock that moves only when a callback advances it, which
 * makes the budget exact. The manager stays on the heartbeat only while sets are queued.
 */
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"

#include "Base/MainUpdater.h"
#include "Base/ManualClock.h"
#include "SceneManagerTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;
using Manager = BrickConnectSceneManager;
using ManagerLoadData = Manager::LazyLoadData;

// SmallLibrary writes materials 21 to 24 only, so this id is never found.
constexpr u32 kUnknownMaterial = 999;

// Writes down which sets it was told about and runs what the test asks for each.
class RecordingCallback : public Manager::LazyLoadCallback
{
public:
    // The log is held by reference and must outlive the callback. Several callbacks may share one,
    // which puts their entries in a single order.
    RecordingCallback(std::vector<std::string>& sharedLog, std::string callbackName)
        : log(sharedLog), name(std::move(callbackName))
    {
    }
    // The entry is written before onLoaded runs, so anything that function triggers is logged
    // after it. Returning false makes the manager report the same set to OnLazyLoadFailed.
    bool OnLazyLoaded(ManagerLoadData& data) override
    {
        log.push_back(name + " loaded " + std::to_string(data.id));
        if (onLoaded)
            onLoaded(data);
        return answer;
    }
    void OnLazyLoadFailed(ManagerLoadData& data) override
    {
        log.push_back(name + " failed " + std::to_string(data.id));
    }

    std::vector<std::string>& log;
    std::string name;
    bool answer = true;
    // Empty unless a test sets it, hence the check before the call: calling an empty std::function
    // throws.
    std::function<void(ManagerLoadData&)> onLoaded;
};

class SceneManagerLazyLoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterStorageFactories();
        ASSERT_TRUE(folder.IsCreated());
        database = library.Load();
        // No shader folders are given and the driver is not prepared for shaders, because the
        // host's shader switches stay off in these tests.
        manager = MakeSceneManager(host, driver, database.Get(), nullptr);
    }
    void TearDown() override { manager->Shutdown(); }

    // A set that stays unloaded: its material does not exist.
    static ManagerLoadData Pending(Manager::LazyLoadCallback* callback)
    {
        ManagerLoadData data;
        data.materialIDs.Append(kUnknownMaterial);
        data.callback = callback;
        return data;
    }
    // The manager has a subject only while it is attached to the updater, so null means it has
    // left the heartbeat.
    bool OnHeartbeat() const { return manager->GetSubject() != nullptr; }

    RecordedRenderer driver;
    Testing::TemporaryFolder folder{"lazyload"};
    SmallLibrary library{folder.Native()};
    FakeSceneManagerHost host;
    RefPointer<BrickDatabase> database;
    RefPointer<Manager> manager;
    ManualClock clock{5000000};
    std::vector<std::string> log;
};

TEST_F(SceneManagerLazyLoadTest, SetsAreServedNewestFirstWithinThreeMillisecondsATick)
{
    RecordingCallback callback(log, "thumb");
    // Each set takes 2 ms: the second set of a tick still starts inside the budget, the third does not.
    callback.onLoaded = [this](ManagerLoadData&) { clock.AdvanceMilliseconds(2); };
    // Ids count up from 1; 0 is kept for a set that was told at once and never queued.
    EXPECT_EQ(manager->AddLazyLoad(Pending(&callback)), 1u);
    EXPECT_EQ(manager->AddLazyLoad(Pending(&callback)), 2u);
    EXPECT_EQ(manager->AddLazyLoad(Pending(&callback)), 3u);
    EXPECT_TRUE(OnHeartbeat());

    // Set 3 starts at 0 ms and set 2 at 2 ms, both under 3 ms. At 4 ms the budget is spent, so set
    // 1 waits.
    MainUpdater::Get()->Update();
    EXPECT_EQ(log, (std::vector<std::string>{"thumb loaded 3", "thumb loaded 2"}));
    EXPECT_TRUE(OnHeartbeat());
    // The next tick has a budget of its own; serving set 1 empties the queue and takes the manager
    // off the heartbeat.
    MainUpdater::Get()->Update();
    EXPECT_EQ(log.back(), "thumb loaded 1");
    EXPECT_EQ(manager->GetQueuedLazyLoadCount(), 0u);
    EXPECT_FALSE(OnHeartbeat());
}

TEST_F(SceneManagerLazyLoadTest, ACachedSetIsToldAtOnceAndGetsNoId)
{
    // Both resources are loaded beforehand, so the set below is complete when it is added.
    ASSERT_TRUE(manager->GetMaterial(SmallLibrary::kRed, 0));
    ASSERT_TRUE(manager->GetPartGeometry(database->GetPrimitive(3001), 0));
    RecordingCallback callback(log, "thumb");
    ManagerLoadData data;
    data.AddDesignID(3001);
    data.materialIDs.Append(SmallLibrary::kRed);
    data.callback = &callback;
    // The callback runs inside this call, so the set it sees still has id 0.
    EXPECT_EQ(manager->AddLazyLoad(data), 0u);
    EXPECT_EQ(log, (std::vector<std::string>{"thumb loaded 0"}));
    EXPECT_EQ(manager->GetQueuedLazyLoadCount(), 0u);
    EXPECT_FALSE(OnHeartbeat());
}

TEST_F(SceneManagerLazyLoadTest, AFailedCallbackHearsOfTheFailureWithTheSameSet)
{
    RecordingCallback refusing(log, "refusing");
    refusing.answer = false;
    RecordingCallback willing(log, "willing");
    manager->AddLazyLoad(Pending(&refusing));
    manager->AddLazyLoad(Pending(&willing));
    // The clock stands still, so one update serves both sets. The refusing one was queued first
    // and therefore comes last, its failure straight after its refusal.
    manager->Update();
    EXPECT_EQ(log, (std::vector<std::string>{"willing loaded 2", "refusing loaded 1", "refusing failed 1"}));
}

TEST_F(SceneManagerLazyLoadTest, ASetLeavesTheQueueBeforeItsCallbackRuns)
{
    RecordingCallback first(log, "first");
    RecordingCallback second(log, "second");
    RecordingCallback added(log, "added");
    // Set 2 is told first, with only set 1 still queued. Its own id is gone from the queue, so the
    // cancel removes nothing and the count stays 1.
    second.onLoaded = [&](ManagerLoadData& data) {
        // Cancelling the set being told must not take another one with it.
        manager->CancelLazyLoad(data.id);
        EXPECT_EQ(manager->GetQueuedLazyLoadCount(), 1u);
        // The new set gets id 3 and is now the newest, so the running update serves it before set
        // 1.
        manager->AddLazyLoad(Pending(&added));
    };
    manager->AddLazyLoad(Pending(&first));
    manager->AddLazyLoad(Pending(&second));
    manager->Update();
    EXPECT_EQ(log, (std::vector<std::string>{"second loaded 2", "added loaded 3", "first loaded 1"}));
    EXPECT_FALSE(OnHeartbeat());
}

TEST_F(SceneManagerLazyLoadTest, AReleasedControlTakesItsSetsWithIt)
{
    RecordingCallback staying(log, "staying");
    {
        RecordingCallback leaving(log, "leaving");
        manager->AddLazyLoad(Pending(&leaving));
        manager->AddLazyLoad(Pending(&staying));
        manager->AddLazyLoad(Pending(&leaving));
        // Sets 1 and 3 belong to this callback. Its destructor must take them out of the queue, or
        // the update below would call an object that no longer exists.
        EXPECT_EQ(leaving.GetQueuedSetCount(), 2u);
    }
    EXPECT_EQ(manager->GetQueuedLazyLoadCount(), 1u);
    manager->Update();
    EXPECT_EQ(log, (std::vector<std::string>{"staying loaded 2"}));
    // The callback's own count falls when a set is told, not only when one is cancelled.
    EXPECT_EQ(staying.GetQueuedSetCount(), 0u);
}

TEST_F(SceneManagerLazyLoadTest, CancellingTheOnlySetLeavesTheHeartbeat)
{
    RecordingCallback callback(log, "thumb");
    const u32 id = manager->AddLazyLoad(Pending(&callback));
    // An id that was never given out, here 8, is ignored and leaves the queued set alone.
    manager->CancelLazyLoad(id + 7);
    EXPECT_EQ(manager->GetQueuedLazyLoadCount(), 1u);
    manager->CancelLazyLoad(id);
    EXPECT_EQ(manager->GetQueuedLazyLoadCount(), 0u);
    EXPECT_FALSE(OnHeartbeat());
    // Cancelling the same id again and updating with an empty queue both do nothing.
    manager->CancelLazyLoad(id);
    manager->Update();
    EXPECT_TRUE(log.empty());
}

TEST_F(SceneManagerLazyLoadTest, SetsLoadedMeanwhileAreToldInTheSameTick)
{
    RecordingCallback callback(log, "thumb");
    callback.onLoaded = [this](ManagerLoadData&) { clock.AdvanceMilliseconds(5); };
    ManagerLoadData red;
    red.materialIDs.Append(SmallLibrary::kRed);
    red.callback = &callback;
    // Red has to be queued before its material is loaded; otherwise the set would be told at once
    // and get no id.
    manager->AddLazyLoad(red);
    manager->AddLazyLoad(Pending(&callback));
    // The newest uses the whole budget; the older one is loaded by then and is told too.
    ASSERT_TRUE(manager->GetMaterial(SmallLibrary::kRed, 0));
    // Set 2 moves the clock 5 ms, past the 3 ms budget. Set 1 is still told because nothing is
    // left to load for it.
    manager->Update();
    EXPECT_EQ(log, (std::vector<std::string>{"thumb loaded 2", "thumb loaded 1"}));
}

TEST_F(SceneManagerLazyLoadTest, LoadingAtOnceStopsAtTheFirstMissingResource)
{
    RecordingCallback callback(log, "thumb");
    ManagerLoadData data;
    data.AddDesignID(3068);
    data.AddDesignID(63141);
    data.materialIDs.Append(SmallLibrary::kRed);
    data.decorationIDs.Append(SmallLibrary::kDecoration);
    data.callback = &callback;
    // Loads without the queue and tells the callback once. The set mixes a rigid design, a
    // flexible one, a material and a decoration, so each kind of resource is covered.
    EXPECT_TRUE(manager->LoadLazyLoadData(data));
    // Asking whether a set is loaded does not tell the callback: the log still has one entry.
    EXPECT_TRUE(manager->IsLazyLoadDataLoaded(data));
    EXPECT_EQ(log.size(), 1u);

    data.materialIDs.Append(kUnknownMaterial);
    EXPECT_FALSE(manager->LoadLazyLoadData(data));
    EXPECT_EQ(log.size(), 1u) << "the callback hears nothing of a failed load";
}

TEST(LazyLoadDataTest, IdsAreAddedOnceAndZeroOnlyAsADesign)
{
    ManagerLoadData data;
    // Zero and repeats are dropped and the order is kept, so 0, 5, 5, 7 leaves 5, 7.
    data.AddMaterialIDs(BasicArray<u32>{0, 5, 5, 7});
    data.AddDecorationIDs(BasicArray<u32>{0, 3, 3});
    // Design 0 is accepted, but the second request adds nothing.
    data.AddDesignID(0);
    data.AddDesignID(0);
    EXPECT_EQ(data.materialIDs, (BasicArray<u32>{5, 7}));
    EXPECT_EQ(data.decorationIDs, (BasicArray<u32>{3}));
    EXPECT_EQ(data.designIDs, (BasicArray<u32>{0}));
}

} // namespace
} // namespace VARO
