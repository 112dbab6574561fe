/*
 * Turns physics geometries into kit collision geometries with Make and measures how deep a probe
 * sphere sinks into them. The fixture builds one case per kind of shape, each pairing a geometry
 * and its placement with a function that maps a wanted depth to the probe's centre. The tests run
 * through these cases and hand the made geometry and the probe to IntersectProbe, either directly
 * or with the shape held in a configuration. The last test instead compares a shared composite
 * with one assembled from separate copies.
 */
#include "Physics/BulletCollisionGeometryMaker.h"

#include "KitSideOfGeometry.h"
#include "Physics/BulletBrickPhysics.h"
#include "Physics/BulletPhysicsGeometry.h"
#include "Physics/Kit/KitCollisionGeometry.h"
#include "Physics/Kit/KitGeometry.h"
#include "Physics/Kit/KitUniverse.h"
#include "PhysicsInterfaces/PhysicsGeometryBox.h"
#include "PhysicsInterfaces/PhysicsGeometryCapsule.h"
#include "PhysicsInterfaces/PhysicsGeometryConfigable.h"
#include "PhysicsInterfaces/PhysicsGeometryCylinder.h"
#include "PhysicsInterfaces/PhysicsGeometrySampledHeightField.h"
#include "PhysicsInterfaces/PhysicsGeometrySphere.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace VARO {
namespace {

// A contact counts as a collision only beyond this depth.
constexpr double collisionDepth = 0.014;
// Shared boxes and spheres stand this far beyond the size asked.
constexpr double sharedMargin = 0.007;

Matrix3D At(float x, float y, float z)
{
    Matrix3D placement;
    placement.SetTranslation(Vector3(x, y, z));
    return placement;
}

// Centre of the probe sphere; probeAt gives it in world coordinates.
struct Probe
{
    double x, y, z;
};

// The pointer is plain, but it stands for the one reference that creation gave, which the
// fixture's destructor releases. The results of probeAt already include the placement, so the two
// must be changed together.
struct ShapeCase
{
    std::string name;
    PhysicsGeometry* geometry;
    Matrix3D placement;
    // Where a probe sphere of radius 0.5 sinks the given depth into the shape.
    std::function<Probe(double)> probeAt;
};

class BulletCollisionGeometryMakerTest : public testing::Test
{
protected:
    BulletCollisionGeometryMakerTest()
    {
        // A field of 5 × 2 samples, 1 apart, at height 0.6 × 0.5: it covers x 0..4 and z 0..1
        // from its placement, so a swap of its axes would miss the probe.
        const float heights[10] = {0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f};
        // Placed at x 10, the field covers x 10 to 14 and z 0 to 1. The probe at x 13.5 is over
        // it, but with swapped axes the field would end at x 11. The surface is at 0.3, so a
        // touching probe has its centre at 0.8.
        PhysicsGeometry* field =
            physics->CreateSampledHeightField(UIntVector2(5, 2), Vector3(1, 0.5f, 1), false, heights);
        PhysicsGeometry* box = physics->CreateBox(Vector3(0.5f, 0.5f, 0.5f));
        PhysicsGeometryConfigable* configable = physics->CreateConfigable();
        PhysicsPlacedGeometry entry;
        entry.geometry = box;
        entry.placement = At(0, 2, 0);
        configable->SetConfiguration(1, &entry, 1);

        cases = {
            {"sphere", physics->CreateSphere(0.5f), At(0, 0, 0),
             [](double p) {
                 // Two radii of 0.5 and the margin of 0.007 put the touching centre at 1.007; a
                 // depth of 0.0141 moves it in to 0.9929.
                 return Probe{1 + sharedMargin - p, 0, 0};
             }},
            {"box", box, At(0, 0, 0),
             [](double p) {
                 return Probe{0, 1 + sharedMargin - p, 0};
             }},
            {"capsule's far cap", physics->CreateCapsule(0.5f, 2), At(0, 0, 0),
             [](double p) {
                 // The far cap is centred at x 2 with radius 0.5, so its surface is at 2.5 and the
                 // probe touches at 3. No margin is added for capsules.
                 return Probe{3 - p, 0, 0};
             }},
            {"cylinder's end", physics->CreateCylinder(0.5f, 1), At(0, 0, 0),
             [](double p) {
                 // The cylinder's length of 1 is centred on its placement along z, so the end lies
                 // at 0.5 and the probe touches at 1.
                 return Probe{0, 0, 1 - p};
             }},
            {"height field", field, At(10, 0, 0),
             [](double p) {
                 return Probe{13.5, 0.8 - p, 0.5};
             }},
            {"configurable", configable, At(5, 0, 0),
             [](double p) {
                 // The placement at x 5 and the entry's own at y 2 add up, so the box is centred
                 // at (5, 2, 0). Its margin still counts inside a configuration: the probe touches
                 // at y 3.007.
                 return Probe{5, 2 + 0.5 + sharedMargin + 0.5 - p, 0};
             }},
        };
    }

