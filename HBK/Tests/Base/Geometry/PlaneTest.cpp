/*
 * Checks how planes are built and measured, and how a frustum made of such planes sorts spheres
 * into inside, intersecting and outside. Distances are signed, and the frustum tests depend on
 * normals that point inwards.
 */
#include "Base/Geometry/Plane.h"
#include "Base/Geometry/Frustum.h"
#include "Base/Geometry/Sphere.h"
#include "GeometryPrinters.h"

#include <gtest/gtest.h>

using namespace VARO;

TEST(PlaneTest, DefaultPlaneIsTheGround)
{
    const Plane ground;
    EXPECT_FLOAT_EQ(3.0f, ground.GetDistance(Vector3(5.0f, 3.0f, -2.0f)));
    EXPECT_EQ(Vector3(5.0f, 0.0f, -2.0f), ground.ProjectPoint(Vector3(5.0f, 3.0f, -2.0f)));
}

TEST(PlaneTest, Constructors)
{
    const Plane throughPoint(Vector3(1.0f, 0.0f, 0.0f), Vector3(2.0f, 7.0f, 7.0f));
    EXPECT_FLOAT_EQ(-2.0f, throughPoint.d);
    EXPECT_FLOAT_EQ(1.0f, throughPoint.GetDistance(Vector3(3.0f, 0.0f, 0.0f)));

    // The normal follows the cross product of the first two edges, x with y, and so points along
    // +z.
    const Plane throughThree(Vector3(0.0f, 0.0f, 1.0f), Vector3(1.0f, 0.0f, 1.0f), Vector3(0.0f, 1.0f, 1.0f));
    EXPECT_EQ(Vector3(0.0f, 0.0f, 1.0f), throughThree.normal);
    EXPECT_FLOAT_EQ(-1.0f, throughThree.d);

    // Points on one line span no plane; the result is a zero normal that callers can test for.
    const Plane collinear(Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f), Vector3(2.0f, 2.0f, 2.0f));
    EXPECT_TRUE(collinear.normal.IsZero());
    EXPECT_EQ(0.0f, collinear.d);

    // The normal is kept at length 2, so d becomes -(2 * 1).
    Plane moved(0.0f, 0.0f, 2.0f, 0.0f);
    moved.SetPoint(Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(-2.0f, moved.d);
}

class FrustumTest : public ::testing::Test
{
protected:
    // Apex at the origin looking along -z, corners clockwise as seen from the apex.
    void SetUp() override
    {
        frustum.Set(Vector3(0.0f, 0.0f, 0.0f), Vector3(-1.0f, 1.0f, -1.0f), Vector3(1.0f, 1.0f, -1.0f),
                    Vector3(1.0f, -1.0f, -1.0f), Vector3(-1.0f, -1.0f, -1.0f));
    }

    Frustum frustum;
};

TEST_F(FrustumTest, NormalsPointInwards)
{
    for (const Plane& plane : frustum.planes)
        EXPECT_GT(plane.GetDistance(Vector3(0.0f, 0.0f, -5.0f)), 0.0f);
}

TEST_F(FrustumTest, Classify)
{
    EXPECT_EQ(Frustum::Inside, frustum.Classify(Sphere(Vector3(0.0f, 0.0f, -10.0f), 1.0f)));
    // The centre lies exactly on the right-hand side plane, where x = -z. At x = 20 it is 10 /
    // sqrt(2), about 7.07, beyond that plane, more than the radius.
    EXPECT_EQ(Frustum::Intersecting, frustum.Classify(Sphere(Vector3(10.0f, 0.0f, -10.0f), 1.0f)));
    EXPECT_EQ(Frustum::Outside, frustum.Classify(Sphere(Vector3(20.0f, 0.0f, -10.0f), 1.0f)));
    EXPECT_EQ(Frustum::Outside, frustum.Classify(Sphere(Vector3(0.0f, 0.0f, 10.0f), 1.0f)));
}

TEST(FrustumClassifyTest, OnePlaneFarBehindDecidesAtOnce)
{
    Frustum frustum;
    frustum.planes[0] = Plane(1.0f, 0.0f, 0.0f, 0.0f);
    frustum.planes[1] = Plane(0.0f, 1.0f, 0.0f, 100.0f);
    frustum.planes[2] = Plane(0.0f, 0.0f, 1.0f, 100.0f);
    frustum.planes[3] = Plane(-1.0f, 0.0f, 0.0f, -3.0f); // nothing is inside this and plane 0 both
    // Plane 0 alone rejects this sphere. The next one passes plane 0 and is rejected by plane 3,
    // at -5 - 3 = -8, so the last plane must count as well.
    EXPECT_EQ(Frustum::Outside, frustum.Classify(Sphere(Vector3(-5.0f, 0.0f, 0.0f), 1.0f)));
    EXPECT_EQ(Frustum::Outside, frustum.Classify(Sphere(Vector3(5.0f, 0.0f, 0.0f), 1.0f)));
}
