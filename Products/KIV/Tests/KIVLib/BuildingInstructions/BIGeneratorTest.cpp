/*
 * Tests how a building order is generated, checked, edited and stepped through. Most tests
 * describe connections with a GraphShape, enter a substep of the host and give a generator a ready
 * list of events or let it find one. Orders are found by taking the model apart, so what is
 * removed first is built last; the expected lists depend on this reversal throughout. The cursor
 * divides applied events from those to come, and the scene must hold just what the applied ones
 * place. Larger models are checked for completeness and for floating bricks instead of for one
 * exact order.
 */
#include "BIGeneratorHost.h"
#include "BIGraphShape.h"
#include "BITestSupport.h"
#include "NoFloatingBrickCheck.h"
#include "ShippedTemplates.h"

#include "Base/TraceHook.h"
#include "KIVLib/BuildingInstructions/BICameraEventRecorder.h"
#include "KIVLib/BuildingInstructions/BIEventBrick.h"
#include "KIVLib/BuildingInstructions/BIEventStep.h"
#include "KIVLib/BuildingInstructions/BIGeneratorConstructive.h"
#include "KIVLib/BuildingInstructions/BIGeneratorDestructive.h"
#include "ModelIO/ModelLoaderQBZML5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace VARO::Testing {
namespace {

// A null entry stands for a step boundary without a camera, so a whole list with its steps can be
// written in one line. Both branches are converted to the base pointer because the conditional
// needs one common type.
BIEvent::EventList EventsOf(std::initializer_list<BIBrick*> bricks)
{
    BIEvent::EventList list;
    for (BIBrick* brick : bricks)
        list.Append(brick ? RefPointer<BIEvent>(Make<BIEventBrick>(brick))
                          : RefPointer<BIEvent>(Make<BIEventStep>(nullptr)));
    return list;
}

// A step boundary leaves a null in the result, so comparing two such lists also compares where
// their steps fall.
std::vector<BIBrick*> BricksOf(const BIEvent::EventList& list)
{
    std::vector<BIBrick*> bricks;
    for (const RefPointer<BIEvent>& event : list)
        bricks.push_back(event->GetBrick());
    return bricks;
}

BIEvent::EventList ListOf(const BIGenerator& generator)
{
    // The list is empty beforehand, so the result holds the events of this generator alone.
    BIEvent::EventList list;
    generator.CopyEvents(list);
    return list;
}

// The trace lines the action writes.
template <class Action> std::string TracedBy(Action action)
{
    // The new lines are cut off at the old length of the log, which works as long as the action
    // merely appends to it.
    const std::string before = GetTraceLog().ToUTF8().GetData();
    action();
    const std::string after = GetTraceLog().ToUTF8().GetData();
    return after.substr(before.size());
}

// The scene holds exactly the primitives of the applied events.
::testing::AssertionResult SceneMatchesAppliedEvents(BIGenerator& generator)
{
    // Compares the sizes first. With equal sizes it is enough that each expected primitive is
    // present, as then there can be no extra one in the scene.
    BIEvent::EventList applied;
    generator.CollectAppliedEvents(applied);
    BIBrick::PrimitiveSet expected;
    BIEvent::ApplyToBricks(applied, expected);
    const BIBrick::PrimitiveSet& present = generator.GetScene()->GetPrimitives();
    if (present.GetSize() != expected.GetSize())
        return ::testing::AssertionFailure()
               << present.GetSize() << " placed, " << expected.GetSize() << " applied";
    for (BIBrickPrimitive* primitive : expected)
    {
        if (!present.Contains(primitive))
            return ::testing::AssertionFailure() << "an applied brick is not placed";
    }
    return ::testing::AssertionSuccess();
}

// A wall of rows of bricks laid in a running bond, each brick on the two below it.
GraphShape Wall(u32 rows, u32 columns)
{
    std::vector<std::pair<u32, u32>> edges;
    // Two rows of three give the edges 0-3, 1-3, 1-4, 2-4 and 2-5, so the last brick of a row
    // rests on one brick instead of two. Writing row + 1 < rows avoids the wrap that rows - 1
    // would have for a wall without rows.
    for (u32 row = 0; row + 1 < rows; ++row)
    {
        for (u32 column = 0; column < columns; ++column)
        {
            const u32 below = row * columns + column;
            edges.push_back({below, below + columns});
            if (column + 1 < columns)
                edges.push_back({below + 1, below + columns});
        }
    }
    GraphShape shape(rows * columns, {});
    // The connections are gathered for all bricks first and set once at the end, because setting
    // them replaces the whole map of a brick.
    std::vector<BIBrick::ConnectionMap> maps(shape.nodes.size());
    for (const auto& [a, b] : edges)
    {
        maps[a][shape[b]] = Make<BIBrick::Connection>();
        maps[b][shape[a]] = Make<BIBrick::Connection>();
    }
    for (u32 i = 0; i < shape.nodes.size(); ++i)
        shape.nodes[i]->SetConnections(maps[i]);
    return shape;
}

TEST(NoFloatingBrickCheck, FailsExactlyOnABrickThatTouchesNothingPlacedBeforeIt)
{
    // Two pieces: the chain 0-1-2 and the pair 3-4.
    const GraphShape shape(5, {{0, 1}, {1, 2}, {3, 4}});
    // In 0, 2, 1 brick 2 floats, since it touches 1 and not 0. In 0, 1, 3, 2, 4 brick 3 touches
    // nothing but may begin the second piece, after which 2 joins 1 and 4 joins 3.
    const struct
    {
        std::vector<u32> order;
        bool passes;
    } cases[] = {
        {{0, 1, 2, 3, 4}, true},  {{1, 0, 2, 4, 3}, true}, {{3, 0, 4, 1, 2}, true},
        {{0, 2, 1, 3, 4}, false}, {{0, 1, 3, 2, 4}, true},
    };
    for (const auto& entry : cases)
    {
        BIEvent::EventList list;
        for (u32 index : entry.order)
            list.Append(Make<BIEventBrick>(shape[index]));
        // A step boundary in the middle must not change the verdict.
        list.Insert(1, RefPointer<BIEvent>(Make<BIEventStep>(nullptr)));
        EXPECT_EQ(static_cast<bool>(HasNoFloatingBrick(list)), entry.passes) << entry.order[1];
    }
    // A substep's event in its parent's list counts like a brick.
    RefPointer<BIBrickSubstep> top = Make<BIBrickSubstep>(shape.Of({1, 2}), nullptr, 1.0f);
    BISubstepEventMap lists;
    // The null key holds the top-level list, and the substep is the key for its own. Inside the
    // substep 2 may come before 1, as it begins that list.
    lists[nullptr] = EventsOf({shape[0], top.Get()});
    lists[top.Get()] = EventsOf({shape[2], shape[1]});
    EXPECT_TRUE(HasNoFloatingBrick(lists));
    // A substep's event that touches nothing placed before it in its piece floats.
    RefPointer<BIBrickSubstep> far = Make<BIBrickSubstep>(shape.Of({2}), nullptr, 1.0f);
    // Here 2 comes right after 0 but touches only 1, which follows later, although all three
    // belong to one piece.
    lists[nullptr] = EventsOf({shape[0], far.Get(), shape[1]});
    lists[top.Get()] = EventsOf({shape[1], shape[2]});
    EXPECT_FALSE(HasNoFloatingBrick(lists));
}

struct GeneratorTest : ::testing::Test
{
    // The generators take the fixture's host, so a test changes the host's fields first and then
    // makes its generator.
    RefPointer<BIGeneratorConstructive> MakeConstructive() { return Make<BIGeneratorConstructive>(host); }
    RefPointer<BIGeneratorDestructive> MakeDestructive() { return Make<BIGeneratorDestructive>(host); }

