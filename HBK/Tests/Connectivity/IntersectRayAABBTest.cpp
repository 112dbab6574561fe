/*
 * Checks the geometry behind picking: where a ray enters a box, and which bounding spheres two
 * scene pickers accept. The ray tests call IntersectRayAABB directly and compare both its answer
 * and the hit point. The picker tests pass spheres to IntersectsSphere without a scene; the
 * frustum picker also remembers the class of the last sphere, so the order of its cases matters.
 */
#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Frustum.h"
#include "Base/Geometry/Sphere.h"
#include "Connectivity/IntersectRayAABB.h"
#include "Connectivity/SceneFrustumPicker.h"
#include "Connectivity/SceneHideAwareSamePlaceFeaturesPicker.h"

#include <gtest/gtest.h>

namespace VARO {
namespace {

TEST(IntersectRayAABBTest, RaysMeetTheBoxWhereTheyEnterIt)
{
    const BoundingBox box(0, 0, 0, 1, 1, 1);
    struct Case
    {
        const char* name;
        Vector3 origin;
        Vector3 direction;
        bool hits;
        Vector3 hit;
    };
    // The ray enters where it crosses the last of the near planes. From (-1, -3) along (1, 2) it
    // passes x = 0 after 1 step and y = 0 after 1.5, so it enters at x = -1 + 1.5 = 0.5. The
    // slanted ray drops from y = 3 to 1 in 2 steps and drifts to x = 0.5 + 0.2 = 0.7. The ray that
    // misses reaches x = 0 after 2 steps, when y is already 2.5. Touching an edge or a corner
    // counts as a hit.
    const Case cases[] = {
        {"straight at the -x face", Vector3(-2, 0.5f, 0.5f), Vector3(1, 0, 0), true, Vector3(0, 0.5f, 0.5f)},
        {"a long direction enters at the same place", Vector3(-2, 0.5f, 0.5f), Vector3(10, 0, 0), true,
         Vector3(0, 0.5f, 0.5f)},
        {"slanted through the top", Vector3(0.5f, 3, 0.5f), Vector3(0.1f, -1, 0), true, Vector3(0.7f, 1, 0.5f)},
        {"pointing away", Vector3(-2, 0.5f, 0.5f), Vector3(-1, 0, 0), false, Vector3()},
        {"parallel to a face outside its slab", Vector3(-2, 1.5f, 0.5f), Vector3(1, 0, 0), false, Vector3()},
        {"parallel inside the slab", Vector3(-2, 0.25f, 0.75f), Vector3(1, 0, 0), true, Vector3(0, 0.25f, 0.75f)},
        {"grazing an edge", Vector3(-1, 1, 0.5f), Vector3(1, 0, 0), true, Vector3(0, 1, 0.5f)},
        {"grazing a corner diagonally", Vector3(-1, -1, -1), Vector3(1, 1, 1), true, Vector3(0, 0, 0)},
        {"missing beside the box", Vector3(-2, 0.5f, 0.5f), Vector3(1, 1, 0), false, Vector3()},
        {"outside on two axes, entering through the later plane", Vector3(-1, -3, 0.5f), Vector3(1, 2, 0), true,
         Vector3(0.5f, 0, 0.5f)},
        {"the origin on a face counts as inside", Vector3(0, 0.5f, 0.5f), Vector3(-1, 0, 0), true,
         Vector3(0, 0.5f, 0.5f)},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        // A point outside the box, so a hit that was reported but not written fails the comparison
        // below.
        Vector3 hit(9, 9, 9);
        EXPECT_EQ(IntersectRayAABB(box, testCase.origin, testCase.direction, hit), testCase.hits);
        // On a miss the value of hit is left unchecked, so callers should not rely on it.
        if (!testCase.hits)
            continue;
        EXPECT_TRUE(hit.IsEqual(testCase.hit, 1e-6f)) << hit.x << " " << hit.y << " " << hit.z;
    }
}

TEST(IntersectRayAABBTest, AnOriginInsideIsTheHitWhateverTheDirection)
{
    const BoundingBox box(-1, -1, -1, 1, 1, 1);
    // The empty direction is included: with the origin inside the box, no direction is needed to
    // find the hit.
    for (const Vector3& direction : {Vector3(1, 0, 0), Vector3(0, -1, 0), Vector3(), Vector3(3, 4, -5)})
    {
        Vector3 hit;
        EXPECT_TRUE(IntersectRayAABB(box, Vector3(0.25f, 0.5f, -0.75f), direction, hit));
        // Compared exactly, since the origin itself has to come back, not a computed point.
        EXPECT_EQ(hit, Vector3(0.25f, 0.5f, -0.75f));
    }
}

TEST(ScenePickerTest, TheFrustumPickerKeepsTheClassOfTheLastSphere)
{
    // A pyramid from the origin along -z, its sides at 45 degrees.
    Frustum frustum;
    // The four corners at z = -1 give the directions of the edges, not the far end: the sphere at
    // z = -20 is still inside.
    frustum.Set(Vector3(), Vector3(-1, 1, -1), Vector3(1, 1, -1), Vector3(1, -1, -1), Vector3(-1, -1, -1));
    Scene::ElementsByDistance found;
    Scene::FrustumPicker picker(frustum, &found);
    struct Case
    {
        const char* name;
        Sphere sphere;
        bool accepted;
        u32 lastClass;
    };
    // At depth 10 the pyramid reaches to x = 10. The centre at 9.5 is therefore about 0.35 from
    // the slanted side (0.5 divided by the root of 2), less than the radius of 1, so the sphere
    // crosses it. The last row follows a rejected sphere to show that the class is replaced each
    // time.
    const Case cases[] = {
        {"inside", Sphere(Vector3(0, 0, -10), 1), true, Frustum::Inside},
        {"across a side", Sphere(Vector3(9.5f, 0, -10), 1), true, Frustum::Intersecting},
        {"outside", Sphere(Vector3(0, 0, 10), 1), false, Frustum::Outside},
        {"inside again", Sphere(Vector3(1, 1, -20), 0.5f), true, Frustum::Inside},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(picker.IntersectsSphere(testCase.sphere), testCase.accepted);
        EXPECT_EQ(picker.GetLastClass(), testCase.lastClass);
    }
}

TEST(ScenePickerTest, TheSamePlacePickerTakesSpheresStrictlyCloserToTheRayThanTheirRadius)
{
    BasicArray<Scene::Feature> found;
    // The ray starts at the origin and runs along +x, so for spheres ahead of it the distance is
    // simply how far the centre lies off the x axis.
    Scene::HideAwareSamePlaceFeaturesPicker picker(&found, Vector3(0, 0, 0), Vector3(1, 0, 0), 100);
    struct Case
    {
        const char* name;
        Sphere sphere;
        bool accepted;
    };
    // Behind the origin the distance is taken to the origin itself. The centre (-0.5, 0.5, 0) is
    // about 0.71 away and is accepted with radius 1, while (-2, 0, 0) lies on the line of the ray
    // but is 2 away and is refused. A distance equal to the radius is refused too.
    const Case cases[] = {
        {"on the ray", Sphere(Vector3(5, 0, 0), 1), true},
        {"just within the radius", Sphere(Vector3(5, 0.999f, 0), 1), true},
        {"exactly at the radius", Sphere(Vector3(5, 1, 0), 1), false},
        {"beyond the radius", Sphere(Vector3(5, 2, 0), 1), false},
        {"behind the origin, measured to the origin", Sphere(Vector3(-0.5f, 0.5f, 0), 1), true},
        {"behind the origin, too far from it", Sphere(Vector3(-2, 0, 0), 1), false},
    };
    for (const Case& testCase : cases)
        EXPECT_EQ(picker.IntersectsSphere(testCase.sphere), testCase.accepted) << testCase.name;
}

} // namespace
} // namespace VARO
