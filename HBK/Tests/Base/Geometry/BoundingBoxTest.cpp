/*
 * Checks axis-aligned boxes: growing one from empty by unions, reading its measures, and
 * transforming it by a matrix, with expected corners compared through one helper.
 */
#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Matrix3D.h"
#include "GeometryPrinters.h"

#include <gtest/gtest.h>

using namespace VARO;

namespace {

constexpr float pi = 3.14159265358979323846f;

void ExpectBox(const Vector3& min, const Vector3& max, const BoundingBox& box, float tolerance = 1e-4f)
{
    EXPECT_TRUE(min.IsEqual(box.min, tolerance)) << ::testing::PrintToString(box.min);
    EXPECT_TRUE(max.IsEqual(box.max, tolerance)) << ::testing::PrintToString(box.max);
}

} // namespace

TEST(BoundingBoxTest, EmptyBoxTakesTheFirstUnion)
{
    BoundingBox box;
    box.SetEmpty().Union(BoundingBox(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f));
    ExpectBox(Vector3(1.0f, 2.0f, 3.0f), Vector3(4.0f, 5.0f, 6.0f), box, 0.0f);
    // The two-vector constructor takes a corner and a size, so this box ends at z = 3 + 10 = 13.
    box.Union(BoundingBox(Vector3(-1.0f, 3.0f, 3.0f), Vector3(1.0f, 1.0f, 10.0f)));
    ExpectBox(Vector3(-1.0f, 2.0f, 3.0f), Vector3(4.0f, 5.0f, 13.0f), box, 0.0f);
}

TEST(BoundingBoxTest, Measures)
{
    // A single vector is a size measured from the origin, which puts the centre at half of it.
    BoundingBox box(Vector3(2.0f, 3.0f, 4.0f));
    EXPECT_FLOAT_EQ(24.0f, box.GetVolume());
    EXPECT_EQ(Vector3(1.0f, 1.5f, 2.0f), box.GetCenter());
    box.Translate(Vector3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(Vector3(2.0f, 3.0f, 4.0f), box.GetSize());
    EXPECT_FLOAT_EQ(4.0f, box.GetDepth());
    EXPECT_FALSE(box.IsZero());
    EXPECT_TRUE(BoundingBox().IsZero());
}

TEST(BoundingBoxTest, TransformedBoxesEncloseTheirCorners)
{
    const BoundingBox cube(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f);
    Matrix3D turn;
    turn.SetRotationY(pi / 4);
    // Turning by 45 degrees carries a corner out to sqrt(1 + 1) = 1.41421 on x or z.
    ExpectBox(Vector3(-1.41421f, -1.0f, -1.41421f), Vector3(1.41421f, 1.0f, 1.41421f), cube.GetRotated(turn));

    turn.SetTranslation(Vector3(10.0f, 0.0f, 0.0f));
    ExpectBox(Vector3(8.58579f, -1.0f, -1.41421f), Vector3(11.41421f, 1.0f, 1.41421f), cube * turn);
    // GetRotated leaves out the translation that the product above applies, so the box stays
    // centred.
    ExpectBox(Vector3(-1.41421f, -1.0f, -1.41421f), Vector3(1.41421f, 1.0f, 1.41421f), cube.GetRotated(turn));
}
