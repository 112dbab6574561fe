/*
 * Checks how a building instruction tells its observers about changes and how it holds its
 * storage. Observers write to one shared log, so a single comparison shows who was told, what they
 * were told and in which order. The other checks follow a storage that the test also holds itself,
 * through its reference count and its name.
 */
#include "KIVLib/BuildingInstructions/BI.h"

#include "KIVLib/BuildingInstructions/BuildingGuideObserver.h"

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

namespace VARO {
namespace {

// Writes each notification as a line such as "first true" to a log shared by several observers.
// The log is held by reference, so it must outlive the observer.
class GuideLog : public BuildingGuideObserver
{
public:
    GuideLog(std::vector<std::string>& sharedLog, const char* observerName)
        : log(sharedLog), name(observerName)
    {
    }

    void OnBuildingGuideChanged(bool hasInstruction) override
    {
        log.push_back(name + (hasInstruction ? " true" : " false"));
        // Disconnecting inside the notification changes the list of observers while it is being
        // gone through, which is the case the leaving test needs.
        if (leaveWhenTold)
            Disconnect();
    }

    std::vector<std::string>& log;
    std::string name;
    bool leaveWhenTold = false;
};

// With a count of 0 the storage exists but has no events, and the instruction then reports that it
// has none.
RefPointer<BIStorage> StorageWithEvents(u32 count)
{
    RefPointer<BIStorage> storage = Make<BIStorage>();
    for (u32 i = 0; i < count; ++i)
        storage->GetEvents().Append(Make<BIStorage::Step>());
    return storage;
}

TEST(BITest, ObserversHearEveryClearAndEveryStorageAlsoWhenNothingChanged)
{
    RefPointer<BI> instruction = Make<BI>();
    std::vector<std::string> log;
    RefPointer<GuideLog> first = Make<GuideLog>(log, "first");
    RefPointer<GuideLog> second = Make<GuideLog>(log, "second");
    first->Connect(instruction.Get());
    second->Connect(instruction.Get());
    const RefPointer<BIStorage> held = StorageWithEvents(1);
    struct Step
    {
        const char* what;
        std::function<void()> action;
        const char* heard;
    };
    // The steps build on each other: each one starts from the state the one before it left, so
    // their order matters.
    const std::vector<Step> steps = {
        {"clearing an empty instruction", [&] { instruction->Clear(); }, "false"},
        {"an empty storage", [&] { instruction->SetStorage(StorageWithEvents(0)); }, "false"},
        {"a storage with an event", [&] { instruction->SetStorage(held); }, "true"},
        {"the same storage again", [&] { instruction->SetStorage(held); }, "true"},
        {"clearing it", [&] { instruction->Clear(); }, "false"},
    };
    for (const Step& step : steps)
    {
        // Emptied before each action, so the comparison sees only what this action caused: one
        // line per observer, in the order they were connected.
        log.clear();
        step.action();
        EXPECT_EQ(log, (std::vector<std::string>{std::string("first ") + step.heard,
                                                 std::string("second ") + step.heard}))
            << step.what;
    }
}

TEST(BITest, AnObserverLeavingInItsNotificationSkipsNobody)
{
    RefPointer<BI> instruction = Make<BI>();
    std::vector<std::string> log;
    std::vector<RefPointer<GuideLog>> observers;
    for (const char* name : {"a", "b", "c"})
    {
        observers.push_back(Make<GuideLog>(log, name));
        observers.back()->Connect(instruction.Get());
    }
    observers[0]->leaveWhenTold = true;

    // The first observer still logs this change and then leaves, and the two after it must be told
    // all the same. The second Clear reaches only "b" and "c".
    instruction->Clear();
    EXPECT_EQ(log, (std::vector<std::string>{"a false", "b false", "c false"}));
    log.clear();
    instruction->Clear();
    EXPECT_EQ(log, (std::vector<std::string>{"b false", "c false"}));
}

TEST(BITest, SettingTheHeldStorageAgainKeepsItsCount)
{
    RefPointer<BI> instruction = Make<BI>();
    const RefPointer<BIStorage> held = StorageWithEvents(2);
    instruction->SetStorage(held);
    // Taken after the first call, so it already includes the instruction's own reference. Setting
    // the same storage again must neither add one nor drop one.
    const s32 count = held->GetRefCount();
    instruction->SetStorage(held);
    EXPECT_EQ(held->GetRefCount(), count);
    EXPECT_TRUE(instruction->HasInstruction());
    // The name is written through to the storage. Clear empties it there too, although the test
    // still holds that storage.
    instruction->SetName(String("House"));
    EXPECT_EQ(held->GetName(), String("House"));
    instruction->Clear();
    EXPECT_TRUE(held->GetName().IsEmpty());
    EXPECT_FALSE(instruction->HasInstruction());
}

} // namespace
} // namespace VARO
