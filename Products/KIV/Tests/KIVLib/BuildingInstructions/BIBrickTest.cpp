/*
 * Tests the set operations on bricks and the grouping of build events. A primitive acts as a set
 * of one and a substep as a set of the primitives it was made from, so overlap and splitting work
 * on both through the same calls. Chain supplies linked primitives without a scene, which lets
 * connectivity be checked by index. Events carry a step or a brick, and the splitting and
 * collecting functions read such lists in order. The last test loads scenes, because measures and
 * main groups come from real elements.
 */
#include "KIVLib/BuildingInstructions/BIBrick.h"

#include "BITestSupport.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIBrickRepository.h"
#include "KIVLib/BuildingInstructions/BIBrickSubstep.h"
#include "KIVLib/BuildingInstructions/BIEventBrick.h"
#include "KIVLib/BuildingInstructions/BIEventGroup.h"
#include "KIVLib/BuildingInstructions/BIEventStep.h"
#include "Support/BrickNumbers.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

using PrimitiveSet = BIBrick::PrimitiveSet;

PrimitiveSet SetOf(std::initializer_list<BIBrickPrimitive*> members)
{
    PrimitiveSet set;
    for (BIBrickPrimitive* member : members)
        set.Insert(member);
    return set;
}

// Primitives made without a scene, linked to each other as a chain.
struct Chain
{
    explicit Chain(u32 length)
    {
        // All primitives must exist before the linking starts, since link i refers to i + 1 as
        // well as to i - 1.
        for (u32 i = 0; i < length; ++i)
            links.push_back(Make<BIBrickPrimitive>());
        for (u32 i = 0; i < length; ++i)
        {
            BIBrick::ConnectionMap neighbours;
            if (i > 0)
                neighbours[links[i - 1].Get()] = Make<BIBrick::Connection>();
            if (i + 1 < length)
                neighbours[links[i + 1].Get()] = Make<BIBrick::Connection>();
            // Neighbours are named from both sides: in a chain of 4, link 1 names 0 and 2, and
            // both of those name 1. A chain of one gets an empty map.
            links[i]->SetConnections(neighbours);
        }
    }
    BIBrickPrimitive* operator[](u32 i) const { return links[i].Get(); }

    // Holds the references, while operator[] hands out plain pointers, so the chain must stay
    // alive while those are in use.
    std::vector<RefPointer<BIBrickPrimitive>> links;
};