    GeneratorHost host;
};

TEST_F(GeneratorTest, GetEventAnswersTheEventAtTheOffsetFromTheCursor)
{
    const GraphShape shape(3, {{0, 1}, {1, 2}});
    host.Enter(shape.All());
    RefPointer<BIGeneratorConstructive> generator = MakeConstructive();
    const BIEvent::EventList list = EventsOf({shape[0], shape[1], shape[2]});
    generator->GenerateAll(list);
    // The offset counts from the last applied event, so the index is cursor + offset - 1. At
    // cursor 1, offset 0 gives event 0 and offset 1 the one that comes next; offset 3 gives index
    // 3, past the end of the three events.
    const struct
    {
        u32 cursor;
        int offset;
        int expected; // index into list, -1 for none
    } cases[] = {
        {0, 0, -1}, {0, 1, 0},  {1, -1, -1}, {1, 0, 0},  {1, 1, 1},
        {1, 2, 2},  {1, 3, -1}, {3, 0, 2},   {3, 1, -1},
    };
    for (const auto& entry : cases)
    {
        // Each case starts from the beginning, so its cursor does not depend on the case before.
        generator->Rewind();
        for (u32 i = 0; i < entry.cursor; ++i)
            generator->NextEvent();
        BIEvent* expected = entry.expected < 0 ? nullptr : list[static_cast<u32>(entry.expected)].Get();
        EXPECT_EQ(generator->GetEvent(entry.offset), expected) << entry.cursor << " " << entry.offset;
    }
    EXPECT_TRUE(SceneMatchesAppliedEvents(*generator));
}

TEST_F(GeneratorTest, InsertBrickEventReplacesTheOverlappedEventsWhenTheOrderHolds)
{
    // A chain 0-1-2-3; taking 1 and 2 as one substep replaces both applied events.
    const GraphShape chain(4, {{0, 1}, {1, 2}, {2, 3}});
    host.Enter(chain.All());
    RefPointer<BIGeneratorConstructive> generator = MakeConstructive();
    generator->GenerateAll(EventsOf({chain[0], chain[1], chain[2], chain[3]}));
    // Applies 0, 1 and 2, so both bricks of the coming substep are already placed.
    for (int i = 0; i < 3; ++i)
        generator->NextEvent();
    RefPointer<BIBrickSubstep> middle = Make<BIBrickSubstep>(chain.Of({1, 2}), nullptr, 1.0f);
    ASSERT_TRUE(generator->InsertBrickEvent(middle.Get()));
    EXPECT_EQ(BricksOf(ListOf(*generator)), (std::vector<BIBrick*>{chain[0], middle.Get(), chain[3]}));
    // The cursor falls back from 3 to 1: the two overlapped events are gone from the applied part,
    // and the substep stands next in line, not yet applied.
    EXPECT_EQ(generator->GetCursor(), 1u);
}

TEST_F(GeneratorTest, InsertBrickEventOfANewBrickGoesAtTheCursorOrNowhere)
{
    // A star around 0 takes its leaves in any order; the chain 4-5-6 cannot lose 5 first.
    const GraphShape shape(7, {{0, 1}, {0, 2}, {4, 5}, {5, 6}});
    host.Enter(shape.Of({0, 1, 2}));
    RefPointer<BIGeneratorConstructive> star = MakeConstructive();
    star->GenerateAll(EventsOf({shape[0], shape[1]}));
    star->NextEvent();
    // Brick 2 touches the centre 0, so it can go straight behind it and pushes 1 back. The cursor
    // stays at 1, which leaves the new event still to be applied.
    ASSERT_TRUE(star->InsertBrickEvent(shape[2]));
    EXPECT_EQ(BricksOf(ListOf(*star)), (std::vector<BIBrick*>{shape[0], shape[2], shape[1]}));
    EXPECT_EQ(star->GetCursor(), 1u);

    // Without clearing the path the new substep would be nested in that of the star.
    host.path.Clear();
    host.Enter(shape.Of({4, 5, 6}));
    RefPointer<BIGeneratorConstructive> chain = MakeConstructive();
    chain->GenerateAll(EventsOf({shape[4], shape[5]}));
    chain->NextEvent();
    // Placing 6 at the cursor would give 4, 6, 5. Taking 5 off first would leave 4 and 6 apart, so
    // the insertion is refused and both the list and the cursor stay unchanged.
    EXPECT_FALSE(chain->InsertBrickEvent(shape[6]));
    EXPECT_EQ(BricksOf(ListOf(*chain)), (std::vector<BIBrick*>{shape[4], shape[5]}));
    EXPECT_EQ(chain->GetCursor(), 1u);
}

TEST_F(GeneratorTest, TheMarkerIsAddedOnceAndRemovedWithItsIndex)
{
    const GraphShape shape(2, {{0, 1}});
    host.Enter(shape.All());
    RefPointer<BIGeneratorConstructive> generator = MakeConstructive();
    generator->GenerateAll(EventsOf({shape[0], shape[1]}));
    // The marker goes behind the two bricks, at index 2, and counts as an event. Adding it twice
    // is refused, and so is removing it when it is gone.
    EXPECT_TRUE(generator->AddUnknownEvent());
    EXPECT_FALSE(generator->AddUnknownEvent());
    EXPECT_EQ(generator->GetEventCount(), 3u);
    int position = -1;
    EXPECT_TRUE(generator->RemoveUnknownEvent(position));
    EXPECT_EQ(position, 2);
    EXPECT_FALSE(generator->RemoveUnknownEvent(position));
    EXPECT_EQ(generator->GetEventCount(), 2u);
}

TEST_F(GeneratorTest, StepNavigationFindsTheCurrentStepAndBricksByKind)
{
    const GraphShape chain(4, {{0, 1}, {1, 2}, {2, 3}});
    host.Enter(chain.All());
    RefPointer<BIBrickSubstep> pair = Make<BIBrickSubstep>(chain.Of({2, 3}), nullptr, 1.0f);
    RefPointer<BIGeneratorConstructive> generator = MakeConstructive();
    // 0 | 1 step pair
    generator->GenerateAll(EventsOf({chain[0], nullptr, chain[1], nullptr, pair.Get()}));
    // At cursor 0 the current step reaches forward up to the first boundary, so brick 0 belongs to
    // it although it is not applied yet.
    BIEvent::EventList step;
    generator->CollectCurrentStepBrickEvents(step);
    EXPECT_EQ(BricksOf(step), (std::vector<BIBrick*>{chain[0]}));
    // Right behind a boundary the applied part still reaches back to the step before it.
    for (int i = 0; i < 3; ++i)
        generator->NextEvent();
    step.Clear();
    generator->CollectCurrentStepBrickEvents(step);
    EXPECT_EQ(BricksOf(step), (std::vector<BIBrick*>{chain[1]}));
    // The cursor is now 4, just behind the second boundary. Looking back steps over that boundary
    // to brick 1, and looking ahead adds the pair, so bricks from two steps are returned.
    generator->NextEvent();
    step.Clear();
    generator->CollectCurrentStepBrickEvents(step);
    EXPECT_EQ(BricksOf(step), (std::vector<BIBrick*>{chain[1], pair.Get()}));

    int found = -1;
    // Gives the offset from the cursor and not an index: the pair is event 4, and 4 + 1 - 1 is 4.
    EXPECT_TRUE(generator->FindNextEventIndexOfKind(BIBrick::SubstepKind, found, 0));
    EXPECT_EQ(found, 1);
    EXPECT_EQ(generator->FindNextEventOfKind(BIBrick::PrimitiveKind, 1), nullptr);
    ASSERT_TRUE(generator->FindPreviousEventOfKind(BIBrick::PrimitiveKind, 0));
    EXPECT_EQ(generator->FindPreviousEventOfKind(BIBrick::PrimitiveKind, 0)->GetBrick(), chain[1]);

    // The end of a range is excluded. An empty range gives null, a range with one brick gives that
    // same brick, and 0 to 3 joins 0 and 1 across the boundary between them. A range that ends
    // past the five events gives null.
    EXPECT_FALSE(generator->GetBrickForEventRange(2, 2));
    EXPECT_EQ(generator->GetBrickForEventRange(2, 3).Get(), chain[1]);
    RefPointer<BIBrick> range = generator->GetBrickForEventRange(0, 3);
    ASSERT_TRUE(range);
    EXPECT_TRUE(range->IsSameSet(chain.Of({0, 1})));
    EXPECT_FALSE(generator->GetBrickForEventRange(0, 6));
}

TEST_F(GeneratorTest, RebuildOpensASubstepOfSeveralPiecesWithAStepEach)
{
    const GraphShape shape(5, {{0, 1}, {3, 4}});
    host.Enter(shape.Of({0, 1, 2}));
    RefPointer<BIGeneratorConstructive> pieces = MakeConstructive();
    // Bricks 0 and 1 are joined and 2 stands alone, so the substep falls into two pieces. The lone
    // brick comes as itself and the pair as one combined brick, with a boundary between them and
    // no request for further substeps.
    EXPECT_EQ(pieces->GenerateSubstep(static_cast<BIBrickSubstep*>(host.path.GetLast()), true), 0);
    const BIEvent::EventList list = ListOf(*pieces);
    ASSERT_EQ(list.GetSize(), 3u);
    EXPECT_EQ(list[0]->GetBrick(), shape[2]);
    EXPECT_EQ(list[1]->GetKind(), BIEvent::StepKind);
    ASSERT_TRUE(list[2]->GetBrick());
    EXPECT_TRUE(list[2]->GetBrick()->IsSameSet(shape.Of({0, 1})));
    EXPECT_EQ(host.produced, 0);

    // Three pieces, and one that does not fall apart.
    host.path.Clear();
    host.Enter(shape.All());
    RefPointer<BIGeneratorConstructive> three = MakeConstructive();
    // The qualified call runs the base class version directly, whatever the derived generator
    // overrides.
    EXPECT_TRUE(three->BIGenerator::Rebuild());
    std::vector<u32> kinds;
    for (const RefPointer<BIEvent>& event : ListOf(*three))
        kinds.push_back(event->GetKind());
    // Kind 1 is a brick and 3 a step boundary: the pieces are 0-1, 2 and 3-4, so three bricks are
    // parted by two boundaries.
    EXPECT_EQ(kinds, (std::vector<u32>{1, 3, 1, 3, 1}));
    host.path.Clear();
    host.Enter(shape.Of({3, 4}));
    RefPointer<BIGeneratorConstructive> one = MakeConstructive();
    // A connected pair has no pieces to part, which counts as success with an empty list.
    EXPECT_TRUE(one->BIGenerator::Rebuild());
    EXPECT_EQ(one->GetEventCount(), 0u);
}

TEST_F(GeneratorTest, RebuildKeepsTheCameraChangesWithoutStepsOfTheirOwn)
{
    // One pair and two single bricks make three pieces, enough for the finder to put camera
    // changes before the first and the third.
    const GraphShape shape(4, {{0, 1}});
    CameraChangeStandIn finder;
    host.finder = &finder;
    host.Enter(shape.All());
    RefPointer<BIGeneratorConstructive> generator = MakeConstructive();
    EXPECT_TRUE(generator->BIGenerator::Rebuild());
    std::vector<std::string> kinds;
    for (const RefPointer<BIEvent>& event : ListOf(*generator))
    {
        // Camera changes and plain boundaries share one kind and differ in whether they carry a
        // camera; the kind is tested first because the cast is valid for step events alone.
        const bool camera =
            event->GetKind() == BIEvent::StepKind && static_cast<BIEventStep*>(event.Get())->GetCamera();
        kinds.push_back(camera ? "camera" : event->GetBrick() ? "brick" : "step");
    }
    // The third brick is parted from the second by its camera change, with no plain step added
    // beside it. Between the first and the second, where the finder put none, the plain step
    // appears.
    EXPECT_EQ(kinds, (std::vector<std::string>{"camera", "brick", "step", "brick", "camera", "brick"}));
}

TEST_F(GeneratorTest, DecomposeTakesTheSmallerSeparateGroupOffFirstAsASubstep)
{
    const struct
    {
        const char* name;
        u32 firstSize;
        u32 secondSize;
        // Zero selects the first group and any other value the second. With five and three bricks
        // the smaller group starts at 5; with equal sizes the first group comes off.
        u32 expectedGroupStart; // first primitive of the group that comes off whole
    } cases[] = {
        {"three and five", 3, 5, 0},
        {"five and three", 5, 3, 5},
        {"equal", 3, 3, 0},
        {"one and three", 1, 3, 0},
    };
    for (const auto& entry : cases)
    {
        const u32 count = entry.firstSize + entry.secondSize;
        GraphShape shape(count, {});
        std::vector<BIBrick::ConnectionMap> maps(count);
        for (u32 i = 0; i + 1 < count; ++i)
        {
            // Skipping this one link cuts the chain in two. For three and five, 2 and 3 stay
            // unconnected.
            if (i + 1 == entry.firstSize)
                continue;
            maps[i][shape[i + 1]] = Make<BIBrick::Connection>();
            maps[i + 1][shape[i]] = Make<BIBrick::Connection>();
        }
        for (u32 i = 0; i < count; ++i)
            shape.nodes[i]->SetConnections(maps[i]);
        BIBrick::BrickSet bricks;
        for (const auto& node : shape.nodes)
            bricks.Insert(node.Get());
        RefPointer<BIGeneratorDestructive> generator = MakeDestructive();
        ASSERT_TRUE(generator->Decompose(bricks, BIEvent::EventList(), nullptr, true)) << entry.name;
        const BIEvent::EventList list = ListOf(*generator);
        // Removed first, so built last.
        BIBrick* group = list.GetLast()->GetBrick();
        ASSERT_TRUE(group) << entry.name;
        const u32 groupSize = entry.expectedGroupStart == 0 ? entry.firstSize : entry.secondSize;
        EXPECT_EQ(group->GetPrimitiveCount(), groupSize) << entry.name;
        EXPECT_TRUE(group->Overlaps(shape[entry.expectedGroupStart])) << entry.name;
        // A group of several bricks becomes a substep of weight 2 with a boundary before it in
        // building order. A group of one needs no wrapping and appears as the brick itself.
        if (groupSize > 1)
        {
            EXPECT_TRUE(group->IsSubstep()) << entry.name;
            EXPECT_FLOAT_EQ(group->GetWeight(), 2.0f) << entry.name;
            EXPECT_EQ(list[list.GetSize() - 2]->GetKind(), BIEvent::StepKind) << entry.name;
        }
        else
            EXPECT_EQ(group, shape[0]) << entry.name;
        EXPECT_TRUE(HasNoFloatingBrick(list)) << entry.name;
    }
}

TEST_F(GeneratorTest, TwoSubstepsInARowHaveAnEmptyStepBetweenThem)
{
    // Three separate pairs: two come off as substeps, the last one brick by brick.
    const GraphShape shape(6, {{0, 1}, {2, 3}, {4, 5}});
    BIBrick::BrickSet bricks;
    for (const auto& node : shape.nodes)
        bricks.Insert(node.Get());
    RefPointer<BIGeneratorDestructive> generator = MakeDestructive();
    ASSERT_TRUE(generator->Decompose(bricks, BIEvent::EventList(), nullptr, true));
    std::vector<u32> kinds;
    // Adding 10 to the brick kinds keeps them apart from the event kinds, which are also small
    // numbers.
    for (const RefPointer<BIEvent>& event : ListOf(*generator))
        kinds.push_back(event->GetBrick() ? event->GetBrick()->GetKind() + 10 : event->GetKind());
    // 11 primitive, 12 substep, 3 step boundary.
    EXPECT_EQ(kinds, (std::vector<u32>{11, 11, 3, 12, 3, 3, 12}));
}

TEST_F(GeneratorTest, ABrickLargeInTwoDimensionsStandsInAStepOfItsOwn)
{
    // Design 1 is large (two sides over 8), 2 is exactly 8 wide, 3 is large in one side only.
    OwnLibraryScene library({{1, BlockPrimitive(Vector3(9.0f, 1.0f, 9.0f))},
                             {2, BlockPrimitive(Vector3(8.0f, 1.0f, 9.0f))},
                             {3, BlockPrimitive(Vector3(12.0f, 1.0f, 1.0f))},
                             {4, BlockPrimitive(Vector3(1.0f, 1.0f, 1.0f))}});
    host.repository->Build(*library.scene);
    BIBrick::BrickSet bricks;
    for (const RefPointer<PrimitiveElement>& element : library.scene->GetPrimitiveElements())
        bricks.Insert(host.repository->GetPrimitive(element.Get(), false));
    ASSERT_EQ(bricks.GetSize(), 4u);
    // The limit of 8.5 lies between the sizes 8 and 9, so design 1 alone is large here; design 2
    // fails in x and design 3 in z.
    const auto isLarge = [](const BIBrick* brick) {
        if (!brick)
            return false;
        const Vector3 size = brick->GetElements()[0]->GetPrimitive()->GetBoundingBox().GetSize();
        return size.x > 8.5f && size.z > 8.5f;
    };
    // Every position of the large brick in the order: first, inside and last.
    for (u32 position = 0; position < 4; ++position)
    {
        // Steers where the large brick lands. Removal runs against building order, so position 0
        // means that it comes off last, with three events chosen, and position 3 that it comes off
        // first, with none. Any other combination of brick and moment is refused.
        host.verdict->refuseRemoval = [&](BIBrick* brick, const BIEvent::EventList& chosen, int) {
            return isLarge(brick) != (chosen.GetSize() == 3 - position);
        };
        RefPointer<BIGeneratorDestructive> generator = MakeDestructive();
        ASSERT_TRUE(generator->Decompose(bricks, BIEvent::EventList(), nullptr, false));
        std::vector<u32> kinds;
        for (const RefPointer<BIEvent>& event : ListOf(*generator))
        {
            kinds.push_back(isLarge(event->GetBrick()) ? 9 : event->GetKind());
        }
        // The boundary behind the large brick goes in before the one in front, so that position
        // still points at the brick. For position 1 the list grows from 1, 9, 1, 1 to 1, 9, 3, 1,
        // 1 and then to 1, 3, 9, 3, 1, 1.
        std::vector<u32> expected{1, 1, 1};
        expected.insert(expected.begin() + position, 9);
        if (position < 3)
            expected.insert(expected.begin() + position + 1, 3);
        if (position > 0)
            expected.insert(expected.begin() + position, 3);
        EXPECT_EQ(kinds, expected) << position;
    }
}

TEST_F(GeneratorTest, TheFirstAttemptLeavesOutTheSubstepsOfLightAnalysers)
{
    const GraphShape chain(3, {{0, 1}, {1, 2}});
    for (int failingRuns : {0, 1})
    {
        GeneratorHost fresh;
        // Set before generating, as the host has no producer of its own and without one there
        // would be no analyzers to put aside.
        fresh.producer = Make<BIProducer>("Test", fresh);
        BIBrickSubstep* substep = fresh.Enter(chain.All());
        // With 0 no run is refused, because counting begins at 1. With 1 the first run fails and
        // the second has to succeed.
        fresh.verdict->refuseRemoval = [failingRuns](BIBrick*, const BIEvent::EventList&, int runs) {
            return runs <= failingRuns;
        };
        RefPointer<BIGeneratorConstructive> generator = Make<BIGeneratorConstructive>(fresh);
        EXPECT_EQ(generator->GenerateSubstep(substep, false), failingRuns);
        std::vector<float> left;
        for (BIAnalyzer* analyzer : fresh.disabled)
            left.push_back(analyzer->GetWeight());
        // The set is keyed by addresses, whose order means nothing, so the weights are sorted
        // before they are compared.
        std::sort(left.begin(), left.end());
        // After a first attempt that succeeds, the four light analyzers are still put aside. After
        // a retry the set is empty, because that attempt takes their substeps in.
        if (failingRuns == 0)
            EXPECT_EQ(left, (std::vector<float>{0.1f, 0.3f, 0.5f, 0.6f}));
        else
            EXPECT_TRUE(left.empty());
    }
}

TEST_F(GeneratorTest, ARemovalThatCutsADirectionSubstepLeavesItsConnectedRest)
{
    // Finds no substeps itself; it merely serves as the producer of the row, so that the row
    // counts as a direction substep.
    struct DirectionAnalyzer : BIAnalyzer
    {
        DirectionAnalyzer() : BIAnalyzer(nullptr, 1.0f) {}
        String GetName() const override { return "Direction"; }
        u32 Analyze(BIGraph&, SubstepArray&) override { return 0; }
    };
    RefPointer<DirectionAnalyzer> direction = Make<DirectionAnalyzer>();
    const GraphShape chain(4, {{0, 1}, {1, 2}, {2, 3}});
    RefPointer<BIBrickSubstep> row = Make<BIBrickSubstep>(chain.All(), nullptr, 1.0f);
    row->SetProducer(direction.Get());
    RefPointer<BIBrickSubstep> end = Make<BIBrickSubstep>(chain.Of({2, 3}), nullptr, 1.0f);
    RefPointer<BIBrickSubstep> start = Make<BIBrickSubstep>(chain.Of({0, 1}), nullptr, 1.0f);
    // Taking 2 and 3 off first leaves 0 and 1 of the row of four. That rest is reported as a new
    // substep unless the same set is already among the bricks, which the second round checks.
    for (bool restKnown : {false, true})
    {
        BIBrick::BrickSet bricks;
        bricks.Insert(row.Get());
        bricks.Insert(end.Get());
        if (restKnown)
            bricks.Insert(start.Get());
        for (const auto& node : chain.nodes)
            bricks.Insert(node.Get());
        // The end comes off first.
        host.verdict->refuseRemoval = [&](BIBrick* brick, const BIEvent::EventList& chosen, int) {
            // Applies while nothing has been chosen, so the end is forced to come off first and
            // the later choices are free.
            return chosen.IsEmpty() && brick != end.Get();
        };
        RefPointer<BIGeneratorDestructive> generator = MakeDestructive();
        EXPECT_TRUE(generator->Decompose(bricks, BIEvent::EventList(), nullptr, false));
        if (restKnown)
        {
            EXPECT_TRUE(generator->GetRemainders().IsEmpty());
            continue;
        }
        ASSERT_EQ(generator->GetRemainders().GetSize(), 1u);
        BIBrickSubstep* rest = generator->GetRemainders()[0].Get();
        EXPECT_TRUE(rest->IsSameSet(chain.Of({0, 1})));
        // The rest weighs less than the row, which had 1, and the repository knows it as set
        // aside.
        EXPECT_FLOAT_EQ(rest->GetWeight(), 0.45f);
        EXPECT_EQ(host.repository->GetState(rest), BIBrickRepository::StateSetAside);
    }
}

TEST_F(GeneratorTest, CheckOrderAcceptsOnlyOrdersWhoseRemovalTheProgramAllows)
{
    const GraphShape chain(3, {{0, 1}, {1, 2}});
    const struct
    {
        std::vector<u32> order;
        bool valid;
    } cases[] = {
        {{0, 1, 2}, true},
        {{1, 2, 0}, true},
        {{0, 2, 1}, false},
        {{2, 0, 1}, false},
    };
    for (const auto& entry : cases)
    {
        BIEvent::EventList list;
        for (u32 index : entry.order)
            list.Append(Make<BIEventBrick>(chain[index]));
        RefPointer<BIGeneratorConstructive> generator = MakeConstructive();
        EXPECT_EQ(generator->CheckOrder(list, BIBrick::PrimitiveSet()), entry.valid) << entry.order[0];
    }
    // On top of a placed brick 0, the order 2 then 1 works no more than without it.
    EXPECT_TRUE(MakeDestructive()->CheckOrder(EventsOf({chain[1], chain[2]}), chain.Of({0})));
    EXPECT_FALSE(MakeDestructive()->CheckOrder(EventsOf({chain[2], chain[1]}), chain.Of({0})));
}

TEST_F(GeneratorTest, ReorderFindsAnOrderBehindTheKeptEventsOrEmptiesTheList)
{
    const GraphShape chain(3, {{0, 1}, {1, 2}});
    RefPointer<BIGeneratorDestructive> generator = MakeDestructive();
    // The first list holds the events to be put in order, the second those that stay in front.
    // With 0 kept, 2 and 1 have to change places, because 2 touches nothing but 1.
    ASSERT_TRUE(generator->Reorder(EventsOf({chain[2], chain[1]}), EventsOf({chain[0]})));
    EXPECT_EQ(BricksOf(ListOf(*generator)), (std::vector<BIBrick*>{chain[0], chain[1], chain[2]}));

    // The pair contains the kept brick 0 itself, and no order is found. The generator still holds
    // the three events of the call before, so a count of zero shows that failure clears them.
    RefPointer<BIBrickSubstep> pair = Make<BIBrickSubstep>(chain.Of({0, 1}), nullptr, 1.0f);
    EXPECT_FALSE(generator->Reorder(EventsOf({pair.Get(), chain[2]}), EventsOf({chain[0]})));
    EXPECT_EQ(generator->GetEventCount(), 0u);
}

TEST_F(GeneratorTest, RunRetriesWithAllSubstepsAndThenWithARelaxedProgram)
{
    const GraphShape chain(3, {{0, 1}, {1, 2}});
    const struct
    {
        int failingRuns;
        // The result tells which attempt succeeded: 0 the first, 1 the one with all substeps, 2
        // the one with the relaxed program. Even with five failing runs the third attempt
        // succeeds, since the relaxed program no longer lets this veto stop it.
        int expected;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {5, 2}};
    for (const auto& entry : cases)
    {
        // A host of its own for each case keeps the count of runs from carrying over.
        GeneratorHost fresh;
        BIBrickSubstep* substep = fresh.Enter(chain.All());
        const int failing = entry.failingRuns;
        fresh.verdict->refuseRemoval = [failing](BIBrick*, const BIEvent::EventList&, int runs) {
            return runs <= failing;
        };
        RefPointer<BIGeneratorConstructive> generator = Make<BIGeneratorConstructive>(fresh);
        EXPECT_EQ(generator->GenerateSubstep(substep, false), entry.expected) << entry.failingRuns;
        EXPECT_TRUE(generator->IsComplete());
        EXPECT_TRUE(HasNoFloatingBrick(ListOf(*generator)));
        // The snapshot must agree with the generated list, including the places of the step
        // boundaries.
        EXPECT_EQ(BricksOf(generator->GetSnapshot()), BricksOf(ListOf(*generator)));
    }
}

TEST_F(GeneratorTest, RunGivesUpWhenNoVetoIsLeftOrWhenCancelled)
{
    struct Refusing : BIStrategy
    {
        Refusing() { SetParameters(1.0f, -1.0f, 1.0f); }
        String GetName() const override { return "Refusing"; }
        float ScoreRemoval(BIBrick*, const EventList&, BIPlacementScene*) override { return -1.0f; }
    };
    const GraphShape chain(3, {{0, 1}, {1, 2}});
    BIBrickSubstep* substep = host.Enter(chain.All());
    // Replaces the whole program, so the articulation veto and the verdict are gone and the one
    // remaining strategy scores any removal at -1. Relaxing does not help then, and the result is
    // -1 with no events left behind.
    host.program = Make<BIFilter>();
    host.program->AddEntry(Make<Refusing>(), Make<BIFilter::ConditionTrue>());
    RefPointer<BIGeneratorConstructive> generator = MakeConstructive();
    EXPECT_EQ(generator->GenerateSubstep(substep, false), -1);
    EXPECT_EQ(generator->GetEventCount(), 0u);

    GeneratorHost cancelling;
    BIBrickSubstep* cancelled = cancelling.Enter(chain.All());
    // The second progress report cancels the run. No partial order may remain, either in the list
    // or in the snapshot.
    cancelling.cancelAfter = 2;
    RefPointer<BIGeneratorConstructive> stopped = Make<BIGeneratorConstructive>(cancelling);
    EXPECT_EQ(stopped->GenerateSubstep(cancelled, false), -1);
    EXPECT_EQ(stopped->GetEventCount(), 0u);
    EXPECT_TRUE(stopped->GetSnapshot().IsEmpty());
}

TEST_F(GeneratorTest, GeneratedWallsAndTreesGetCompleteOrdersWithoutFloatingBricks)
{
    std::mt19937 random(115);
    std::vector<GraphShape> models;
    // One wall is wide and low and the other narrow and high, with 200 and 100 bricks.
    models.push_back(Wall(10, 20));
    models.push_back(Wall(25, 4));
    // A random tree: every brick hangs on one placed earlier.
    GraphShape tree(150, {});
    std::vector<BIBrick::ConnectionMap> maps(150);
    for (u32 i = 1; i < 150; ++i)
    {
        // The parent is drawn from the bricks before i, which makes the graph connected and free
        // of loops. Starting at 1 keeps the upper bound i - 1 from wrapping.
        const u32 parent = std::uniform_int_distribution<u32>(0, i - 1)(random);
        maps[i][tree[parent]] = Make<BIBrick::Connection>();
        maps[parent][tree[i]] = Make<BIBrick::Connection>();
    }
    for (u32 i = 0; i < 150; ++i)
        tree.nodes[i]->SetConnections(maps[i]);
    models.push_back(tree);
    CameraChangeStandIn finder;
    for (const GraphShape& model : models)
    {
        GeneratorHost fresh;
        // One finder serves all the models, as it forgets the bricks of the model before when it
        // is started again.
        fresh.finder = &finder;
        BIBrickSubstep* substep = fresh.Enter(model.All());
        RefPointer<BIGeneratorConstructive> generator = Make<BIGeneratorConstructive>(fresh);
        EXPECT_EQ(generator->GenerateSubstep(substep, false), 0);
        EXPECT_TRUE(generator->IsComplete());
        EXPECT_TRUE(HasNoFloatingBrick(ListOf(*generator)));
    }
}

TEST(GeneratorTemplateTest, EveryShippedTemplateGetsACompleteOrderWithoutFloatingBricks)
{
    const int templates = ForEachShippedTemplate([](const StorageScene2& tree, const std::filesystem::path& path) {
        InstructionScene world;
        world.Load(tree);
        // Each template gets its own scene, host and repository, so nothing carries over between
        // models.
        GeneratorHost host;
        host.repository->Build(*world.scene);
        BIBrick::PrimitiveSet all;
        host.repository->CollectUnusedPrimitives(all);
        BIBrickSubstep* model = host.Enter(all);
        RefPointer<BIGeneratorConstructive> generator = Make<BIGeneratorConstructive>(host);
        // Any attempt may be the one that succeeds; only -1, for giving up, is a failure.
        EXPECT_GE(generator->GenerateSubstep(model, false), 0) << path;
        EXPECT_TRUE(generator->IsComplete()) << path;
        EXPECT_TRUE(HasNoFloatingBrick(ListOf(*generator))) << path;
    });
    // Guards against a search that finds no templates and would pass without testing anything.
    EXPECT_EQ(templates, 9);
}

TEST_F(GeneratorTest, ChooseNextBrickTriesTheRankedBricksUntilOneFits)
{
    const GraphShape chain(3, {{0, 1}, {1, 2}});
    host.Enter(chain.All());
    RefPointer<BIGeneratorConstructive> generator = MakeConstructive();
    const BIEvent::EventList list = EventsOf({chain[0], chain[1], chain[2]});
    generator->GenerateAll(list);
    // Brick 0 can only stay: every order but the one that starts with it fails.
    host.verdict->refuseRemoval = [&](BIBrick* brick, const BIEvent::EventList&, int) {
        return brick == chain[0];
    };
    const u32 flags = GetTraceFlags();
    // Trace lines have to be kept for the log to show what was tried. The former flags are put
    // back at the end.
    SetTraceFlags(kTraceKeepLines);
    RefPointer<BIEvent> chosen;
    const std::string log = TracedBy([&] { chosen = generator->ChooseNextBrick(list); });
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->GetBrick(), chain[0]);
    // The final choice alone would not show that other bricks were tried before, so the order of
    // the two messages is compared as well.
    const size_t trying = log.find("Trying another...");
    const size_t found = log.find("Brick found");
    EXPECT_NE(trying, std::string::npos) << log;
    EXPECT_NE(found, std::string::npos) << log;
    EXPECT_LT(trying, found) << log;
    // The chosen brick is in the list as the next event, with the cursor still at the start.
    EXPECT_EQ(generator->GetEvent(1)->GetBrick(), chain[0]);

