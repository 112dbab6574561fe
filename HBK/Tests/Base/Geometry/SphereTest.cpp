/*
 * Checks building a sphere from a box, the sphere against sphere test and the sphere against cone
 * test, with cases placed close to the deciding boundary. The cone cases run from one table
 * through a single loop.
 */
#include "Base/Geometry/Sphere.h"
#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Cone.h"
#include "GeometryPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VARO;

TEST(SphereTest, BoundingSphereOfABox)
{
    const Sphere sphere(BoundingBox(0.0f, 0.0f, 0.0f, 2.0f, 2.0f, 2.0f));
    EXPECT_EQ(Vector3(1.0f, 1.0f, 1.0f), sphere.center);
    // The radius is half the box diagonal, the distance from (1, 1, 1) to a corner.
    EXPECT_FLOAT_EQ(std::sqrt(3.0f), sphere.radius);
    EXPECT_TRUE(Sphere(4.0f).center.IsZero());
}

TEST(SphereTest, TouchingSpheresIntersect)
{
    const Sphere unit(1.0f);
    // The centres are 2 apart and the radii add up to 2, so contact counts as intersecting.
    EXPECT_TRUE(unit.Intersects(Sphere(Vector3(2.0f, 0.0f, 0.0f), 1.0f)));
    EXPECT_FALSE(unit.Intersects(Sphere(Vector3(2.001f, 0.0f, 0.0f), 1.0f)));
}

TEST(ConeTest, SpheresAgainstTheCone)
{
    // 45 degrees around +z from the origin.
    const Cone cone(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), 0.7853982f);
    EXPECT_NEAR(std::sqrt(2.0f), cone.inverseSin, 1e-5f);
    struct Case
    {
        Sphere sphere;
        bool intersects;
    };
    // A centre at (x, 0, 5) outside the cone lies (x - 5) / sqrt(2) from the wall: 0.71 for x = 6,
    // within radius 0.8, but 1.41 for x = 7, beyond radius 0.1.
    const Case cases[] = {
        {Sphere(Vector3(0.0f, 0.0f, 5.0f), 0.1f), true},   // on the axis
        {Sphere(Vector3(4.0f, 0.0f, 5.0f), 0.1f), true},   // inside, near the wall
        {Sphere(Vector3(7.0f, 0.0f, 5.0f), 0.1f), false},  // well outside
        {Sphere(Vector3(6.0f, 0.0f, 5.0f), 0.8f), true},   // reaches the wall
        {Sphere(Vector3(0.0f, 0.0f, -2.0f), 1.0f), false}, // behind the apex
        {Sphere(Vector3(0.0f, 0.0f, -0.5f), 1.0f), true},  // holds the apex
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.intersects, cone.Intersects(c.sphere)) << ::testing::PrintToString(c.sphere.center);
}
