/*
 * Checks sweeps, ray casts and placement against unit boxes, whose faces stand half a unit from
 * their centres, so each expected number can be worked out by hand. Sweeps and rays return whether
 * they hit and write the hit as a fraction of the whole path, not as a distance. Shapes come from
 * the shared test helpers, and poses are passed beside them, so one geometry can be cast from
 * several places. The last test takes the pose from the owning part instead.
 */
#include "Physics/Kit/KitCastOperations.h"
#include "Physics/Kit/KitCollisionGeometry.h"
#include "Physics/Kit/KitGeometry.h"
#include "Physics/Kit/KitPart.h"
#include "KitTestShapes.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>

namespace VARO {
namespace {

// Unit boxes in one composite at the given places.
std::unique_ptr<KitCollisionGeometry> Boxes(std::initializer_list<std::array<double, 3>> places)
{
    auto composite = std::make_unique<KitCollisionGeometry>(static_cast<u32>(places.size()));
    for (const auto& place : places)
        composite->AddChild(UnitBoxAt(place[0], place[1], place[2]));
    return composite;
}

TEST(KitCastOperationsTest, ACompositeSweepTakesTheEarliestImpactOfAnyOfItsPieces)
{
    // Two boxes fall onto a step: the second meets the higher stair first, three of the
    // ten units down; the first would fall four.
    const std::unique_ptr<KitCollisionGeometry> moving = Boxes({{0, 0, 0}, {2, 0, 0}});
    // The moving undersides start at y = 4.5. The stairs' tops are at 0.5 and 1.5, so the gaps are
    // 4 and 3, and 3 of 10 units gives 0.3.
    const std::unique_ptr<KitCollisionGeometry> target = Boxes({{0, 0, 0}, {2, 1, 0}});
    const double down[3] = {0, -10, 0};
    double impact = -1.0;
    ASSERT_TRUE(KitCastOperations::Sweep(*moving, KitTransform::Translation(0, 5, 0), down, *target,
                                         KitTransform(), impact));
    EXPECT_NEAR(impact, 0.3, 1e-3);
    // Only the first stair under the boxes: the first box meets it.
    const std::unique_ptr<KitCollisionGeometry> low = Boxes({{0, 0, 0}, {2, -3, 0}});
    // The second stair's top is now at -2.5, 7 units below its box, so the first pair's gap of 4
    // decides: 0.4.
    ASSERT_TRUE(KitCastOperations::Sweep(*moving, KitTransform::Translation(0, 5, 0), down, *low,
                                         KitTransform(), impact));
    EXPECT_NEAR(impact, 0.4, 1e-3);
}

TEST(KitCastOperationsTest, ASweepThatMissesOrStartsInsideSaysSo)
{
    const std::unique_ptr<KitCollisionGeometry> target = UnitBoxAt(0, 0, 0);
    const std::unique_ptr<KitCollisionGeometry> moving = UnitBoxAt(0, 0, 0);
    const double down[3] = {0, -10, 0};
    double impact = -1.0;
    // Three units to the side leaves a gap of 2 between the boxes all the way down. A miss must
    // leave the output as it was, hence the -1 set beforehand.
    EXPECT_FALSE(KitCastOperations::Sweep(*moving, KitTransform::Translation(3, 5, 0), down, *target,
                                          KitTransform(), impact));
    EXPECT_EQ(impact, -1.0);
    // Here the boxes overlap before moving, which counts as a hit at fraction 0.
    EXPECT_TRUE(KitCastOperations::Sweep(*moving, KitTransform::Translation(0.5, 0.5, 0), down, *target,
                                         KitTransform(), impact));
    EXPECT_EQ(impact, 0.0);
}

TEST(KitCastOperationsTest, ARayGivesTheFractionWhereItFirstMeetsTheTarget)
{
    const std::unique_ptr<KitCollisionGeometry> target = UnitBoxAt(0, 0, 0);
    const double from[3] = {0, 5, 0};
    const double to[3] = {0, -5, 0};
    double fraction = -1.0;
    // The target's pose lifts its top face to y = 1.5. The ray starts at 5 and is 10 long, so it
    // meets the face after 3.5 units.
    ASSERT_TRUE(KitCastOperations::CastRay(from, to, *target, KitTransform::Translation(0, 1, 0), fraction));
    EXPECT_NEAR(fraction, 0.35, 1e-6);
    EXPECT_FALSE(KitCastOperations::CastRay(from, to, *target, KitTransform::Translation(2, 0, 0), fraction));
}

TEST(KitCastOperationsTest, AGeometryInAPartStandsUnderThePartsPose)
{
    KitPart part;
    auto composite = std::make_unique<KitCollisionGeometry>(16u);
    composite->AddChild(UnitBoxAt(1, 0, 0));
    // Taken before the composite is moved into the part; the move hands over ownership and leaves
    // the child at the same address.
    KitCollisionGeometry* box = composite->GetChild(0);
    part.AddOwnedGeometry(std::move(composite));
    part.SetTransform(KitTransform::Translation(0, 2, 0));
    // The child's offset of 1 in x and the part's 2 in y must both show up, giving (1, 2, 0).
    const KitTransform world = KitCastOperations::GetWorldTransform(*box);
    EXPECT_DOUBLE_EQ(world.m[12], 1.0);
    EXPECT_DOUBLE_EQ(world.m[13], 2.0);
    const KitBounds bounds = KitCastOperations::GetBounds(*box, world);
    EXPECT_NEAR(bounds.min[1], 1.5, 1e-9);
    EXPECT_NEAR(bounds.max[0], 1.5, 1e-9);
}

} // namespace
} // namespace VARO