TEST(BIBrickTest, OverlapsAnswersTheSameBothWays)
{
    Chain chain(4);
    RefPointer<BIBrickSubstep> front = Make<BIBrickSubstep>(SetOf({chain[0], chain[1]}), nullptr, 1.0f);
    RefPointer<BIBrickSubstep> middle = Make<BIBrickSubstep>(SetOf({chain[1], chain[2]}), nullptr, 1.0f);
    RefPointer<BIBrickSubstep> back = Make<BIBrickSubstep>(SetOf({chain[2], chain[3]}), nullptr, 1.0f);
    RefPointer<BIBrickSubstep> single = Make<BIBrickSubstep>(SetOf({chain[0]}), nullptr, 1.0f);
    const std::vector<const BIBrick*> bricks = {chain[0],     chain[1],   chain[3],    front.Get(),
                                                middle.Get(), back.Get(), single.Get()};
    struct Case
    {
        u32 a;
        u32 b;
        bool intersects;
    };
    // The numbers index the list above, where 0 to 2 are primitives and 3 to 6 substeps. Index 2
    // is chain[3], so {2, 5} shares chain[3] with the last pair, while {3, 5} compares two pairs
    // with no common primitive.
    const std::vector<Case> cases = {
        {0, 0, true}, {0, 1, false}, {0, 3, true}, {0, 4, false}, {1, 4, true}, {2, 5, true},
        {3, 4, true}, {3, 5, false}, {3, 3, true}, {0, 6, true},  {6, 3, true}, {2, 3, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(bricks[c.a]->Overlaps(bricks[c.b]), c.intersects) << c.a << " with " << c.b;
        EXPECT_EQ(bricks[c.b]->Overlaps(bricks[c.a]), c.intersects) << c.b << " with " << c.a;
    }
    // Equal sets make equal substeps, never equal to a primitive.
    EXPECT_TRUE(Make<BIBrickSubstep>(SetOf({chain[0], chain[1]}), nullptr, 1.0f)->Equals(front.Get()));
    // single holds exactly chain[0], so the two overlap, yet Equals refuses them in both
    // directions because their kinds differ.
    EXPECT_FALSE(single->Equals(chain[0]));
    EXPECT_FALSE(chain[0]->Equals(single.Get()));
    EXPECT_TRUE(chain[0]->IsSameSet(SetOf({chain[0]})));
    EXPECT_FALSE(chain[0]->IsSameSet(SetOf({chain[0], chain[1]})));
}

TEST(BIBrickTest, SplittingByOverlapCountsWhatInsideHeldBefore)
{
    Chain chain(3);
    RefPointer<BIBrickSubstep> pair = Make<BIBrickSubstep>(SetOf({chain[0], chain[1]}), nullptr, 1.0f);
    PrimitiveSet inside;
    PrimitiveSet outside;
    // chain[2] is not in the pair and goes to outside; the result is false because inside is still
    // empty.
    EXPECT_FALSE(chain[2]->SplitPrimitivesByOverlap(pair.Get(), inside, outside));
    EXPECT_EQ(outside.GetSize(), 1u);
    // The result tells whether inside holds anything, not whether this call put it there. A caller
    // who asks about one brick alone must pass in an empty set.
    inside.Insert(chain[0]);
    EXPECT_TRUE(chain[2]->SplitPrimitivesByOverlap(pair.Get(), inside, outside));

    RefPointer<BIBrickSubstep> all =
        Make<BIBrickSubstep>(SetOf({chain[0], chain[1], chain[2]}), nullptr, 1.0f);
    PrimitiveSet in;
    PrimitiveSet out;
    // The step event carries no brick and adds nothing, so chain[1] alone is covered: 1 primitive
    // inside, 2 outside.
    BIEvent::EventList events{Make<BIEventStep>(nullptr), Make<BIEventBrick>(chain[1])};
    EXPECT_TRUE(all->SplitPrimitivesByEvents(events, in, out));
    EXPECT_EQ(in.GetSize(), 1u);
    EXPECT_EQ(out.GetSize(), 2u);
    EXPECT_FALSE(all->IntersectsEvents(BIEvent::EventList{Make<BIEventStep>(nullptr)}));
}

TEST(BIBrickTest, ARemainderIsASmallerConnectedSubstepWithItsOwnWeight)
{
    Chain chain(4);
    RefPointer<BIBrickSubstep> parent = Make<BIBrickSubstep>(SetOf({chain[0]}), nullptr, 1.0f);
    RefPointer<BIBrickSubstep> whole =
        Make<BIBrickSubstep>(SetOf({chain[0], chain[1], chain[2], chain[3]}), parent.Get(), 1.0f);

    // Without chain[0] the links 1, 2 and 3 still hang together. The remainder keeps the parent of
    // the whole, but its weight is 0.3 instead of 1.0.
    RefPointer<BIBrickSubstep> rest = whole->CreateRemainder(SetOf({chain[0]}));
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->GetPrimitiveCount(), 3u);
    EXPECT_FLOAT_EQ(rest->GetWeight(), 0.3f);
    EXPECT_EQ(rest->GetParent(), parent.Get());
    RefPointer<BIBrickPrimitive> stranger = Make<BIBrickPrimitive>();
    struct Case
    {
        const char* name;
        PrimitiveSet removed;
    };
    // Each case gives no remainder. The stranger takes nothing away, so nothing smaller would
    // result, and without chain[1] the link from chain[0] to chain[2] and chain[3] is gone.
    for (const Case& c : {Case{"nothing of it removed", SetOf({stranger.Get()})},
                          Case{"one primitive left", SetOf({chain[0], chain[1], chain[2]})},
                          Case{"the rest falls apart", SetOf({chain[1]})}})
        EXPECT_FALSE(whole->CreateRemainder(c.removed)) << c.name;
}

TEST(BIBrickTest, AttributesAreFalseUntilSet)
{
    Chain chain(2);
    RefPointer<BIBrickSubstep> substep = Make<BIBrickSubstep>(SetOf({chain[0], chain[1]}), nullptr, 0.5f);
    EXPECT_FALSE(substep->GetAttribute(BIBrickSubstep::AttributeMannek));
    BIBrickSubstep::AttributeMap attributes;
    attributes[BIBrickSubstep::AttributeMannek] = true;
    substep->SetAttributes(attributes);
    EXPECT_TRUE(substep->GetAttribute(BIBrickSubstep::AttributeMannek));
    // 7 was not put in the map, and a key that is missing from a filled map must also read as
    // false.
    EXPECT_FALSE(substep->GetAttribute(7));
}

TEST(BIBrickTest, ALongChainIsWalkedWithoutDeepRecursion)
{
    // One nested call per link would need about 100000 stack frames here, so the length itself is
    // the test.
    Chain chain(100000);
    PrimitiveSet allowed;
    for (const RefPointer<BIBrickPrimitive>& link : chain.links)
        allowed.Insert(link.Get());
    PrimitiveSet reached;
    chain[0]->CollectConnected(reached, allowed);
    EXPECT_EQ(reached.GetSize(), allowed.GetSize());

    PrimitiveSet alone;
    // chain[1] is a neighbour but not in the allowed set, so the walk ends where it began.
    chain[0]->CollectConnected(alone, SetOf({chain[0]}));
    EXPECT_EQ(alone.GetSize(), 1u);
}