    // With every brick covered by applied events there is nothing to choose.
    generator->ForwardToEnd();
    const std::string none = TracedBy([&] { EXPECT_FALSE(generator->ChooseNextBrick(list)); });
    SetTraceFlags(flags);
    EXPECT_NE(none.find("No bricks found!"), std::string::npos) << none;
}

TEST_F(GeneratorTest, PlacingAndReplacingBricksKeepsTheSceneEqualToTheAppliedEvents)
{
    const GraphShape chain(4, {{0, 1}, {1, 2}, {2, 3}});
    BIBrickSubstep* substep = host.Enter(chain.All());
    RefPointer<BIGeneratorConstructive> generator = MakeConstructive();
    ASSERT_EQ(generator->GenerateSubstep(substep, false), 0);
    BIGenerator::ActionList actions;
    // Placing no brick is refused, so the action list is still empty for the next call.
    EXPECT_FALSE(generator->PlaceBrick(nullptr, actions));

    BIBrick* first = generator->GetEvent(1)->GetBrick();
    // Placing the brick that comes next anyway gives one forward action and moves the cursor by
    // one.
    ASSERT_TRUE(generator->PlaceBrick(first, actions));
    ASSERT_EQ(actions.GetSize(), 1u);
    EXPECT_TRUE(actions[0].forward);
    EXPECT_EQ(generator->GetCursor(), 1u);
    EXPECT_TRUE(SceneMatchesAppliedEvents(*generator));
    generator->NextEvent();
    generator->NextEvent();
    EXPECT_TRUE(SceneMatchesAppliedEvents(*generator));

    // Taking out a substep of bricks placed one by one leaves the rest placed.
    BIEvent::EventList applied;
    generator->CollectAppliedEvents(applied);
    BIBrick::PrimitiveSet lastTwo;
    // The pair is built from the second and third applied events, since the generator chose the
    // order and the numbers of these bricks are not fixed.
    applied[1]->GetBrick()->CollectPrimitives(lastTwo);
    applied[2]->GetBrick()->CollectPrimitives(lastTwo);
    RefPointer<BIBrickSubstep> pair = Make<BIBrickSubstep>(lastTwo, nullptr, 1.0f);
    actions.Clear();
    ASSERT_TRUE(generator->PlaceBrick(pair.Get(), actions));
    ASSERT_EQ(actions.GetSize(), 1u);
    // As the pair is already placed, asking for it takes it out: one backward action names the
    // whole pair although its bricks went in singly, and the cursor drops from 3 to 1.
    EXPECT_FALSE(actions[0].forward);
    EXPECT_EQ(actions[0].event->GetBrick(), pair.Get());
    EXPECT_EQ(generator->GetCursor(), 1u);
    EXPECT_TRUE(SceneMatchesAppliedEvents(*generator));

    // Replacing the last placed brick never leaves the scene behind.
    for (int i = 0; i < 3; ++i)
    {
        actions.Clear();
        const bool replaced = generator->ReplaceLastBrick(actions);
        // A replacement reports two actions, the old brick out and the new one in; a refusal
        // reports none. Either way one brick stays applied.
        EXPECT_EQ(actions.GetSize(), replaced ? 2u : 0u);
        EXPECT_TRUE(SceneMatchesAppliedEvents(*generator));
    }
    EXPECT_EQ(generator->GetCursor(), 1u);
}

