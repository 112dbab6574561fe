/*
 * Exercises the vector types, chiefly Vector3: tolerant comparison and ordering, normalising,
 * products, angles, rotation by a matrix and line tests. Several expectations sit just on either
 * side of a tolerance, because containers and geometry checks depend on which side counts as
 * equal. Results that carry rounding go through ExpectCloseTo, which takes its own tolerance,
 * while == on the vectors uses the built-in one.
 */
#include "Base/Geometry/Vector3.h"
#include "Base/Geometry/IntVector2.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/UIntVector2.h"
#include "Base/Geometry/Vector2.h"
#include "GeometryPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace VARO;

namespace {

constexpr float HalfCircle = 3.14159265358979323846f;

// Compares component by component, so a failure shows which axis is off. Callers pass a wider
// tolerance where larger values or chained operations add rounding.
void ExpectCloseTo(const Vector3& expected, const Vector3& actual, float tolerance = 1e-6f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

} // namespace

TEST(Vector3Test, EqualityIsInclusiveWhileNearZeroIsStrict)
{
    const Vector3 atTolerance(0.00001f, 0.0f, 0.0f);
    // The difference equals the tolerance exactly: == still accepts it, while IsNearZero needs a
    // value strictly below it. IsZero refuses it as well.
    EXPECT_TRUE(atTolerance == Vector3());
    EXPECT_FALSE(atTolerance != Vector3());
    EXPECT_FALSE(atTolerance.IsNearZero());
    EXPECT_FALSE(atTolerance.IsZero());
    EXPECT_TRUE(Vector3(0.000009f, -0.000009f, 0.0f).IsNearZero());
    EXPECT_FALSE(Vector3(0.00002f, 0.0f, 0.0f) == Vector3());
    EXPECT_TRUE(Vector3(1.0f, 2.0f, 3.0f).IsEqual(Vector3(1.1f, 2.0f, 3.0f), 0.2f));
}

TEST(Vector3Test, OrderingSkipsComponentsWithinTheTolerance)
{
    // The x values differ by less than 0.00001, so they count as equal and y decides: 0 < 1. A
    // plain comparison would give the same answer here, but the reversed pair below shows that the
    // small x difference has no say.
    EXPECT_TRUE(Vector3(0.0f, 0.0f, 0.0f) < Vector3(0.000005f, 1.0f, 0.0f));
    EXPECT_FALSE(Vector3(0.000005f, 1.0f, 0.0f) < Vector3(0.0f, 0.0f, 0.0f));
    const Vector3 a(1.0f, 2.0f, 3.0f);
    const Vector3 b(1.000008f, 2.0f, 3.0f);
    EXPECT_TRUE(a == b);
    // Neither vector is less than the other, which agrees with ==. An ordered container therefore
    // treats the two as the same key.
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(Vector3(5.0f, 0.0f, 0.0f) < Vector3(6.0f, -9.0f, -9.0f));
}

TEST(Vector3Test, PointsWithinTheToleranceShareOneMapKey)
{
    std::map<Vector3, int> map;
    map[Vector3(1.0f, 2.0f, 3.0f)] = 1;
    // This key is equivalent to the first, so the assignment replaces the value 1 with 2 and adds
    // no entry. The next key differs by 0.1 in y and gets an entry of its own, which makes two.
    map[Vector3(1.000008f, 2.0f, 3.0f)] = 2;
    map[Vector3(1.0f, 2.1f, 3.0f)] = 3;
    EXPECT_EQ(2u, map.size());
    EXPECT_EQ(2, map[Vector3(1.0f, 2.0f, 3.0f)]);
}

TEST(Vector3Test, NormalizeAndSetLengthLeaveZeroAlone)
{
    Vector3 zero;
    // A zero vector has no direction, and dividing by its length would give no usable number, so
    // both calls must leave it at zero.
    EXPECT_TRUE(zero.Normalize().IsZero());
    zero.SetLength(5.0f);
    EXPECT_TRUE(zero.IsZero());

    Vector3 v(3.0f, 0.0f, 4.0f);
    ExpectCloseTo(Vector3(0.6f, 0.0f, 0.8f), v.Normalize());
    v.SetLength(10.0f);
    ExpectCloseTo(Vector3(6.0f, 0.0f, 8.0f), v, 1e-5f);
}

TEST(Vector3Test, CrossAndTriangleNormal)
{
    ExpectCloseTo(Vector3(0.0f, 0.0f, 1.0f), Cross(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f)));
    EXPECT_FLOAT_EQ(32.0f, Dot(Vector3(1.0f, 2.0f, 3.0f), Vector3(4.0f, 5.0f, 6.0f)));