TEST(BIBrickTest, StepGroupsBeginAtEveryStepAndEverySubstep)
{
    Chain chain(5);
    RefPointer<BIBrickSubstep> substep = Make<BIBrickSubstep>(SetOf({chain[3], chain[4]}), nullptr, 1.0f);
    RefPointer<StorageScene2::Camera> a(new StorageScene2::Camera);
    RefPointer<StorageScene2::Camera> b(new StorageScene2::Camera);
    // Step a opens the first group with chain[0]. The substep opens the second, still under step
    // a, and chain[1] joins it there. Step b opens the third with chain[2].
    const BIEvent::EventList events{Make<BIEventStep>(a.Get()),        Make<BIEventBrick>(chain[0]),
                                    Make<BIEventBrick>(substep.Get()), Make<BIEventBrick>(chain[1]),
                                    Make<BIEventStep>(b.Get()),        Make<BIEventBrick>(chain[2])};
    BasicArray<BIEventGroup> groups;
    BIEvent::SplitIntoStepGroups(events, groups);

    ASSERT_EQ(groups.GetSize(), 3u);
    const std::vector<std::vector<const BIBrick*>> expected = {
        {chain[0]}, {substep.Get(), chain[1]}, {chain[2]}};
    const std::vector<const Object*> steps = {a.Get(), a.Get(), b.Get()};
    for (u32 g = 0; g < 3; ++g)
    {
        EXPECT_EQ(groups[g].step.Get(), steps[g]) << g;
        ASSERT_EQ(groups[g].events.GetSize(), expected[g].size()) << g;
        for (u32 i = 0; i < expected[g].size(); ++i)
            EXPECT_EQ(groups[g].events[i]->GetBrick(), expected[g][i]) << g << ", " << i;
    }
    BasicArray<BIEventGroup> none;
    // Two steps with no brick after them must not leave empty groups behind.
    BIEvent::SplitIntoStepGroups(BIEvent::EventList{events[0], events[4]}, none);
    EXPECT_TRUE(none.IsEmpty());

    BIBrick::BrickArray array;
    BIBrick::BrickSet set;
    // The same event twice gives two entries in the array, which keeps duplicates, but one in the
    // set.
    const BIEvent::EventList twice{events[1], events[1]};
    BIEvent::CollectBrickArray(twice, array);
    BIEvent::CollectBricks(twice, set);
    EXPECT_EQ(array.GetSize(), 2u);
    EXPECT_EQ(set.GetSize(), 1u);
}

TEST(BIBrickTest, MeasuresAndMainGroupsComeFromTheElements)
{
    OwnLibraryScene own({{1, BlockPrimitive(Vector3(1.0f, 2.0f, 2.0f))}});
    Scene* scene = own.scene.Get();
    ASSERT_EQ(scene->GetPrimitiveElements().GetSize(), 1u);
    {
        RefPointer<BIBrickRepository> repository = Make<BIBrickRepository>();
        repository->Build(*scene);
        BIBrickPrimitive* block = repository->GetPrimitive(scene->GetPrimitiveElements()[0].Get(), false);
        ASSERT_TRUE(block);

        // The block spans (10, 0, 0) to (11, 2, 2). The magnitude is the squared diagonal, 1 + 4 +
        // 4 = 9, not the length 3, and the centre lies halfway between the two corners.
        EXPECT_FLOAT_EQ(block->GetMagnitude(), 9.0f);
        EXPECT_TRUE(block->GetCentre().IsEqual(Vector3(10.5f, 1.0f, 1.0f), 1e-5f));
        EXPECT_TRUE(block->GetReferencePoint(1).IsEqual(Vector3(11.0f, 2.0f, 2.0f), 1e-5f));
        EXPECT_TRUE(block->GetReferencePoint(4).IsZero());
        // Without a group of its own, the database entry's missing group counts as 0.
        EXPECT_TRUE(block->HasMainGroup(0));
        EXPECT_FALSE(block->HasMainGroup(202));
        EXPECT_TRUE(block->ContainsElementOfBrick(1));
        EXPECT_FALSE(block->ContainsElementOfBrick(2));
    }

    InstructionScene world;
    RefPointer<StorageScene2> shipped(new StorageScene2);
    world.Add(*shipped, Brick2x4, PlacedAt(Vector3()));
    ASSERT_NO_FATAL_FAILURE(world.Load(*shipped));
    RefPointer<BIBrickRepository> repository = Make<BIBrickRepository>();
    repository->Build(*world.scene);
    BIBrickPrimitive* brick = repository->GetPrimitive(world.scene->GetPrimitiveElements()[0].Get(), false);
    ASSERT_TRUE(brick);
    // A brick with a main group of its own must not answer to the fallback 0 as well.
    EXPECT_TRUE(brick->HasMainGroup(202));
    EXPECT_FALSE(brick->HasMainGroup(0));
}

} // namespace
} // namespace VARO