TEST_F(GeneratorTest, GetCandidatesOffersThePlacedBricksAndTheMissingOnesThatWouldHold)
{
    const GraphShape chain(3, {{0, 1}, {1, 2}});
    // The bricks are registered by hand because this test does not build the repository from a
    // scene.
    for (const auto& node : chain.nodes)
        host.repository->AddBrick(node);
    host.Enter(chain.All());
    RefPointer<BIGeneratorConstructive> generator = MakeConstructive();
    generator->GenerateAll(EventsOf({chain[0], chain[1], chain[2]}));
    EXPECT_EQ(BricksOf(generator->GetCandidates(nullptr)),
              (std::vector<BIBrick*>{chain[0], chain[1], chain[2]}));
    generator->NextEvent();
    // With 0 placed, 0 itself and its neighbour 1 are offered. Brick 2 drops out because it
    // touches nothing that is placed, whereas on an empty scene any of the three could begin.
    EXPECT_EQ(BricksOf(generator->GetCandidates(nullptr)), (std::vector<BIBrick*>{chain[0], chain[1]}));
}

TEST_F(GeneratorTest, ReplaceLastBrickRefusesAtTheStartAndAfterAStepBoundary)
{
    const GraphShape chain(2, {{0, 1}});
    host.Enter(chain.All());
    RefPointer<BIGeneratorConstructive> generator = MakeConstructive();
    generator->GenerateAll(EventsOf({chain[0], nullptr, chain[1]}));
    BIGenerator::ActionList actions;
    // At cursor 0 there is no applied brick to replace.
    EXPECT_FALSE(generator->ReplaceLastBrick(actions));
    generator->NextEvent();
    generator->NextEvent();
    // The last applied event is now the boundary and not a brick. The refusal must leave the
    // cursor, the list and the scene as they were, and must not reach back to brick 0.
    EXPECT_FALSE(generator->ReplaceLastBrick(actions));
    EXPECT_EQ(generator->GetCursor(), 2u);
    EXPECT_EQ(generator->GetEventCount(), 3u);
    EXPECT_TRUE(SceneMatchesAppliedEvents(*generator));
}

} // namespace
} // namespace VARO::Testing
