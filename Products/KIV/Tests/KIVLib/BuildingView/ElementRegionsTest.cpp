#include "KIVLib/BuildingView/ElementRegions.h"

#include "Base/Geometry/Frustum.h"

#include <gtest/gtest.h>

#include <vector>

namespace VARO {
namespace {

using Detail = ElementRegions::Detail;

// Bricks of one wall, 32 units a region: those whose centres share a cube share a region,
// numbered in the order the bricks come, whichever side of the origin they lie on.
TEST(ElementRegionsTest, BricksShareARegionExactlyWhenTheirCentresShareACube)
{
    const std::vector<Vector3> centres = {
        {0.4f, 0.5f, 1.6f},   // first cube
        {0.4f, 31.9f, 30.0f}, // the same cube, at its far corner
        {0.4f, 0.5f, 32.1f},  // the next cube along z
        {-0.4f, 0.5f, 1.6f},  // across x = 0: a cube of its own
        {0.4f, 0.5f, 33.0f},  // back in the second
        {0.4f, 32.0f, 1.6f},  // on the boundary: the upper cube
    };
    std::vector<u32> regionOf;
    EXPECT_EQ(ElementRegions::Assign(centres, regionOf), 4u);
    EXPECT_EQ(regionOf, (std::vector<u32>{0, 0, 1, 2, 1, 3}));
}

TEST(ElementRegionsTest, NoBricksMakeNoRegions)
{
    std::vector<u32> regionOf = {7};
    EXPECT_EQ(ElementRegions::Assign({}, regionOf), 0u);
    EXPECT_TRUE(regionOf.empty());
}

// The camera at the origin looking down -z, a quarter turn wide; a unit covers 1000 pixels
// at a distance of one, so details need a region's nearest point within 500 units.
TEST(ElementRegionsTest, ARegionIsHiddenOutsideTheViewAndBoxedOnlyWhenItsNearestPointIsFar)
{
    Frustum visible;
    visible.Set(Vector3(), Vector3(-1.0f, 1.0f, -1.0f), Vector3(1.0f, 1.0f, -1.0f),
                Vector3(1.0f, -1.0f, -1.0f), Vector3(-1.0f, -1.0f, -1.0f));
    constexpr float kPixels = 1000.0f;
    struct Case
    {
        const char* name;
        Sphere bounds;
        bool withFrustum;
        bool hasBoxes;
        Detail expected;
    };
    const Case cases[] = {
        {"ahead and near", Sphere(Vector3(0.0f, 0.0f, -100.0f), 20.0f), true, true, Detail::Full},
        {"behind the camera", Sphere(Vector3(0.0f, 0.0f, 100.0f), 20.0f), true, true, Detail::Hidden},
        {"far off to the side", Sphere(Vector3(400.0f, 0.0f, -100.0f), 20.0f), true, true, Detail::Hidden},
        {"off to the side, no view to cull by", Sphere(Vector3(400.0f, 0.0f, -100.0f), 20.0f), false, true,
         Detail::Full},
        {"partly in view", Sphere(Vector3(110.0f, 0.0f, -100.0f), 20.0f), true, true, Detail::Full},
        {"ahead and far", Sphere(Vector3(0.0f, 0.0f, -600.0f), 20.0f), true, true, Detail::Boxes},
        {"far, without boxes", Sphere(Vector3(0.0f, 0.0f, -600.0f), 20.0f), true, false, Detail::Full},
        {"far centre, near edge", Sphere(Vector3(0.0f, 0.0f, -600.0f), 100.0f), true, true, Detail::Full},
        {"without a size", Sphere(Vector3(0.0f, 0.0f, 100.0f), 0.0f), true, true, Detail::Full},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(ElementRegions::Choose(test.bounds, test.withFrustum ? &visible : nullptr, Vector3(),
                                         kPixels, test.hasBoxes),
                  test.expected);
    }
}

} // namespace
} // namespace VARO
