/*
 * Tests how a building instruction is generated, replayed and stepped through. The navigation
 * tests write event lists by hand: Open builds a tower model and numbers its bricks, Substep
 * registers groups, and Play installs the whole model's list, replays it and rewinds. Lists of
 * substeps must be in the event map before Play, because the replay and the step count take them
 * in. The generation tests instead run a real program over shipped and seeded models and check
 * that the bricks are covered and that none floats.
 */
#include "BITestSupport.h"
#include "NoFloatingBrickCheck.h"
#include "ShippedTemplates.h"

#include "KIVLib/BuildingInstructions/BGAutomaticApplication.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIBrickRepository.h"
#include "KIVLib/BuildingInstructions/BIBrickSubstep.h"
#include "KIVLib/BuildingInstructions/BIEventBrick.h"
#include "KIVLib/BuildingInstructions/BIEventStep.h"
#include "KIVLib/BuildingInstructions/BIPlacementScene.h"
#include "KIVLib/BuildingInstructions/BIProgramGeneric.h"
#include "KIVLib/BuildingInstructions/BIStorage.h"
#include "Support/BrickNumbers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace VARO::Testing {
namespace {

constexpr float GuideBrickHeight = 0.96f;
constexpr float GuideBrickLength = 3.2f;
constexpr u32 GuideFigure = 75107;
constexpr u32 GuideBaseplate = 3811;

struct ProgressRecorder : BGAutomaticApplicationObserver
{
    void OnProgress(float fraction) override
    {
        fractions.push_back(fraction);
        // The fraction is stored before the hook runs, so a report during which the hook cancels
        // still appears in the record.
        if (onProgress)
            onProgress(fraction);
    }
    void OnStepsUpdated() override { ++stepsUpdated; }
    void OnPositionChanged(bool atStepBoundary) override { boundaries.push_back(atStepBoundary); }

    std::vector<float> fractions;
    std::vector<bool> boundaries;
    int stepsUpdated = 0;
    std::function<void(float)> onProgress;
};

RefPointer<BIFilter> GenericProgram()
{
    return Make<BIProgramGeneric>(true, true, 0.5f, 0.5f, 0.5f);
}

// Towers of 2x4 bricks standing apart, one brick on the other; every tower is one assembly.
struct TowerModel
{
    explicit TowerModel(std::vector<u32> heights)
    {
        float x = 0.0f;
        for (u32 height : heights)
        {
            for (u32 level = 0; level < height; ++level)
                stored.push_back(world.Add(*tree, Brick2x4, PlacedAt(Vector3(x, GuideBrickHeight * level, 0.0f))));
            // Towers stand 20 apart, far more than the 3.2 length of a brick, so they cannot touch
            // and each stays an assembly of its own.
            x += 20.0f;
        }
        world.Load(*tree);
    }

    InstructionScene world;
    // Keeps the stored bricks alive for the raw pointers in the next member. Those run tower by
    // tower, bottom to top: heights {2, 1} give bricks 1 and 2 in the first tower and 3 in the
    // second.
    RefPointer<StorageScene2> tree{new StorageScene2};
    std::vector<StorageScene2::Brick*> stored;
};

// An application over towers whose instruction the test writes as lists of bricks by number,
// 0 standing for a step marker; GenerateAll then replays it.
class GuideNavigationTest : public ::testing::Test
{
protected:
    // Appends to the brick list without clearing it, so a test that opens several models must
    // clear bricks and substeps first. A failed ASSERT in here only returns from this helper,
    // which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void Open(std::vector<u32> heights)
    {
        model = std::make_unique<TowerModel>(heights);
        application = Make<BGAutomaticApplication>(nullptr);
        application->Initialize(model->world.scene.Get(), nullptr);
        for (StorageScene2::Brick* stored : model->stored)
        {
            Brick* placed = model->world.BrickOf(stored);
            // Events refer to the repository's primitives, not to scene bricks. Each placed brick
            // is represented by the first element of its first part.
            bricks.push_back(application->GetRepository().GetPrimitive(
                placed->GetParts()[0]->GetElements()[0].Get(), false));
            ASSERT_TRUE(bricks.back());
        }
        observer = Make<ProgressRecorder>();
        observer->Connect(application.Get());
    }

    // Bricks numbered from 1; 0 is a step marker.
    BIEvent::EventList List(std::initializer_list<u32> items, StorageScene2::Camera* firstCamera = nullptr)
    {
        BIEvent::EventList list;
        bool cameraGiven = false;
        for (u32 item : items)
        {
            if (item == 0)
            {
                // Only the first marker of the list gets the camera; later ones are made with
                // null.
                list.Append(Make<BIEventStep>(cameraGiven ? nullptr : firstCamera));
                cameraGiven = true;
            }
            else
            {
                list.Append(Make<BIEventBrick>(BrickAt(item)));
            }
        }
        return list;
    }