    Vector3 normal;
    normal.SetTriangleNormal(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
    ExpectCloseTo(Vector3(0.0f, 0.0f, 1.0f), normal);
    // The variable still holds (0, 0, 1) from the call above, so the zero result shows that a
    // triangle without area overwrites the old normal instead of keeping it.
    normal.SetTriangleNormal(Vector3(2, 2, 2), Vector3(2, 2, 2), Vector3(2, 2, 2));
    EXPECT_TRUE(normal.IsZero());
}

TEST(Vector3Test, YawAndPitch)
{
    struct Case
    {
        Vector3 direction;
        float yaw;
    };
    // Yaw is measured from +z towards +x and runs up to half a circle either way: (1, 0, -1) gives
    // three quarters of the half circle, and the same vector with negative x gives the negative
    // angle.
    const Case cases[] = {
        {{0.0f, 0.0f, 1.0f}, 0.0f},        {{0.0f, 0.0f, -1.0f}, HalfCircle},
        {{1.0f, 0.0f, 0.0f}, HalfCircle / 2},      {{-1.0f, 0.0f, 0.000001f}, -HalfCircle / 2},
        {{1.0f, 0.0f, -1.0f}, 3 * HalfCircle / 4}, {{-1.0f, 0.0f, -1.0f}, -3 * HalfCircle / 4},
        {{-1.0f, 0.0f, 1.0f}, -HalfCircle / 4},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.yaw, c.direction.GetYaw(), 1e-6f) << c.direction.x << "," << c.direction.z;

    // Pitch is positive downwards: straight down gives a quarter turn, and a vector rising at 45
    // degrees gives a negative angle.
    EXPECT_NEAR(HalfCircle / 2, Vector3(0.0f, -3.0f, 0.0f).GetPitch(), 1e-6f);
    EXPECT_NEAR(-HalfCircle / 4, Vector3(1.0f, 1.0f, 0.0f).GetPitch(), 1e-6f);
}

TEST(Vector3Test, UnrotatedUndoesTheRotationAndIgnoresTheTranslation)
{
    Matrix3D pose;
    pose.SetRotationY(HalfCircle / 3);
    Matrix3D tilt;
    tilt.SetRotationX(HalfCircle / 5);
    pose = pose * tilt;
    // Elements 12 to 14 hold the translation. They are filled in so that the round trip below
    // would fail if either direction conversion added it alone.
    pose.m[12] = 7.0f;
    pose.m[13] = -2.0f;
    pose.m[14] = 4.0f;
    const Vector3 direction(0.3f, -1.2f, 2.5f);
    ExpectCloseTo(direction, direction.GetRotated(pose).GetUnrotated(pose), 1e-5f);
    // A world axis comes back as the pose's row: the axis seen from the pose's frame.
    ExpectCloseTo(Vector3(pose.m[0], pose.m[4], pose.m[8]), Vector3(1.0f, 0.0f, 0.0f).GetUnrotated(pose));
}

TEST(Vector3Test, PerpendicularFollowsTheSmallestComponent)
{
    struct Case
    {
        Vector3 v;
        Vector3 expected;
    };
    // The expected vectors match the cross product of the axis of the smallest component with v,
    // where a tie goes to the later axis. For (0, 2, 0), x and z tie, z wins, and z cross v is
    // (-2, 0, 0). The length is kept rather than normalised, and zero stays zero.
    const Case cases[] = {
        {{0, 0, 1}, {1, 0, 0}}, {{1, 0, 0}, {0, 1, 0}}, {{0, 2, 0}, {-2, 0, 0}},
        {{0, 0, 5}, {5, 0, 0}}, {{0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        const Vector3 perpendicular = c.v.GetPerpendicular();
        ExpectCloseTo(c.expected, perpendicular);
        EXPECT_FLOAT_EQ(0.0f, perpendicular.Dot(c.v));
    }
}

TEST(Vector3Test, PointsNearLinesAndSameLines)
{
    const Vector3 origin(1.0f, 1.0f, 0.0f);
    const Vector3 direction(1.0f, 0.0f, 0.0f);
    // The point is 0.5 from the line, yet 0.26 accepts it and 0.25 does not: the limit is compared
    // with the squared distance, 0.25, and must be strictly greater.
    EXPECT_TRUE(IsPointNearLine(origin, direction, Vector3(-7.0f, 1.5f, 0.0f), 0.26f));
    EXPECT_FALSE(IsPointNearLine(origin, direction, Vector3(-7.0f, 1.5f, 0.0f), 0.25f));

    EXPECT_TRUE(IsSameLine(origin, direction, Vector3(5.0f, 1.0f, 0.0f), -direction, GeometryTolerance));
    EXPECT_TRUE(IsSameLine(origin, direction, Vector3(5.0f, 1.0f, 0.0f), direction, GeometryTolerance));
    EXPECT_FALSE(IsSameLine(origin, direction, Vector3(5.0f, 1.1f, 0.0f), direction, GeometryTolerance));
    EXPECT_FALSE(IsSameLine(origin, direction, origin, Vector3(0.0f, 1.0f, 0.0f), GeometryTolerance));
}

TEST(Vector3Test, ArithmeticAndComponentAccess)
{
    Vector3 v(1.0f, 2.0f, 3.0f);
    v += Vector3(1.0f, 1.0f, 1.0f);
    v.Subtract(Vector3(0.0f, 0.0f, 1.0f));
    v.Scale(2.0f, 1.0f, 0.5f);
    ExpectCloseTo(Vector3(4.0f, 3.0f, 1.5f), v);
    ExpectCloseTo(Vector3(2.0f, 1.5f, 0.75f), v / 2.0f);
    ExpectCloseTo(Vector3(-4.0f, -3.0f, -1.5f), -v);
    v.Divide(0.5f);
    ExpectCloseTo(Vector3(8.0f, 6.0f, 3.0f), v);
    // The vector converts to a pointer to its components in x, y, z order, so index 1 is y.
    const float* components = v;
    EXPECT_EQ(6.0f, components[1]);
    EXPECT_FLOAT_EQ(25.0f, DistanceSquared(Vector3(0, 0, 0), Vector3(3, 4, 0)));
    EXPECT_FLOAT_EQ(5.0f, Distance(Vector3(0, 0, 0), Vector3(3, 4, 0)));
}

TEST(Vector2Test, ArithmeticAndTolerantEquality)
{
    Vector2 v(2.0f, 3.0f);
    EXPECT_FLOAT_EQ(6.0f, v.GetArea());
    v *= Vector2(2.0f, 2.0f);
    v /= Vector2(4.0f, 1.0f);
    EXPECT_EQ(Vector2(1.0f, 6.0f), v);
    // 0.000009 lies within the tolerance and 0.00002 outside it, the same limits as for Vector3.
    EXPECT_EQ(Vector2(1.000009f, 6.0f), v);
    EXPECT_NE(Vector2(1.00002f, 6.0f), v);
    EXPECT_EQ(Vector2(3.0f, 8.0f), v + 2.0f);
    EXPECT_FLOAT_EQ(5.0f, Distance(Vector2(0, 0), Vector2(3, 4)));
    EXPECT_TRUE(Vector2().IsZero());

    IntVector2 cell(1, -2);
    cell += IntVector2(2, 2);
    EXPECT_EQ(9, (cell * 3).x);
    EXPECT_EQ(0, (cell * 3).y);
    UIntVector2 size;
    size.Set(4, 5);
    EXPECT_EQ(5u, size.y);
}
