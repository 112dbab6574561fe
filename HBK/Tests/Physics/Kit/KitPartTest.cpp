#include "Physics/Kit/KitCollisionGeometry.h"
#include "Physics/Kit/KitGeometry.h"
#include "Physics/Kit/KitPart.h"
#include "Physics/Kit/KitProbeOperations.h"
#include "Physics/Kit/KitUniverse.h"
#include "KitTestShapes.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace VARO {
namespace {

// A unit box part at height 5 in a world with gravity.
struct FallingPart
{
    FallingPart(KitUniverse& universe, KitControl control, double x)
    {
        auto geometry = std::make_unique<KitCollisionGeometry>(KitGeometry::MakeBox(1, 1, 1));
        part.AddOwnedGeometry(std::move(geometry));
        part.UpdateGeometry();
        part.SetControl(control);
        part.SetTransform(KitTransform::Translation(x, 5, 0));
        universe.AddPart(part);
    }

    KitPart part;
};

// Counts the contacts a probe meets and the geometries it met them in.
struct MetGeometries : KitContactSubscriber
{
    bool OnContact(const KitContact& contact) override
    {
        met.push_back(contact.other);
        return true;
    }
    std::vector<const KitCollisionGeometry*> met;
};

// Bodies of one geometry, of a full group and of several groups: every geometry is met where
// it stands, and bears what falls on it.
TEST(KitPartTest, ABodyOfOneOrManyGeometriesMeetsThroughEveryOne)
{
    for (const int count : {1, 8, 9, 40})
    {
        KitUniverse universe;
        universe.SetGravity(0, -10, 0);
        KitPart row;
        for (int i = 0; i < count; ++i)
            row.AddOwnedGeometry(UnitBoxAt(2.0 * i, 0, 0));
        row.UpdateGeometry();
        row.SetControl(KitControl::Static);
        universe.AddPart(row);

        std::vector<std::unique_ptr<FallingPart>> dropped;
        for (int i = 0; i < count; ++i)
        {
            KitCollisionGeometry probe(KitGeometry::MakeSphere(0.1));
            probe.SetTransform(KitTransform::Translation(2.0 * i, 0, 0));
            MetGeometries heard;
            KitProbeOperations::Intersect(universe, probe, nullptr, heard);
            ASSERT_EQ(heard.met.size(), 1u) << count << " boxes, box " << i;
            EXPECT_EQ(heard.met[0], row.GetGeometry(static_cast<u32>(i))) << count << " boxes, box " << i;
            dropped.push_back(std::make_unique<FallingPart>(universe, KitControl::Dynamic, 2.0 * i));
        }
        // Every box dropped from above comes to rest on the one below it.
        for (int step = 0; step < 120; ++step)
            universe.Step(1.0 / 60.0);
        for (int i = 0; i < count; ++i)
            EXPECT_NEAR(Height(dropped[static_cast<size_t>(i)]->part), 1.0, 0.05) << count << " boxes, box " << i;
    }
}

TEST(KitPartTest, ControlModesAndFreezingDecideWhatMoves)
{
    KitUniverse universe;
    universe.SetGravity(0, -10, 0);
    FallingPart fixed(universe, KitControl::Static, 0);
    FallingPart driven(universe, KitControl::Motorised, 3);
    FallingPart free(universe, KitControl::Dynamic, 6);
    FallingPart frozen(universe, KitControl::Dynamic, 9);
    frozen.part.Freeze(true);
    driven.part.SetLinearVelocity(1, 0, 0);
    EXPECT_TRUE(free.part.IsDynamic());
    EXPECT_FALSE(frozen.part.IsDynamic());

    for (int step = 0; step < 30; ++step)
        universe.Step(1.0 / 60.0);
    EXPECT_EQ(Height(fixed.part), 5.0);
    EXPECT_EQ(Height(driven.part), 5.0);
    // A motorised part goes where its velocity takes it, unmoved by gravity.
    EXPECT_NEAR(driven.part.GetTransform().m[12], 3.5, 1e-6);
    EXPECT_LT(Height(free.part), 4.0);
    EXPECT_EQ(Height(frozen.part), 5.0);

    // Thawed, the frozen one falls; frozen again, it stops dead.
    frozen.part.Freeze(false);
    universe.Step(0.1);
    EXPECT_LT(Height(frozen.part), 5.0);
    frozen.part.Freeze(true);
    double velocity[3];
    frozen.part.GetLinearVelocity(velocity);
    EXPECT_EQ(velocity[1], 0.0);
    const double stopped = Height(frozen.part);
    universe.Step(0.1);
    EXPECT_EQ(Height(frozen.part), stopped);
}

// A hinge turn thaws every body it moves and freezes it again before anything steps:
// that must not cost each body a trip out of the world and back.
TEST(KitPartTest, ThawedAndFrozenAgainBeforeAStepTheBodyStaysInTheWorld)
{
    KitUniverse universe;
    universe.SetGravity(0, -10, 0);
    FallingPart falling(universe, KitControl::Dynamic, 0);
    falling.part.Freeze(true);
    universe.Step(0.1);
    const u64 entries = universe.GetBodyEntryCount();
    for (int turn = 0; turn < 10; ++turn)
    {
        falling.part.Freeze(false);
        falling.part.SetControl(KitControl::Dynamic);
        falling.part.Freeze(true);
    }
    EXPECT_EQ(universe.GetBodyEntryCount(), entries);
    universe.Step(0.1);
    EXPECT_EQ(Height(falling.part), 5.0);

    // Thawed for good, it falls from the next step on.
    falling.part.Freeze(false);
    universe.Step(0.1);
    EXPECT_LT(Height(falling.part), 5.0);
    EXPECT_EQ(universe.GetBodyEntryCount(), entries + 1);
}

TEST(KitPartTest, MassScalesTheInertiaTheGeometryGave)
{
    // A 2 x 1 x 1 box turns more easily about its long axis.
    const auto spin = [](double mass, KitControl control) {
        KitUniverse universe;
        universe.SetGravity(0, 0, 0);
        KitPart part;
        part.AddOwnedGeometry(std::make_unique<KitCollisionGeometry>(KitGeometry::MakeBox(2, 1, 1)));
        part.UpdateGeometry();
        part.ComputeMassProperties();
        part.SetMass(mass);
        part.SetControl(control);
        universe.AddPart(part);
        const double torque[3] = {1, 0, 1};
        part.AddTorque(torque);
        universe.Step(0.1);
        double velocity[3];
        part.GetAngularVelocity(velocity);
        return std::pair(velocity[0], velocity[2]);
    };
    const auto [aboutLength, aboutWidth] = spin(1.0, KitControl::Dynamic);
    EXPECT_NEAR(aboutLength / aboutWidth, 2.5, 1e-6);
    EXPECT_NEAR(spin(2.0, KitControl::Dynamic).first, aboutLength / 2, 1e-9);
    EXPECT_EQ(spin(1.0, KitControl::Static).first, 0.0);

    KitPart part;
    part.AddOwnedGeometry(std::make_unique<KitCollisionGeometry>(KitGeometry::MakeBox(2, 1, 1)));
    EXPECT_TRUE(part.RemoveGeometry(part.GetGeometry(0)));
    EXPECT_EQ(part.GetLastGeometry(), nullptr);
}

} // namespace
} // namespace VARO
