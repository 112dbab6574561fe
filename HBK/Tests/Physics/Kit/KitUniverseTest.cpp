/*
 * Tests the universe's direct intersection of two placed geometries, which needs neither parts nor
 * steps. A table of shape pairs is shared by two tests: each row builds its pair afresh at a
 * requested penetration, so the same pairs serve for depths around the collision tolerance and for
 * switched-off states. The remaining tests change a geometry between queries, by emptying, moving
 * or resizing it, and check that the next query sees the change.
 */
#include "Physics/Kit/KitUniverse.h"
#include "Physics/Kit/KitCollisionGeometry.h"
#include "Physics/Kit/KitGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace VARO {
namespace {

// A contact counts as a collision only beyond this depth.
constexpr double kitUniverseCollisionDepth = 0.014;

// Takes shared ownership of the shape, so a caller that keeps its own pointer can resize the shape
// after it has been placed.
std::unique_ptr<KitCollisionGeometry> Place(std::shared_ptr<KitGeometry> geometry, double x, double y,
                                            double z)
{
    auto placed = std::make_unique<KitCollisionGeometry>(std::move(geometry));
    placed->SetTransform(KitTransform::Translation(x, y, z));
    return placed;
}

// Makes a new shape on each call, so resizing one box leaves the others alone.
std::shared_ptr<KitGeometry> UnitBox()
{
    return KitGeometry::MakeBox(1, 1, 1);
}

std::shared_ptr<KitGeometry> HalfSphere()
{
    return KitGeometry::MakeSphere(0.5);
}

// A flat field at height 0.3, four cells of 1 × 1, centred on the origin.
std::shared_ptr<KitGeometry> FlatField()
{
    const double heights[9] = {0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3};
    return KitGeometry::MakeHeightField(3, 3, 1, 1, heights);
}

struct PairCaseKitUniverse
{
    std::string name;
    // Makes the pair with the second shape moved in by the given penetration.
    std::function<std::pair<std::unique_ptr<KitCollisionGeometry>, std::unique_ptr<KitCollisionGeometry>>(
        double)>
        make;
};

using Pair = std::pair<std::unique_ptr<KitCollisionGeometry>, std::unique_ptr<KitCollisionGeometry>>;

// Each row starts from the distance at which the two shapes just touch and takes p off it. Two
// unit boxes touch at 1 apart, so p = 0.1 puts the second at 0.9; its small shifts in y and z do
// not change which faces meet.
const PairCaseKitUniverse pairCases[] = {
    {"box on box",
     [](double p) { return Pair(Place(UnitBox(), 0, 0, 0), Place(UnitBox(), 1 - p, 0.2, 0.1)); }},
    {"sphere on sphere",
     [](double p) { return Pair(Place(HalfSphere(), 0, 0, 0), Place(HalfSphere(), 0, 1 - p, 0)); }},
    {"sphere on box",
     [](double p) { return Pair(Place(UnitBox(), 0, 0, 0), Place(HalfSphere(), 0, 0, 1 - p)); }},
    {"sphere on the far cap of a capsule",
     [](double p) {
         // The capsule runs from the origin along x, with its far cap centred at 2. Two radii of
         // 0.5 make 3 the touching distance; the near cap, centred at 0, touches at -1.
         return Pair(Place(KitGeometry::MakeCapsule(0.5, 2), 0, 0, 0), Place(HalfSphere(), 3 - p, 0, 0));
     }},
    {"sphere on the near cap of a capsule",
     [](double p) {
         return Pair(Place(KitGeometry::MakeCapsule(0.5, 2), 0, 0, 0), Place(HalfSphere(), -1 + p, 0, 0));
     }},
    // Along the diagonal: rounded corners would show here.
    {"capsule cap on a box corner",
     [](double p) {
         // The cap's centre must lie 0.5 - p from the corner at (0.5, 0.5, 0.5), and along the
         // diagonal each coordinate takes a share of one over the root of 3. For p = 0.1 that is
         // 0.4 / 1.732 = 0.231, so the offset is 0.731.
         const double offset = 0.5 + (0.5 - p) / std::sqrt(3.0);
         return Pair(Place(UnitBox(), 0, 0, 0),
                     Place(KitGeometry::MakeCapsule(0.5, 2), offset, offset, offset));
     }},
    {"box on the side of a cylinder",
     [](double p) {
         return Pair(Place(KitGeometry::MakeCylinder(0.5, 1), 0, 0, 0), Place(UnitBox(), 1 - p, 0, 0));
     }},
    {"sphere on the end of a cylinder",
     [](double p) {
         // The cylinder's axis is z, and it reaches half its length of 1 each way. Its end is at
         // 0.5, so the sphere touches with its centre at 1.
         return Pair(Place(KitGeometry::MakeCylinder(0.5, 1), 0, 0, 0), Place(HalfSphere(), 0, 0, 1 - p));
     }},
    {"sphere on a height field",
     [](double p) { return Pair(Place(FlatField(), 0, 0, 0), Place(HalfSphere(), 0.2, -0.3, 0.8 - p)); }},
    {"box on a composite of a box",
     [](double p) {
         // The child's 2 and the composite's -2 cancel, so the box stands at the origin. The depth
         // comes out right only if both transforms are applied.
         auto composite = std::make_unique<KitCollisionGeometry>(2u);
         auto child = Place(UnitBox(), 2, 0, 0);
         composite->AddChild(std::move(child));
         composite->SetTransform(KitTransform::Translation(-2, 0, 0));
         return Pair(std::move(composite), Place(UnitBox(), 1 - p, 0, 0));
     }},
};

TEST(KitUniverseTest, PairsCollideJustBeyondTheToleranceAndMissJustShortOfIt)
{
    KitUniverse universe;
    for (const PairCaseKitUniverse& pairCase : pairCases)
    {
        SCOPED_TRACE(pairCase.name);
        // The depths lie 0.0001 either side of the tolerance of 0.014. The 5e-5 allowed below is
        // half of that, so an accepted value cannot cross over.
        const Pair shallow = pairCase.make(0.0139);
        const Pair deep = pairCase.make(0.0141);
        const KitIntersection shallowResult = universe.Intersect(*shallow.first, *shallow.second);
        const KitIntersection deepResult = universe.Intersect(*deep.first, *deep.second);
        EXPECT_GT(shallowResult.contactCount, 0u) << "shapes that touch report contacts";
        EXPECT_NEAR(shallowResult.deepestPenetration, 0.0139, 5e-5);
        EXPECT_NEAR(deepResult.deepestPenetration, 0.0141, 5e-5);
        EXPECT_LE(shallowResult.deepestPenetration, kitUniverseCollisionDepth);
        EXPECT_GT(deepResult.deepestPenetration, kitUniverseCollisionDepth);
    }
}

TEST(KitUniverseTest, OnlyEnabledGeometriesIntersect)
{
    KitUniverse universe;
    for (u32 state : {KitGeometryState::Disabled, KitGeometryState::Off})
        for (const PairCaseKitUniverse& pairCase : pairCases)
        {
            SCOPED_TRACE(pairCase.name + (state == KitGeometryState::Disabled ? " disabled" : " off"));
            // At 0.1 each pair would clearly meet if both were enabled, so a count of 0 comes from
            // the state.
            const Pair deep = pairCase.make(0.1);
            deep.first->SetState(state);
            EXPECT_EQ(universe.Intersect(*deep.first, *deep.second).contactCount, 0u);
            // The first is switched on again so that the second alone has to stop the contact;
            // either side being off must be enough.
            deep.first->SetState(KitGeometryState::Enabled);
            deep.second->SetState(state);
            EXPECT_EQ(universe.Intersect(*deep.first, *deep.second).contactCount, 0u);
        }
}

TEST(KitUniverseTest, AnEmptyCompositeMeetsNothing)
{
    KitUniverse universe;
    KitCollisionGeometry composite(2u);
    composite.AddChild(Place(UnitBox(), 0, 0, 0));
    const auto box = Place(UnitBox(), 0.5, 0, 0);
    EXPECT_GT(universe.Intersect(composite, *box).contactCount, 0u);
    // The same box that was just met is taken out, so the composite's place and the other box stay
    // as they were.
    EXPECT_NE(composite.TakeLastChild(), nullptr);
    EXPECT_EQ(composite.GetChildCount(), 0u);
    EXPECT_EQ(universe.Intersect(composite, *box).contactCount, 0u);
    // Taking from an empty composite gives null, so a caller can empty one by looping until then.
    EXPECT_EQ(composite.TakeLastChild(), nullptr);
}

// A geometry meets others where it stands now, however often it moved before and after
// its first meeting.
TEST(KitUniverseTest, MovedGeometriesMeetWhereTheyStandNow)
{
    KitUniverse universe;
    const auto box = Place(UnitBox(), 0, 0, 0);
    const auto sphere = Place(HalfSphere(), 5, 0, 0);
    // Each row is a position along x and the depth expected there, 1 less the distance between
    // centres: 0.9 gives 0.1. At 5 and 3 the shapes are apart and the depth reads 0.
    const double steps[][2] = {{5, 0}, {0.9, 0.1}, {3, 0}, {0.8, 0.2}, {-0.9, 0.1}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step[0]);
        sphere->SetTransform(KitTransform::Translation(step[0], 0, 0));
        EXPECT_NEAR(universe.Intersect(*box, *sphere).deepestPenetration, step[1], 1e-9);
    }
}

TEST(KitUniverseTest, ResizingAGeometryMovesItsContacts)
{
    KitUniverse universe;
    // The pointer is kept so that the shape can be resized through it while the placed geometry
    // uses it.
    const std::shared_ptr<KitGeometry> sphere = HalfSphere();
    const auto placedSphere = Place(sphere, 0, 0, 0);
    const auto box = Place(UnitBox(), 1.2, 0, 0);
    EXPECT_EQ(universe.Intersect(*placedSphere, *box).contactCount, 0u);
    // The box's near face is at 1.2 - 0.5 = 0.7. A radius of 0.5 falls short of it, while 0.8
    // reaches 0.1 past it.
    sphere->SetRadius(0.8);
    EXPECT_NEAR(universe.Intersect(*placedSphere, *box).deepestPenetration, 0.1, 1e-9);
    // An edge of 1.4 brings the near face to 1.2 - 0.7 = 0.5, so the sphere's 0.8 now reaches 0.3
    // inside.
    const double edges[3] = {1.4, 1, 1};
    box->GetGeometry()->SetBoxEdges(edges);
    EXPECT_NEAR(universe.Intersect(*placedSphere, *box).deepestPenetration, 0.3, 1e-9);
}

} // namespace
} // namespace VARO