    BIBrick* BrickAt(u32 item) const
    {
        // Item 1 is bricks[0] and item 100 is substeps[0]. The ranges stay apart as long as a
        // model has fewer than 100 bricks, and a substep must be registered before a list can name
        // it.
        return item >= 100 ? substeps[item - 100] : static_cast<BIBrick*>(bricks[item - 1]);
    }

    // A substep of the bricks, numbered 100 and up in List.
    u32 Substep(std::initializer_list<u32> members)
    {
        BIBrick::PrimitiveSet set;
        for (u32 member : members)
            set.Insert(bricks[member - 1]);
        // The repository supplies the brick that stands for this set. Its pointer matters
        // afterwards, because it is the key under which the substep's own list goes into the event
        // map.
        BIBrick* made = application->GetRepository().FindSubstepContaining(set);
        substeps.push_back(static_cast<BIBrickSubstep*>(made));
        // The number is taken after the push, so the first substep is 100 and the second 101.
        return 100 + static_cast<u32>(substeps.size()) - 1;
    }

    void Play(const BIEvent::EventList& top)
    {
        // The null key stands for the whole model. Lists of substeps sit in the same map under
        // their substep brick.
        application->GetSubstepEventMap()[nullptr] = top;
        ASSERT_EQ(application->GenerateAll(), 0);
        // The tests count positions from 0, so the replay is rewound. Notifying with true then
        // makes the application recount the steps of the new lists.
        application->Rewind();
        application->NotifyChanged(true);
    }

    // The numbers of the events' bricks, 0 for an event without one.
    std::vector<u32> Numbers(const BIEvent::EventList& events) const
    {
        std::vector<u32> numbers;
        for (const RefPointer<BIEvent>& event : events)
            numbers.push_back(NumberOf(event.Get()));
        return numbers;
    }

    u32 NumberOf(const BIEvent* event) const
    {
        // A null event and a step marker both give 0, so a test that must tell them apart compares
        // the pointer instead.
        if (!event || !event->GetBrick())
            return 0;
        for (u32 i = 0; i < bricks.size(); ++i)
        {
            if (bricks[i] == event->GetBrick())
                return i + 1;
        }
        for (u32 i = 0; i < substeps.size(); ++i)
        {
            if (substeps[i] == event->GetBrick())
                return 100 + i;
        }
        // Lies outside both number ranges, so an unexpected brick shows up as a mismatch and not
        // as a valid number.
        return 999;
    }