    ~BulletCollisionGeometryMakerTest() override
    {
        for (ShapeCase& shape : cases)
            shape.geometry->Release();
        physics->Release();
    }

    KitIntersection IntersectProbe(const KitCollisionGeometry& made, const Probe& probe) const
    {
        // Built straight from the kit and not by CreateSphere, so the probe has no margin of its
        // own. The sums in probeAt rely on its radius being exactly 0.5.
        KitCollisionGeometry probeSphere(KitGeometry::MakeSphere(0.5));
        probeSphere.SetTransform(KitTransform::Translation(probe.x, probe.y, probe.z));
        return universe.Intersect(made, probeSphere);
    }

    // Initialised before the constructor's body runs, which already needs it to create the shapes.
    BulletBrickPhysics* physics = BulletBrickPhysics::GetInstance();
    KitUniverse universe;
    std::vector<ShapeCase> cases;
};

TEST_F(BulletCollisionGeometryMakerTest, EnabledShapesCollideJustBeyondTheToleranceAndMissJustShortOfIt)
{
    for (const ShapeCase& shape : cases)
    {
        SCOPED_TRACE(shape.name);
        const auto made = BulletCollisionGeometryMaker::Make(*KitSide(shape.geometry), 1, shape.placement);
        ASSERT_EQ(made->GetState(), KitGeometryState::Enabled);
        // The two depths lie 0.0001 either side of the 0.014 limit. The shallow probe still
        // reports contacts, so it is the depth, not the count, that decides a collision.
        const KitIntersection shallow = IntersectProbe(*made, shape.probeAt(0.0139));
        const KitIntersection deep = IntersectProbe(*made, shape.probeAt(0.0141));
        EXPECT_GT(shallow.contactCount, 0u);
        EXPECT_LE(shallow.deepestPenetration, collisionDepth);
        EXPECT_GT(deep.deepestPenetration, collisionDepth);
        EXPECT_NEAR(deep.deepestPenetration, 0.0141, 5e-5);
    }
}

TEST_F(BulletCollisionGeometryMakerTest, DisabledShapesMeetNothing)
{
    for (const ShapeCase& shape : cases)
    {
        SCOPED_TRACE(shape.name);
        const auto made = BulletCollisionGeometryMaker::Make(*KitSide(shape.geometry), 1, shape.placement);
        made->SetState(KitGeometryState::Disabled);
        // A depth of 0.1 is far beyond the limit, so finding no contacts can only come from the
        // state and not from a near miss.
        EXPECT_EQ(IntersectProbe(*made, shape.probeAt(0.1)).contactCount, 0u);
    }
}

// Every shape, held in a configuration of its own, collides while that configuration is
// shown and meets nothing while an empty one is.
TEST_F(BulletCollisionGeometryMakerTest, ShapesInAConfigurationCollideOnlyWhileItIsShown)
{
    for (const ShapeCase& shape : cases)
    {
        SCOPED_TRACE(shape.name);
        PhysicsGeometryConfigable* holder = physics->CreateConfigable();
        PhysicsPlacedGeometry entry;
        entry.geometry = shape.geometry;
        entry.placement = shape.placement;
        ASSERT_TRUE(holder->SetConfiguration(1, &entry, 1));

        // The entry already carries the shape's placement, so the holder itself stays at the
        // origin and probeAt's positions still fit.
        const auto shown = BulletCollisionGeometryMaker::Make(*KitSide(holder), 1, Matrix3D());
        ASSERT_NE(shown->GetShared(), nullptr);
        EXPECT_EQ(shown->GetShared()->GetChildCount(), 1u);
        EXPECT_GT(IntersectProbe(*shown, shape.probeAt(0.0141)).deepestPenetration, collisionDepth);
        EXPECT_LE(IntersectProbe(*shown, shape.probeAt(0.0139)).deepestPenetration, collisionDepth);

        // Only configuration 1 was set, so these are the unset numbers on either side of it.
        for (u32 emptyConfiguration : {0u, 2u})
        {
            const auto empty =
                BulletCollisionGeometryMaker::Make(*KitSide(holder), emptyConfiguration, Matrix3D());
            EXPECT_EQ(empty->GetShared(), nullptr);
            EXPECT_EQ(empty->GetState(), KitGeometryState::Off);
            EXPECT_EQ(IntersectProbe(*empty, shape.probeAt(0.1)).contactCount, 0u);
        }
        // shown is destroyed only at the end of the loop's body, so a made geometry has to survive
        // the release of the holder it came from.
        holder->Release();
    }
}

// Every geometry showing a configuration shares one composite of its entries, and
// collides just as a composite of fresh copies of the entries at the same place does.
TEST_F(BulletCollisionGeometryMakerTest, ASharedConfigurationCollidesAsItsEntriesDo)
{
    PhysicsGeometry* box = physics->CreateBox(Vector3(0.5f, 0.25f, 1.0f));
    PhysicsGeometryConfigable* holder = physics->CreateConfigable();
    PhysicsPlacedGeometry entries[2];
    entries[0].geometry = box;
    entries[1].geometry = box;
    entries[1].placement.SetRotationY(0.5f);
    entries[1].placement.SetTranslation(Vector3(1.5f, 0.5f, 0));
    ASSERT_TRUE(holder->SetConfiguration(3, entries, 2));

    Matrix3D turned;
    turned.SetRotationX(1.2f);
    turned.SetTranslation(Vector3(-2, 1, 4));
    const Matrix3D placements[] = {Matrix3D(), At(7, -3, 2), turned};
    const Probe probes[] = {{0, 0, 0},       {0.9, 0.3, 0.2}, {1.5, 1.0, 0},
                            {2.4, 0.5, 0.6}, {0, 0.9, 0},     {5, 5, 5}};
    u32 hits = 0;
    for (const Matrix3D& placement : placements)
    {
        const auto shared = BulletCollisionGeometryMaker::Make(*KitSide(holder), 3, placement);
        const auto again = BulletCollisionGeometryMaker::Make(*KitSide(holder), 3, At(1, 1, 1));
        // The composite is the same object although the placements differ, so the placement must
        // belong to each made geometry and not to what they share.
        EXPECT_EQ(shared->GetShared(), again->GetShared());

        KitCollisionGeometry copies(2u);
        for (const PhysicsPlacedGeometry& entry : entries)
            copies.AddChild(BulletCollisionGeometryMaker::Make(*KitSide(entry.geometry), 0, entry.placement));
        copies.SetTransform(KitTransform::FromMatrix(placement));
        for (const Probe& local : probes)
        {
            // The probes are given relative to the holder and carried along with its placement, so
            // each one meets the same spot of the entries every time.
            const Vector3 world = Vector3(static_cast<float>(local.x), static_cast<float>(local.y),
                                          static_cast<float>(local.z)) *
                                  placement;
            const Probe probe{world.x, world.y, world.z};
            SCOPED_TRACE(testing::Message() << local.x << " " << local.y << " " << local.z);
            const KitIntersection expected = IntersectProbe(copies, probe);
            const KitIntersection found = IntersectProbe(*shared, probe);
            EXPECT_EQ(found.contactCount > 0, expected.contactCount > 0);
            EXPECT_NEAR(found.deepestPenetration, expected.deepestPenetration, 1e-6);
            hits += expected.contactCount > 0 ? 1 : 0;
        }
    }
    // Most probes reach into an entry; the far one does not.
    EXPECT_GE(hits, 9u);
    // Three placements of six probes make 18. The probe at (5, 5, 5) misses each time, which
    // leaves at most 15; the lower bound keeps the comparison from passing on empty results alone.
    EXPECT_LT(hits, 18u);
    holder->Release();
    box->Release();
}

} // namespace
} // namespace VARO
