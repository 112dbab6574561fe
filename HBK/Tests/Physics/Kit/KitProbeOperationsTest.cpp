/*
 * Tests how probes find geometries, both in a universe's bodies and in a free-standing geometry
 * set, and how sets group what they are given. A probe is a placed geometry or a whole part; each
 * contact goes to a subscriber that records it and can end the query. The long-row tests build
 * 2000 neighbours in order and bound the tree depth before checking that probes still find the
 * right one. The others place unit boxes so that the depth of each overlap can be worked out by
 * hand.
 */
#include "Physics/Kit/KitProbeOperations.h"
#include "Physics/Kit/KitCollisionGeometry.h"
#include "Physics/Kit/KitGeometry.h"
#include "Physics/Kit/KitPart.h"
#include "KitTestShapes.h"
#include "Physics/Kit/KitUniverse.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace VARO {
namespace {

// Keeps every contact; stops after stopAfter of them.
struct Recorder : KitContactSubscriber
{
    // The contact is stored before the limit is tested, so a limit of 1 keeps one contact and then
    // ends the query.
    bool OnContact(const KitContact& contact) override
    {
        heard.push_back(contact);
        return heard.size() < stopAfter;
    }
    std::vector<KitContact> heard;
    // Far above the number of contacts in these tests, so by default a query runs to its end.
    size_t stopAfter = 1000;
};

TEST(KitProbeOperationsTest, GroupedGeometriesFillCompositesOfTheirCapacity)
{
    KitGeometrySet grouped;
    // A composite is filled before the next is begun: 40 boxes at 16 each give 16, 16 and 8.
    for (int i = 0; i < 40; ++i)
        grouped.AddGrouped(UnitBoxAt(2.0 * i, 0, 0), 16);
    ASSERT_EQ(grouped.GetCount(), 3u);
    EXPECT_EQ(grouped.Get(0).GetChildCount(), 16u);
    EXPECT_EQ(grouped.Get(1).GetChildCount(), 16u);
    EXPECT_EQ(grouped.Get(2).GetChildCount(), 8u);

    KitGeometrySet alone;
    // Add places each geometry in the set by itself, so 32 boxes stay 32 entries and none is
    // wrapped in a composite.
    for (int i = 0; i < 32; ++i)
        alone.Add(UnitBoxAt(2.0 * i, 0, 0));
    EXPECT_EQ(alone.GetCount(), 32u);
    EXPECT_FALSE(alone.Get(31).IsComposite());
}

// Bricks come in the order a model lists them, each next to the last: the set must not
// grow them into a chain that every query walks, and must still find each of them.
TEST(KitProbeOperationsTest, ALongRowOfNeighboursKeepsTheSetShallowAndEveryOneFound)
{
    KitUniverse universe;
    // Zero stands for adding each box alone; 4 groups them, which leaves 500 composites for the
    // same 2000 boxes.
    for (const u32 capacity : {0u, 4u})
    {
        SCOPED_TRACE(capacity);
        KitGeometrySet set;
        std::vector<const KitCollisionGeometry*> boxes;
        for (int i = 0; i < 2000; ++i)
        {
            std::unique_ptr<KitCollisionGeometry> box = UnitBoxAt(1.5 * i, 0, 0);
            // The address is noted before ownership moves into the set, so contacts can be matched
            // to it later.
            boxes.push_back(box.get());
            if (capacity == 0)
                set.Add(std::move(box));
            else
                set.AddGrouped(std::move(box), capacity);
        }
        EXPECT_LE(set.GetDepth(), 40u) << "a balanced tree of 2000 leaves is 11 deep";
        for (int i = 0; i < 2000; i += 7)
        {
            // Boxes 1.5 apart leave gaps of 0.5, so a sphere of radius 0.1 at a box's centre can
            // meet that box and no neighbour.
            KitCollisionGeometry probe(KitGeometry::MakeSphere(0.1));
            probe.SetTransform(KitTransform::Translation(1.5 * i, 0, 0));
            Recorder heard;
            // The universe has no parts here, so whatever is heard comes from the set.
            KitProbeOperations::Intersect(universe, probe, &set, heard);
            ASSERT_EQ(heard.heard.size(), 1u) << i;
            EXPECT_EQ(heard.heard[0].other, boxes[static_cast<size_t>(i)]);
        }
    }
}

// The bodies of a loading model join the world one by one, each next to the last.
TEST(KitProbeOperationsTest, ALongRowOfBodiesKeepsTheWorldShallowAndEveryOneFound)
{
    KitUniverse universe;
    std::vector<std::unique_ptr<KitPart>> parts;
    for (int i = 0; i < 2000; ++i)
    {
        auto part = std::make_unique<KitPart>();
        part->AddOwnedGeometry(UnitBoxAt(0, 0, 0));
        part->UpdateGeometry();
        part->SetControl(KitControl::Static);
        part->SetTransform(KitTransform::Translation(1.5 * i, 0, 0));
        universe.AddPart(*part);
        parts.push_back(std::move(part));
    }
    // The bound is looser than the set's 40 but still far below the depth of a chain.
    EXPECT_LE(universe.GetBroadphaseDepth(), 100u) << "a chain of 2000 is 2000 deep";
    for (int i = 0; i < 2000; i += 7)
    {
        KitCollisionGeometry probe(KitGeometry::MakeSphere(0.1));
        probe.SetTransform(KitTransform::Translation(1.5 * i, 0, 0));
        Recorder heard;
        // With null in place of a set, only the universe's bodies are searched.
        KitProbeOperations::Intersect(universe, probe, nullptr, heard);
        ASSERT_EQ(heard.heard.size(), 1u) << i;
        EXPECT_EQ(heard.heard[0].other->GetPart(), parts[static_cast<size_t>(i)].get());
    }
}

TEST(KitProbeOperationsTest, ContactsTraceToTheShapesOnBothSidesOnePerPair)
{
    KitUniverse universe;
    // A body whose second shape sits in a composite of its own, one to the right.
    KitPart part;
    part.AddOwnedGeometry(UnitBoxAt(0, 0, 0));
    auto composite = std::make_unique<KitCollisionGeometry>(4u);
    composite->AddChild(UnitBoxAt(1, 0, 0));
    // Contacts must name this inner box, not the composite around it, so its address is taken
    // before the composite is moved away.
    const KitCollisionGeometry* right = composite->GetChild(0);
    part.AddOwnedGeometry(std::move(composite));
    part.UpdateGeometry();
    part.SetControl(KitControl::Static);
    part.SetTransform(KitTransform::Translation(10, 0, 0));
    universe.AddPart(part);

    // A set of one composite of two boxes, far from the body.
    KitGeometrySet set;
    auto pair = std::make_unique<KitCollisionGeometry>(2u);
    pair->AddChild(UnitBoxAt(0, 0, 0));
    pair->AddChild(UnitBoxAt(0, 0, 1.5));
    const KitCollisionGeometry* second = pair->GetChild(1);
    set.Add(std::move(pair));

    // The probe's box sinks 0.2 into the body's right box.
    auto probe = std::make_unique<KitCollisionGeometry>(1u);
    probe->AddChild(UnitBoxAt(0, 0, 0));
    const KitCollisionGeometry* probeBox = probe->GetChild(0);
    // The body stands at 10, so its right box ends at 11.5. The probe's box begins at 11.3, an
    // overlap of 0.2, and stays clear of the left box, which ends at 10.5.
    probe->SetTransform(KitTransform::Translation(11.8, 0, 0));
    Recorder heard;
    EXPECT_TRUE(KitProbeOperations::Intersect(universe, *probe, &set, heard));
    ASSERT_EQ(heard.heard.size(), 1u) << "a box face on a box face is one contact, not four";
    EXPECT_EQ(heard.heard[0].probe, probeBox);
    EXPECT_EQ(heard.heard[0].other, right);
    EXPECT_NEAR(heard.heard[0].penetration, 0.2, 1e-9);

    // Now 0.2 into the set's first box and 0.3 into its second.
    probe->SetTransform(KitTransform::Translation(0, 0, 0.8));
    heard.heard.clear();
    EXPECT_TRUE(KitProbeOperations::Intersect(universe, *probe, &set, heard));
    ASSERT_EQ(heard.heard.size(), 2u);
    // The order in which contacts arrive is left open, so the deeper one is picked by its
    // geometry.
    const KitContact& deeper = heard.heard[0].other == second ? heard.heard[0] : heard.heard[1];
    EXPECT_EQ(deeper.other, second);
    EXPECT_NEAR(deeper.penetration, 0.3, 1e-9);

    heard.heard.clear();
    heard.stopAfter = 1;
    // Two contacts are there to be met. The false result tells a query cut short from one that ran
    // to its end, even an end without contacts.
    EXPECT_FALSE(KitProbeOperations::Intersect(universe, *probe, &set, heard)) << "the subscriber ended it";
    EXPECT_EQ(heard.heard.size(), 1u);

    // Touching is no contact; a switched-off shape meets nothing.
    probe->SetTransform(KitTransform::Translation(12, 0, 0));
    heard.heard.clear();
    EXPECT_TRUE(KitProbeOperations::Intersect(universe, *probe, &set, heard));
    EXPECT_TRUE(heard.heard.empty());
    // The overlap would be 0.5, so only the state can explain the silence. It is set on the
    // composite and has to cover the box inside.
    probe->SetTransform(KitTransform::Translation(11.5, 0, 0));
    part.GetGeometry(1)->SetState(KitGeometryState::Disabled);
    EXPECT_TRUE(KitProbeOperations::Intersect(universe, *probe, &set, heard));
    EXPECT_TRUE(heard.heard.empty());
}

TEST(KitProbeOperationsTest, ABodyProbeMeetsTheOtherBodiesButNotItself)
{
    KitUniverse universe;
    KitPart first;
    first.AddOwnedGeometry(UnitBoxAt(0, 0, 0));
    first.AddOwnedGeometry(UnitBoxAt(0.5, 0, 0));
    first.UpdateGeometry();
    first.SetControl(KitControl::Static);
    universe.AddPart(first);
    KitPart second;
    second.AddOwnedGeometry(UnitBoxAt(0, 0, 0));
    second.UpdateGeometry();
    second.SetControl(KitControl::Static);
    second.SetTransform(KitTransform::Translation(3, 0, 0));
    universe.AddPart(second);

    Recorder heard;
    EXPECT_TRUE(KitProbeOperations::Intersect(universe, first, heard));
    EXPECT_TRUE(heard.heard.empty()) << "its own shapes overlap, and that is nobody's business";

    // The second body's left face moves to 0.9. The first body's boxes end at 0.5 and 1.0, so only
    // its second box is met, 0.1 deep.
    second.SetTransform(KitTransform::Translation(1.4, 0, 0));
    EXPECT_TRUE(KitProbeOperations::Intersect(universe, first, heard));
    ASSERT_EQ(heard.heard.size(), 1u);
    EXPECT_EQ(heard.heard[0].probe, first.GetGeometry(1));
    EXPECT_EQ(heard.heard[0].other, second.GetGeometry(0));
    EXPECT_NEAR(heard.heard[0].penetration, 0.1, 1e-9);
}

} // namespace
} // namespace VARO