    std::unique_ptr<TowerModel> model;
    RefPointer<BGAutomaticApplication> application;
    RefPointer<ProgressRecorder> observer;
    // Raw pointers obtained from the current application's repository; they are of no use once
    // Open has replaced the application.
    std::vector<BIBrickPrimitive*> bricks;
    std::vector<BIBrickSubstep*> substeps;
    RefPointer<StorageScene2::Camera> camera{new StorageScene2::Camera};
};

TEST_F(GuideNavigationTest, NextPartPassesStepMarkersTakingTheirCamera)
{
    ASSERT_NO_FATAL_FAILURE(Open({4}));
    Play(List({0, 1, 0, 2}, camera.Get()));
    EXPECT_EQ(application->GetStepCount(), 2u);
    RefPointer<StorageScene2::Camera> seen;
    EXPECT_EQ(NumberOf(application->NextPart(true, &seen)), 1u);
    EXPECT_EQ(seen.Get(), camera.Get());
    EXPECT_EQ(NumberOf(application->NextPart(true, &seen)), 2u);
    // A position counts applied events, markers included: marker, brick 1, marker, brick 2 make 4.
    // At the end a further move returns null and leaves the position alone.
    EXPECT_EQ(application->GetPosition(), 4);
    EXPECT_EQ(application->NextPart(true, &seen), nullptr);
    EXPECT_EQ(application->GetPosition(), 4);

    EXPECT_EQ(NumberOf(application->PreviousPart(true, &seen)), 2u);
    // Going back undoes the brick at index 3 and then passes the marker at index 2, so the
    // position drops from 4 to 2 in one move.
    EXPECT_EQ(application->GetPosition(), 2);
    EXPECT_EQ(NumberOf(application->PreviousPart(true, &seen)), 1u);
    EXPECT_EQ(application->GetPosition(), 0);
    EXPECT_TRUE(application->IsAtStart());
}

TEST_F(GuideNavigationTest, AMovedSceneMakesTheNextMoveOnlyClearTheFlag)
{
    ASSERT_NO_FATAL_FAILURE(Open({4}));
    Play(List({0, 1, 2, 0, 3, 4}));
    for (bool forward : {true, false})
    {
        // The backward round starts at the end, where there is something to undo and where IsAtEnd
        // would otherwise be true.
        if (!forward)
            application->FastForward();
        const int before = application->GetPosition();
        application->OnElementsMoved();
        EXPECT_FALSE(application->IsAtEnd());
        // Null here does not mean that the list is exhausted: the first move after the notice is
        // used up without changing the position, and the same call made again moves.
        EXPECT_EQ(forward ? application->NextPart(true, nullptr) : application->PreviousPart(true, nullptr), nullptr);
        EXPECT_EQ(application->GetPosition(), before);
        EXPECT_NE(forward ? application->NextPart(true, nullptr) : application->PreviousPart(true, nullptr), nullptr);
    }
}

TEST_F(GuideNavigationTest, MoveToAppliesThroughTheEventAtTheIndex)
{
    ASSERT_NO_FATAL_FAILURE(Open({4}));
    Play(List({0, 1, 2, 0, 3, 4}));
    struct Case
    {
        int from;
        int index;
        int position;
        u32 undone;
        u32 applied;
    };
    // The index names the last event that stays applied, so the position becomes index + 1. From 5
    // to index 1 the events at 4, 3 and 2 are undone, which leaves position 2; from 0 to index 4
    // five events are applied, markers among them.
    for (const Case& move : {Case{2, 1, 2, 0, 0}, Case{2, 2, 3, 0, 1}, Case{0, 4, 5, 0, 5}, Case{5, 1, 2, 3, 0}})
    {
        BIEvent::EventList none;
        // Brings the application to the starting position; from 0 this is MoveTo(-1), with nothing
        // applied. The event lists of this move are of no interest.
        application->MoveTo(move.from - 1, none, none);
        ASSERT_EQ(application->GetPosition(), move.from);
        BIEvent::EventList undone;
        BIEvent::EventList applied;
        BIEvent* last = application->MoveTo(move.index, undone, applied);
        EXPECT_EQ(application->GetPosition(), move.position) << move.from << " to " << move.index;
        EXPECT_EQ(undone.GetSize(), move.undone);
        EXPECT_EQ(applied.GetSize(), move.applied);
        EXPECT_EQ(last, application->PeekEvent(0));
    }
}

TEST_F(GuideNavigationTest, StepsGoIntoAndOutOfSubsteps)
{
    ASSERT_NO_FATAL_FAILURE(Open({5}));
    const u32 inner = Substep({1, 2});
    application->GetSubstepEventMap()[substeps[0]] = List({0, 1, 2});
    Play(List({0, inner, 0, 3, 4, 0, 5}));
    // The substep's list counts its own step, the first brick of the whole model's list one more.
    EXPECT_EQ(application->GetStepCount(), 4u);

    BIEvent::EventList events;
    // The first step goes straight into the substep and places its bricks there. The substep's own
    // event in the outer list is still to come.
    ASSERT_TRUE(application->NextStep(events, nullptr));
    EXPECT_EQ(Numbers(events), (std::vector<u32>{1, 2}));
    EXPECT_TRUE(application->IsInSubstep());
    EXPECT_EQ(application->GetCurrentStepNumber(), 0u);

    events.Clear();
    // Leaving the substep is a step of its own, which reports just the substep's event. Position 2
    // counts in the outer list again: the marker and that event.
    ASSERT_TRUE(application->NextStep(events, nullptr));
    EXPECT_EQ(Numbers(events), (std::vector<u32>{inner}));
    EXPECT_FALSE(application->IsInSubstep());
    EXPECT_EQ(application->GetPosition(), 2);

    events.Clear();
    ASSERT_TRUE(application->NextStep(events, nullptr));
    EXPECT_EQ(Numbers(events), (std::vector<u32>{3, 4}));
    application->UpdateCurrentStepNumber();
    EXPECT_EQ(application->GetCurrentStepNumber(), 3u);

    events.Clear();
    ASSERT_TRUE(application->PreviousStep(events, nullptr));
    // Undone events are reported in the order of undoing, the last brick first.
    EXPECT_EQ(Numbers(events), (std::vector<u32>{4, 3}));
    events.Clear();
    // Back over the substep's event opens it with all its bricks placed.
    application->PreviousStep(events, nullptr);
    EXPECT_TRUE(application->IsInSubstep());
    // The position now refers to the substep's list, where the marker and two bricks make 3.
    EXPECT_EQ(application->GetPosition(), 3);
    EXPECT_EQ(application->GetCollisionScene()->GetPrimitives().GetSize(), 2u);
}

TEST_F(GuideNavigationTest, PartsGoIntoAndOutOfSubsteps)
{
    ASSERT_NO_FATAL_FAILURE(Open({4}));
    const u32 inner = Substep({1, 2});
    application->GetSubstepEventMap()[substeps[0]] = List({0, 1, 0, 2});
    Play(List({0, inner, 0, 3, 4}));
    std::vector<u32> forward;
    while (BIEvent* event = application->NextPart(true, nullptr))
        forward.push_back(NumberOf(event));
    // The substep's event follows the parts inside it, since it is applied on the way out.
    EXPECT_EQ(forward, (std::vector<u32>{1, 2, inner, 3, 4}));
    EXPECT_TRUE(application->IsAtEnd());

    BIEvent::EventList none;
    application->MoveTo(1, none, none);
    ASSERT_EQ(application->GetPosition(), 2);
    // Back over the substep: it opens at its end and the move itself reports nothing.
    EXPECT_EQ(application->PreviousPart(true, nullptr), nullptr);
    EXPECT_TRUE(application->IsInSubstep());
    EXPECT_EQ(application->GetPosition(), 4);
    EXPECT_EQ(NumberOf(application->PreviousPart(true, nullptr)), 2u);
    // Passing the substep's first marker back leaves it, and the marker before it too.
    EXPECT_EQ(NumberOf(application->PreviousPart(true, nullptr)), 1u);
    EXPECT_FALSE(application->IsInSubstep());
    EXPECT_EQ(application->GetPosition(), 0);
    EXPECT_EQ(application->PreviousPart(true, nullptr), nullptr);
    // At the very start the same null leaves the position at 0, and no substep is opened.
    EXPECT_EQ(application->GetPosition(), 0);
}

TEST_F(GuideNavigationTest, EnterAndLeaveSubstepMoveALevel)
{
    ASSERT_NO_FATAL_FAILURE(Open({4}));
    const u32 inner = Substep({1, 2});
    application->GetSubstepEventMap()[substeps[0]] = List({0, 1, 2});
    Play(List({0, inner, 0, 3, 4}));
    // At the top level there is nothing to leave, so the call returns null.
    EXPECT_FALSE(application->LeaveSubstep(nullptr));
    // The next event is still the marker, yet the substep behind it is entered. The path then has
    // two entries, the whole model and the substep, and the position restarts at 0 in the inner
    // list.
    ASSERT_TRUE(application->EnterSubstep());
    EXPECT_EQ(application->GetSubstepPath().GetSize(), 2u);
    EXPECT_EQ(application->GetPosition(), 0);
    // Fails because the inner list holds only plain bricks and no further substep.
    EXPECT_FALSE(application->EnterSubstep());
    application->FastForward();
    EXPECT_EQ(NumberOf(application->LeaveSubstep(nullptr)), inner);
    EXPECT_EQ(application->GetSubstepPath().GetSize(), 1u);
    // Leaving applies the substep's event in the outer list, so the position is 2, behind the
    // marker and that event.
    EXPECT_EQ(application->GetPosition(), 2);
}

TEST_F(GuideNavigationTest, StepNumbersCountFlatAndNestedInstructions)
{
    struct Case
    {
        const char* name;
        bool nested;
        std::vector<int> numbers;
    };
    // A list's first brick and every marker after its first event begin a step; a substep
    // right after a marker shares that marker's step.
    for (const Case& instruction : {Case{"flat", false, {0, 0, 1, 1, 2, 2, 3, 3}},
                                    Case{"nested", true, {0, 0, 1, 1, 2, 4, 5, 5}}})
    {
        SCOPED_TRACE(instruction.name);
        // Open only appends, so without clearing, number 1 would still mean a brick of the
        // previous round's application.
        bricks.clear();
        substeps.clear();
        ASSERT_NO_FATAL_FAILURE(Open({6}));
        if (instruction.nested)
        {
            const u32 inner = Substep({3, 4});
            application->GetSubstepEventMap()[substeps[0]] = List({0, 3, 0, 4});
            Play(List({0, 1, 2, 0, inner, 0, 5, 6}));
            EXPECT_EQ(application->GetStepCount(), 5u);
        }
        else
        {
            Play(List({0, 1, 2, 0, 3, 0, 4, 5, 6}));
            EXPECT_EQ(application->GetStepCount(), 3u);
        }
        std::vector<int> numbers;
        for (int position = 0; position < static_cast<int>(instruction.numbers.size()); ++position)
        {
            BIEvent::EventList none;
            application->MoveTo(position - 1, none, none);
            // The number is refreshed after each move, before it is read.
            application->UpdateCurrentStepNumber();
            numbers.push_back(static_cast<int>(application->GetCurrentStepNumber()));
        }
        EXPECT_EQ(numbers, instruction.numbers);
        if (instruction.nested)
        {
            BIEvent::EventList none;
            // Position 4 lies just before the substep's event. Inside, the marker and the first
            // brick give step 2, the same number as the outer marker before the substep.
            application->MoveTo(3, none, none);
            ASSERT_TRUE(application->EnterSubstep());
            application->MoveTo(1, none, none);
            application->UpdateCurrentStepNumber();
            EXPECT_EQ(application->GetCurrentStepNumber(), 2u);
        }
    }
}

TEST_F(GuideNavigationTest, EnteringASubassemblyDependsOnTheAssemblyCount)
{
    struct Case
    {
        std::vector<u32> towers;
        bool entered;
    };
    // The substep is bricks 1 and 2 in both shapes. With one tower it is part of the only assembly
    // and counts as a subassembly; with towers of 2 and 1 it is the whole first tower, and
    // entering it does not count.
    for (const Case& shape : {Case{{3}, true}, Case{{2, 1}, false}})
    {
        bricks.clear();
        substeps.clear();
        ASSERT_NO_FATAL_FAILURE(Open(shape.towers));
        EXPECT_EQ(application->GetAssemblyCount(), shape.towers.size());
        const u32 inner = Substep({1, 2});
        application->GetSubstepEventMap()[substeps[0]] = List({0, 1, 2});
        Play(List({0, inner, 0, 3}));
        // Sets the level against which entering and leaving are judged, so nothing counts as
        // entered right after it. It is set again inside the substep before the way out is tested.
        application->MarkGeneratorLevel();
        EXPECT_FALSE(application->HasEnteredSubassembly());
        ASSERT_TRUE(application->EnterSubstep());
        EXPECT_EQ(application->HasEnteredSubassembly(), shape.entered);
        application->MarkGeneratorLevel();
        application->FastForward();
        application->LeaveSubstep(nullptr);
        EXPECT_EQ(application->HasLeftSubassembly(), shape.entered);
    }
}

TEST_F(GuideNavigationTest, NotifyChangedCountsAndTellsTheObservers)
{
    ASSERT_NO_FATAL_FAILURE(Open({2}));
    Play(List({0, 1, 0, 2}));
    // Play has already notified once, and that entry must not be counted.
    observer->boundaries.clear();
    application->NextPart(true, nullptr);
    application->NotifyChanged(false);
    application->NextPart(true, nullptr);
    application->NotifyChanged(false);
    // After brick 1 the next event is a marker, which counts as a step boundary. After brick 2 the
    // list is at its end, which does not.
    EXPECT_EQ(observer->boundaries, (std::vector<bool>{true, false}));
    application->GetSubstepEventMap().Clear();
    // Passing true makes the application count again from the lists. With the map emptied, both
    // the count and the current number fall to 0, whereas the moves above pass false.
    application->NotifyChanged(true);
    EXPECT_EQ(application->GetStepCount(), 0u);
    EXPECT_EQ(application->GetCurrentStepNumber(), 0u);
}

TEST_F(GuideNavigationTest, TakingTheNextEventKeepsOneUnknownEventAtTheEnd)
{
    ASSERT_NO_FATAL_FAILURE(Open({3}));
    Play(List({0, 1, 2, 3}));
    application->NextPart(true, nullptr);
    application->NextPart(true, nullptr);
    // Two moves have applied the marker and bricks 1 and 2. With false the event after the
    // position is taken, brick 3; with true, below, the one just before it, brick 2.
    RefPointer<BIEvent> taken = application->TakeNextEvent(false, true);
    EXPECT_EQ(NumberOf(taken.Get()), 3u);
    taken = application->TakeNextEvent(true, true);
    EXPECT_EQ(NumberOf(taken.Get()), 2u);
    BIEvent::EventList left;
    application->GetCurrentGenerator()->CopyEvents(left);
    // Four events less the two taken leave the marker and brick 1, and one unknown event closes
    // the list. Taking twice does not add a second one.
    ASSERT_EQ(left.GetSize(), 3u);
    EXPECT_EQ(left[2]->GetKind(), BIEvent::UnknownKind);
}

TEST_F(GuideNavigationTest, ConsecutiveMarkersMergeKeepingTheCamera)
{
    ASSERT_NO_FATAL_FAILURE(Open({3}));
    const u32 inner = Substep({2, 3});
    BIEvent::EventList top = List({0, 0, 0, 1, 0, inner});
    // The camera sits on the last of three markers in a row, so a merge that simply kept the first
    // marker would lose it.
    static_cast<BIEventStep*>(top[2].Get())->SetCamera(camera.Get());
    application->GetSubstepEventMap()[substeps[0]] = List({0, 0, 2, 3});
    Play(top);
    application->ApplyTopLevelEvents();
    const BIEvent::EventList& merged = application->GetTopLevelEvents();
    EXPECT_EQ(Numbers(merged), (std::vector<u32>{0, 1, 0, inner}));
    EXPECT_EQ(static_cast<BIEventStep*>(merged[0].Get())->GetCamera(), camera.Get());
    // Substep lists are merged too, not just the whole model's: two leading markers become one.
    EXPECT_EQ(Numbers(application->GetSubstepEventMap()[substeps[0]]), (std::vector<u32>{0, 2, 3}));
    EXPECT_EQ(application->GetCurrentGenerator()->GetEventCount(), 4u);
}

TEST_F(GuideNavigationTest, AStoredInstructionIsReplayedNotRegenerated)
{
    ASSERT_NO_FATAL_FAILURE(Open({4}));
    const u32 inner = Substep({1, 2});
    application->GetSubstepEventMap()[substeps[0]] = List({0, 1, 2});
    Play(List({0, inner, 0, 3, 0, 4}));
    RefPointer<BIStorage> storage = Make<BIStorage>();
    ASSERT_TRUE(application->SaveToStorage(*storage));
    ASSERT_FALSE(storage->IsEmpty());
    // Saving also ends the current generator, so the application cannot be stepped on from here
    // without a new one.
    EXPECT_FALSE(application->HasGenerator());

    RefPointer<BGAutomaticApplication> reader = Make<BGAutomaticApplication>(nullptr);
    RefPointer<ProgressRecorder> progress = Make<ProgressRecorder>();
    progress->Connect(reader.Get());
    reader->Initialize(model->world.scene.Get(), storage.Get());
    reader->SetProgram(GenericProgram());
    EXPECT_EQ(reader->GenerateAll(), 0);
    // A replay reports just these three fractions, and they are compared as exact floats.
    EXPECT_EQ(progress->fractions, (std::vector<float>{0.33f, 0.66f, 1.0f}));
    std::vector<u32> kinds;
    // Kinds are compared instead of pointers, because the reader builds bricks in its own
    // repository and shares none with the application that saved them.
    for (const RefPointer<BIEvent>& event : reader->GetTopLevelEvents())
        kinds.push_back(event->GetBrick() ? event->GetBrick()->GetKind() : 0);
    EXPECT_EQ(kinds, (std::vector<u32>{0, BIBrick::SubstepKind, 0, BIBrick::PrimitiveKind, 0, BIBrick::PrimitiveKind}));

    RefPointer<BGAutomaticApplication> cancelled = Make<BGAutomaticApplication>(nullptr);
    RefPointer<ProgressRecorder> stopping = Make<ProgressRecorder>();
    // Cancels at the first report already. The replay still gets to 0.66 before it stops, so 1.0
    // is never reported and the result is -1.
    stopping->onProgress = [&](float) { cancelled->Cancel(); };
    stopping->Connect(cancelled.Get());
    cancelled->Initialize(model->world.scene.Get(), storage.Get());
    EXPECT_EQ(cancelled->GenerateAll(), -1);
    EXPECT_EQ(stopping->fractions, (std::vector<float>{0.33f, 0.66f}));
}

// Substep lists that lead back into their own substep, however they came to be, are never
// entered from inside themselves: stepping stops where the chain would close.
TEST_F(GuideNavigationTest, NoChainOfSubstepsReentersItself)
{
    struct Case
    {
        const char* name;
        // Fills the substeps' lists and gives the whole model's list.
        std::function<BIEvent::EventList()> lists;
    };
    // Lists are made by functions, not stored as values, because they need the bricks and substeps
    // of the application that Open creates for each case.
    const std::vector<Case> cases = {
        {"a substep that holds itself",
         [this] {
             const u32 inner = Substep({1, 2});
             application->GetSubstepEventMap()[substeps[0]] = List({0, 1, 0, inner});
             return List({0, inner, 0, 3, 0, 4});
         }},
        {"two substeps that hold each other",
         [this] {
             const u32 inner = Substep({1, 2});
             const u32 outer = Substep({1, 2, 3});
             // Substep 100 holds 101 and 101 holds 100, so following the lists blindly would go
             // round for ever.
             application->GetSubstepEventMap()[substeps[0]] = List({0, outer});
             application->GetSubstepEventMap()[substeps[1]] = List({0, inner, 0, 3});
             return List({0, outer, 0, 4});
         }},
        {"the whole model as one substep",
         [this] {
             // This substep has the same set of bricks as the whole model, so a lookup by set
             // could mistake one for the other.
             const u32 whole = Substep({1, 2, 3, 4});
             application->GetSubstepEventMap()[substeps[0]] = List({0, 1, 0, 2, 0, 3, 0, 4});
             return List({0, whole});
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        bricks.clear();
        substeps.clear();
        ASSERT_NO_FATAL_FAILURE(Open({4}));
        ASSERT_NO_FATAL_FAILURE(Play(c.lists()));
        BIEvent::EventList applied;
        u32 steps = 0;
        // The cap of 20 turns an endless chain into a failed expectation instead of a hanging
        // test.
        while (steps < 20 && application->NextStep(applied, nullptr))
            ++steps;
        EXPECT_LT(steps, 20u);
        // Three levels are enough for the deepest case: the whole model, the outer substep and the
        // inner one.
        EXPECT_LE(application->GetGeneratorDepth(), 3u);
        u32 parts = 0;
        // Continues by parts from wherever stepping by steps came to rest, so both ways of moving
        // have to stop.
        while (parts < 20 && application->NextPart(true, nullptr))
            ++parts;
        EXPECT_LT(parts, 20u);
    }
    // The whole model's list is not taken for the substep of all its bricks when that
    // substep has a list of its own.
    EXPECT_EQ(Numbers(application->GetSubstepEventMap()[substeps[0]]), (std::vector<u32>{0, 1, 0, 2, 0, 3, 0, 4}));
}

TEST_F(GuideNavigationTest, SavingWithoutAGenerationClearsTheStorage)
{
    ASSERT_NO_FATAL_FAILURE(Open({2}));
    RefPointer<BIStorage> storage = Make<BIStorage>();
    // A name is set first so that the clearing can be observed; a new storage would pass the
    // checks without it.
    storage->SetName("old");
    application->SaveToStorage(*storage);
    EXPECT_TRUE(storage->IsEmpty());
    EXPECT_TRUE(storage->GetName().IsEmpty());
}

TEST(GuideGenerationTest, AOneBrickModelIsAStepAndItsBrick)
{
    TowerModel model({1});
    RefPointer<BGAutomaticApplication> application = Make<BGAutomaticApplication>(nullptr);
    application->Initialize(model.world.scene.Get(), nullptr);
    application->SetProgram(GenericProgram());
    EXPECT_EQ(application->GenerateAll(), 0);
    const BIEvent::EventList& top = application->GetTopLevelEvents();
    ASSERT_EQ(top.GetSize(), 2u);
    EXPECT_EQ(top[0]->GetKind(), BIEvent::StepKind);
    // Even a single brick gets a step marker before it, but the marker carries no camera.
    EXPECT_EQ(static_cast<BIEventStep*>(top[0].Get())->GetCamera(), nullptr);
    EXPECT_EQ(top[1]->GetKind(), BIEvent::BrickKind);
}

TEST(GuideGenerationTest, ProgressIsSizedByBricksAndAnalyserSteps)
{
    struct Case
    {
        u32 bricks;
        u32 steps;
        u32 quantum;
        u32 total;
    };
    // The total is bricks + steps * quantum: 100 + 4 * 2 = 108 and 1000 + 9 * 6 = 1054. The
    // quantum is 1 even with no analyser steps, where the total is just the brick count.
    for (const Case& sizing : {Case{100, 4, 2, 108}, Case{100, 9, 1, 109}, Case{1000, 9, 6, 1054}, Case{7, 0, 1, 7}})
    {
        u32 quantum = 0;
        u32 total = 0;
        BGAutomaticApplication::SizeProgress(sizing.bricks, sizing.steps, quantum, total);
        EXPECT_EQ(quantum, sizing.quantum) << sizing.bricks << " bricks, " << sizing.steps << " steps";
        EXPECT_EQ(total, sizing.total) << sizing.bricks << " bricks, " << sizing.steps << " steps";
    }
}

// Generates a whole model's instruction as the generation host does.
::testing::AssertionResult GeneratesWithoutFloatingBricks(Scene* scene, bool expectFigure)
{
    RefPointer<BGAutomaticApplication> application = Make<BGAutomaticApplication>(nullptr);
    application->Initialize(scene, nullptr);
    application->SetProgram(GenericProgram());
    const int result = application->GenerateAll();
    application->ApplyTopLevelEvents();
    if (result < 0)
        return ::testing::AssertionFailure() << "generation failed";
    const BISubstepEventMap& lists = application->GetSubstepEventMap();
    // The null key holds the whole model's list; the other entries belong to substeps.
    BIEvent::EventList top = lists.Find(nullptr)->second;
    BIBrick::PrimitiveSet covered;
    // Collects the primitives that the top-level events place, with a substep's event standing for
    // the bricks in it. Comparing sizes with the repository's primitives then shows whether a
    // brick was left out.
    BIEvent::ApplyToBricks(top, covered);
    BIBrick::PrimitiveSet all;
    for (const RefPointer<BIBrick>& brick : application->GetRepository().GetBricks())
    {
        if (brick->IsPrimitive())
            all.Insert(static_cast<BIBrickPrimitive*>(brick.Get()));
    }
    if (covered.GetSize() != all.GetSize())
        return ::testing::AssertionFailure() << covered.GetSize() << " of " << all.GetSize() << " bricks placed";
    bool camera = false;
    bool figure = false;
    for (const auto& [substep, list] : lists)
    {
        for (const RefPointer<BIEvent>& event : list)
        {
            // A camera on one marker in any list is enough, be it the whole model's or a
            // substep's.
            if (event->GetKind() == BIEvent::StepKind && static_cast<BIEventStep*>(event.Get())->GetCamera())
                camera = true;
        }
        // The whole model's entry has a null substep, so the pointer is tested before its
        // attribute is read.
        if (substep && substep->GetAttribute(BIBrickSubstep::AttributeMannek))
            figure = true;
    }
    if (!camera)
        return ::testing::AssertionFailure() << "no camera event";
    // A figure is demanded only when the caller expects one; finding one in another model is no
    // failure.
    if (expectFigure && !figure)
        return ::testing::AssertionFailure() << "no figure substep";
    return HasNoFloatingBrick(lists);
}

TEST(GuideGenerationTest, EveryShippedTemplateIsGeneratedWithoutFloatingBricks)
{
    const int templates = ForEachShippedTemplate([](const StorageScene2& tree, const std::filesystem::path& path) {
        InstructionScene world;
        world.Load(tree);
        EXPECT_TRUE(GeneratesWithoutFloatingBricks(world.scene.Get(), false)) << path;
    });
    // The exact count keeps the test from passing when no template, or too few, were found. It has
    // to change along with the set of shipped templates.
    EXPECT_EQ(templates, 9);
}

// Seeded models of a few hundred bricks: walls in a running bond, towers, a figure on a
// baseplate.
TEST(GuideGenerationTest, GeneratedModelsAreGeneratedWithoutFloatingBricks)
{
    // One generator feeds all models in turn, so an extra draw changes the models after it. The
    // seed fixes the generator's output, but how the distribution maps it to a range is up to the
    // standard library, so sizes can differ between platforms.
    std::mt19937 random(116);
    auto between = [&](u32 low, u32 high) { return std::uniform_int_distribution<u32>(low, high)(random); };
    for (int wall = 0; wall < 2; ++wall)
    {
        InstructionScene world;
        RefPointer<StorageScene2> tree{new StorageScene2};
        const u32 rows = between(6, 12);
        const u32 columns = between(8, 14);
        for (u32 row = 0; row < rows; ++row)
        {
            for (u32 column = 0; column < columns; ++column)
            {
                // Odd rows are shifted by half a brick: row 1, column 2 lies at 6.4 + 1.6 = 8.0.
                // Bricks thus bridge the joints below them, which ties the columns into one
                // assembly.
                const float along = GuideBrickLength * column + (row % 2) * GuideBrickLength / 2;
                world.Add(*tree, Brick2x4, PlacedAt(Vector3(0.0f, GuideBrickHeight * row, along)));
            }
        }
        world.Load(*tree);
        // Without the overlap the columns would be separate assemblies and the wall would test the
        // same thing as the towers below.
        ASSERT_EQ(world.scene->GetHingedElements().GetSize(), 1u) << "the wall holds together";
        EXPECT_TRUE(GeneratesWithoutFloatingBricks(world.scene.Get(), false)) << rows << " x " << columns;
    }
    {
        InstructionScene world;
        RefPointer<StorageScene2> tree{new StorageScene2};
        const u32 towers = between(3, 6);
        for (u32 tower = 0; tower < towers; ++tower)
        {
            const u32 height = between(10, 30);
            // The bricks are stacked without overlap between towers and the towers stand 5 apart,
            // so the number of assemblies must equal the number of towers.
            for (u32 level = 0; level < height; ++level)
                world.Add(*tree, Brick2x2, PlacedAt(Vector3(5.0f * tower, GuideBrickHeight * level, 0.0f)));
        }
        world.Load(*tree);
        EXPECT_EQ(world.scene->GetHingedElements().GetSize(), towers);
        EXPECT_TRUE(GeneratesWithoutFloatingBricks(world.scene.Get(), false)) << towers << " towers";
    }
    {
        InstructionScene world;
        RefPointer<StorageScene2> tree{new StorageScene2};
        // The figure's parts as bricks of their own, where the assembly puts them, its feet
        // on the baseplate's studs.
        for (const BrickDatabase::Part& part : GetShippedLibrary()->GetBrick(GuideFigure)->parts)
            world.Add(*tree, part.designID, part.boneTransforms[0]);
        world.Add(*tree, GuideBaseplate, PlacedAt(Vector3(0.4f, -1.76f, 0.0f)));
        world.Load(*tree);
        // Confirms that the offsets really connect the feet to the plate. Otherwise the figure
        // would be an assembly of its own, and its separation from a plate would not be tested.
        ASSERT_EQ(world.scene->GetHingedElements().GetSize(), 1u) << "the figure stands on the baseplate";
        // The only model here that must also yield a figure substep.
        EXPECT_TRUE(GeneratesWithoutFloatingBricks(world.scene.Get(), true)) << "a figure on a baseplate";
    }
}

} // namespace
} // namespace VARO::Testing
