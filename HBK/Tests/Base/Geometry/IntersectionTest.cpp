/*
 * Checks closest-point, distance and hit queries between points, lines, rays, segments, planes,
 * spheres, cylinders and triangles against answers worked out by hand. Larger groups run from
 * tables of cases, with a trace or message that identifies the failing row. Several tests preload
 * the outputs with values that cannot be right, so an output left unwritten shows up, and a failed
 * query can be seen to leave its output alone. The tests also fix how parameters are measured: as
 * multiples of the direction passed in, as fractions of a segment, or as distances along a bounded
 * ray.
 */
#include "Base/Geometry/Intersection.h"
#include "GeometryPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace VARO;

namespace {

// Compares one component at a time, so a failure names the axis that is off. The checks are
// non-fatal and the calling test carries on.
void ExpectNear(const Vector3& expected, const Vector3& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

} // namespace

TEST(IntersectionTest, DistancesToPointsAndSegments)
{
    const Vector3 a(0.0f, 0.0f, 0.0f), b(10.0f, 0.0f, 0.0f);
    ExpectNear(Vector3(5.0f, 0.0f, 0.0f), ClosestPointOnSegment(a, b, Vector3(5.0f, 3.0f, 0.0f)));
    ExpectNear(a, ClosestPointOnSegment(a, b, Vector3(-2.0f, 1.0f, 0.0f)));
    ExpectNear(b, ClosestPointOnSegment(a, b, Vector3(12.0f, 0.0f, 0.0f)));
    // This segment is only 1e-6 long, and its squared length is 1e-12. Either end would pass the
    // 1e-5 tolerance, so the check is there to catch a NaN or a point thrown far off by the tiny
    // divisor.
    ExpectNear(a, ClosestPointOnSegment(a, Vector3(0.000001f, 0.0f, 0.0f), Vector3(5.0f, 5.0f, 5.0f)));
    // The point lies past b, so the distance is taken to b itself: 2 squared along x plus 1
    // squared along y.
    EXPECT_FLOAT_EQ(4.0f + 1.0f, SegmentPointDistanceSquared(a, b, Vector3(12.0f, 1.0f, 0.0f)));

    const Vector3 along(1.0f, 0.0f, 0.0f);
    // A ray stops at its origin, so a point behind it measures 3 * 3 + 4 * 4 = 25. The line
    // version below runs both ways and returns the plain distance, 4.
    EXPECT_FLOAT_EQ(25.0f, RayPointDistanceSquared(a, along, Vector3(-3.0f, 4.0f, 0.0f)));
    EXPECT_FLOAT_EQ(16.0f, RayPointDistanceSquared(a, along, Vector3(3.0f, 4.0f, 0.0f)));
    EXPECT_FLOAT_EQ(4.0f, LinePointDistance(a, along, Vector3(-3.0f, 4.0f, 0.0f)));
}

TEST(IntersectionTest, ClosestPointsOfLines)
{
    Vector3 onFirst, onSecond;
    float s = -1.0f, t = -1.0f;
    // Both lines are given by two points. The second has y = 1 + t, so it comes level with the
    // first at t = -1, outside the two given points: line parameters are not clamped.
    ASSERT_TRUE(ClosestPointsOnLines(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(3, 1, 5), Vector3(3, 2, 5),
                                     onFirst, onSecond, s, t));
    ExpectNear(Vector3(3.0f, 0.0f, 0.0f), onFirst);
    ExpectNear(Vector3(3.0f, 0.0f, 5.0f), onSecond);
    EXPECT_NEAR(3.0f, s, 1e-6f);
    EXPECT_NEAR(-1.0f, t, 1e-6f);

    // Parallel lines have no single closest pair, so the call fails and must leave s as it was.
    s = t = 42.0f;
    EXPECT_FALSE(ClosestPointsOnLines(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(2, 1, 0),
                                      onFirst, onSecond, s, t));
    EXPECT_EQ(42.0f, s);

    // A degenerate second line is a point.
    Vector3 d1, d2, r;
    ASSERT_TRUE(LineLineClosestParameters(Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(3, 1, 0),
                                          Vector3(3, 1, 0), s, t, d1, d2, r));
    // The first line spans 2 units along x and the point sits at x = 3, hence s = 3 / 2. The last
    // output is the first start minus the second start.
    EXPECT_FLOAT_EQ(1.5f, s);
    EXPECT_EQ(0.0f, t);
    EXPECT_EQ(Vector3(-3.0f, -1.0f, 0.0f), r);
}

TEST(IntersectionTest, ClosestParametersOfSegments)
{
    float s = -1.0f, t = -1.0f;
    Vector3 r;
    // Here the second vector of each pair is a direction, not an end point: the second segment
    // runs from y = 1 by -2 and crosses the first at t = 0.5.
    ASSERT_TRUE(SegmentSegmentClosestParameters(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0.5f, 1, 0),
                                                Vector3(0, -2, 0), s, t, r));
    EXPECT_NEAR(0.5f, s, 1e-6f);
    EXPECT_NEAR(0.5f, t, 1e-6f);
    EXPECT_FALSE(SegmentSegmentClosestParameters(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0),
                                                 Vector3(2, 0, 0), s, t, r));

    // Closest points beyond the ends clamp to them.
    ASSERT_TRUE(SegmentSegmentClosestParameters(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(3, 1, 1),
                                                Vector3(0, 1, 0), s, t, r));
    EXPECT_EQ(1.0f, s);
    EXPECT_EQ(0.0f, t);

    // Parallel segments get an answer from the fallback.
    Vector3 d1, d2;
    // The segments overlap from x = 3 to x = 4, where any facing pair is equally close. The
    // expected pair is the start of the second one, x = 3, which is 0.75 of the first.
    ClosestParametersOnSegments(Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(3, 1, 0), Vector3(9, 1, 0), s, t,
                                d1, d2, r);
    EXPECT_NEAR(0.75f, s, 1e-6f);
    EXPECT_NEAR(0.0f, t, 1e-6f);

    // Bounded rays measure in distances along them.
    ClosestParametersOnRays(Vector3(0, 0, 0), Vector3(1, 0, 0), 10.0f, Vector3(4, -3, 1), Vector3(0, 1, 0),
                            10.0f, s, t);
    EXPECT_NEAR(4.0f, s, 1e-5f);
    EXPECT_NEAR(3.0f, t, 1e-5f);
    // Parallel rays also get an answer: the start of the second one, which faces x = 2 on the
    // first.
    ClosestParametersOnRays(Vector3(0, 0, 0), Vector3(1, 0, 0), 10.0f, Vector3(2, 1, 0), Vector3(1, 0, 0),
                            10.0f, s, t);
    EXPECT_NEAR(2.0f, s, 1e-5f);
    EXPECT_NEAR(0.0f, t, 1e-5f);
}

TEST(IntersectionTest, RaySegmentDistance)
{
    const Vector3 origin(0.0f, 0.0f, 0.0f), along(1.0f, 0.0f, 0.0f);
    struct Case
    {
        const char* name;
        Vector3 a, b;
        float expected;
    };
    // Expected values are squared distances. With the segment behind the origin the nearest pair
    // is the origin and (-5, 2, 0), so 25 + 4 = 29; the parallel one behind ends at x = -3 and
    // gives 9 + 4 = 13.
    const Case cases[] = {
        {"crossing above", {5, 2, -1}, {5, 2, 1}, 4.0f},
        {"segment ends short of the ray", {5, 2, 3}, {5, 2, 1}, 5.0f},
        {"behind the origin", {-5, 2, -1}, {-5, 2, 1}, 29.0f},
        {"parallel in front", {3, 2, 0}, {8, 2, 0}, 4.0f},
        {"parallel behind", {-8, 2, 0}, {-3, 2, 0}, 13.0f},
        {"parallel straddling", {-3, 2, 0}, {8, 2, 0}, 4.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.expected, RaySegmentDistanceSquared(origin, along, c.a, c.b), 1e-4f) << c.name;
}

TEST(IntersectionTest, IntersectPlanes)
{
    struct Case
    {
        const char* name;
        Plane first, second;
        std::optional<Vector3> point;
        Vector3 direction;
    };
    // A plane holds the points where normal . p + d = 0, so x = 2 is written with d = -2. The
    // direction is the cross product of the first normal with the second, so swapping the planes
    // reverses it, as the first two rows show. The point is the one whose coordinate along the
    // line is zero.
    const Case cases[] = {
        {"y = 0 and x = 2", Plane(0, 1, 0, 0), Plane(1, 0, 0, -2), Vector3(2, 0, 0), {0, 0, -1}},
        {"x = 2 and y = 3", Plane(1, 0, 0, -2), Plane(0, 1, 0, -3), Vector3(2, 3, 0), {0, 0, 1}},
        {"y = 1 and z = 4", Plane(0, 1, 0, -1), Plane(0, 0, 1, -4), Vector3(0, 1, 4), {1, 0, 0}},
        {"z = -1 and x = 5", Plane(0, 0, 1, 1), Plane(1, 0, 0, -5), Vector3(5, 0, -1), {0, 1, 0}},
        {"parallel", Plane(0, 1, 0, 0), Plane(0, 1, 0, -5), std::nullopt, {}},
        {"opposite", Plane(0, 1, 0, 0), Plane(0, -1, 0, 5), std::nullopt, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vector3 point(7, 7, 7), direction(7, 7, 7);
        ASSERT_EQ(c.point.has_value(), IntersectPlanes(c.first, c.second, point, direction));
        if (!c.point)
            continue;
        ExpectNear(*c.point, point);
        ExpectNear(c.direction, direction);
        // A point three units further along must still lie on both planes, which ties the
        // direction to them as well as the point.
        EXPECT_NEAR(0.0f, c.first.GetDistance(point + direction * 3.0f), 1e-5f);
        EXPECT_NEAR(0.0f, c.second.GetDistance(point + direction * 3.0f), 1e-5f);
    }

    // A slanted pair: the point solves both equations.
    const Plane slanted(Vector3(1, 1, 0).Normalize(), Vector3(1, 0, 0));
    const Plane upright(Vector3(0, 0, 1), Vector3(0, 0, 2));
    Vector3 point, direction;
    ASSERT_TRUE(IntersectPlanes(slanted, upright, point, direction));
    EXPECT_NEAR(0.0f, slanted.GetDistance(point), 1e-5f);
    EXPECT_NEAR(0.0f, upright.GetDistance(point), 1e-5f);
    // The two unit normals are at right angles, so their cross product has length 1.
    EXPECT_NEAR(1.0f, direction.GetLength(), 1e-5f);
}

TEST(IntersectionTest, RaysAndLinesAgainstPlanes)
{
    // The default plane is y = 0 with its normal pointing up.
    const Plane ground;
    Vector3 point(9, 9, 9);
    ASSERT_TRUE(RayPlaneIntersect(Vector3(0, 1, 0), Vector3(0, -1, 0), ground, point));
    ExpectNear(Vector3(0, 0, 0), point);

    point = Vector3(9, 9, 9);
    // A ray that moves away from the plane misses and leaves the point untouched, while the line
    // below accepts the same input and finds the crossing behind its start.
    EXPECT_FALSE(RayPlaneIntersect(Vector3(0, 1, 0), Vector3(0, 1, 0), ground, point));
    EXPECT_EQ(Vector3(9, 9, 9), point);
    ASSERT_TRUE(LinePlaneIntersect(Vector3(0, 1, 0), Vector3(0, 1, 0), ground, point));
    ExpectNear(Vector3(0, 0, 0), point);
    EXPECT_FALSE(LinePlaneIntersect(Vector3(0, 1, 0), Vector3(1, 0, 0), ground, point));

    float t = -1.0f;
    // A start on the plane counts as a hit at t = 0 even when the ray leaves it, but not when the
    // ray runs within the plane.
    ASSERT_TRUE(RayPlaneIntersect(Vector3(0, 0, 0), Vector3(0, 1, 0), ground, t));
    EXPECT_EQ(0.0f, t);
    EXPECT_FALSE(RayPlaneIntersect(Vector3(0, 0, 0), Vector3(1, 0, 0), ground, t));
    // t counts multiples of the direction as given, not distance: 2 units down at 0.5 per step is
    // t = 4.
    ASSERT_TRUE(RayPlaneIntersect(Vector3(0, 2, 0), Vector3(0, -0.5f, 0), ground, t));
    EXPECT_FLOAT_EQ(4.0f, t);

    // The second point only sets the direction. The ray drops 1 for each 1 along x and lands at x
    // = 4, well past that point; with the points swapped it climbs away and only the line version
    // hits.
    ASSERT_TRUE(RayPlaneIntersectThrough(Vector3(0, 4, 0), Vector3(1, 3, 0), ground, point));
    ExpectNear(Vector3(4, 0, 0), point);
    EXPECT_FALSE(RayPlaneIntersectThrough(Vector3(1, 3, 0), Vector3(0, 4, 0), ground, point));
    ASSERT_TRUE(LinePlaneIntersectThrough(Vector3(1, 3, 0), Vector3(0, 4, 0), ground, point));
    ExpectNear(Vector3(4, 0, 0), point);
}

TEST(IntersectionTest, RaySphere)
{
    struct Case
    {
        Vector3 origin;
        std::optional<Vector3> hit;
    };
    // From outside the near surface is reported and from inside the far one. An origin on the
    // surface, at z = -1, yields the exit at z = 1 and not itself.
    const Case cases[] = {
        {{0, 0, -5}, Vector3(0, 0, -1)}, {{0, 0, 0}, Vector3(0, 0, 1)},  {{0, 0, 5}, std::nullopt},
        {{0, 2, -5}, std::nullopt},      {{0, 0, -1}, Vector3(0, 0, 1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.origin));
        Vector3 point;
        ASSERT_EQ(c.hit.has_value(), RaySphereIntersect(c.origin, Vector3(0, 0, 1), Vector3(), 1.0f, &point));
        // The hit point is an optional output; leaving it out must not change the verdict.
        EXPECT_EQ(c.hit.has_value(), RaySphereIntersect(c.origin, Vector3(0, 0, 1), Vector3(), 1.0f));
        if (c.hit)
            ExpectNear(*c.hit, point);
    }
}

TEST(IntersectionTest, RayCappedCylinder)
{
    // The move tool's handle: half-height 0.5, radius 0.1, upright at the origin.
    struct Case
    {
        const char* name;
        Vector3 origin, direction;
        std::optional<Vector3> hit;
    };
    const float diagonal = std::sqrt(0.5f);
    // From inside, the wall is reported but the caps are not: going straight up from the centre is
    // a miss, while going across hits at x = 0.1. The slanted rays move equally in x and y, so one
    // from (-1, 1.5) reaches the cap height 0.5 at x = 0, and one from (-1.1, 1) meets the wall at
    // y = 0.
    const Case cases[] = {
        {"up the axis from below", {0, -5, 0}, {0, 1, 0}, Vector3(0, -0.5f, 0)},
        {"down the axis from above", {0, 5, 0}, {0, -1, 0}, Vector3(0, 0.5f, 0)},
        {"up the axis from inside", {0, 0, 0}, {0, 1, 0}, std::nullopt},
        {"along the axis but outside", {0.2f, -5, 0}, {0, 1, 0}, std::nullopt},
        {"across from outside", {-5, 0, 0}, {1, 0, 0}, Vector3(-0.1f, 0, 0)},
        {"across from inside", {0, 0, 0}, {1, 0, 0}, Vector3(0.1f, 0, 0)},
        {"across above the cap", {-5, 0.6f, 0}, {1, 0, 0}, std::nullopt},
        {"across, moving away", {5, 0, 0}, {1, 0, 0}, std::nullopt},
        {"slanted through the top cap", {-1, 1.5f, 0}, {diagonal, -diagonal, 0}, Vector3(0, 0.5f, 0)},
        {"slanted into the wall", {-1.1f, 1.0f, 0}, {diagonal, -diagonal, 0}, Vector3(-0.1f, 0, 0)},
        {"slanted, passing by", {-1, 1.0f, 0.5f}, {diagonal, -diagonal, 0}, std::nullopt},
        {"slanted from inside", {0, 0, 0}, {diagonal, diagonal, 0}, Vector3(0.1f, 0.1f, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vector3 point(9, 9, 9);
        ASSERT_EQ(c.hit.has_value(), RayCylinderIntersect(c.origin, c.direction, Vector3(), Vector3(0, 1, 0),
                                                          0.5f, 0.1f, &point));
        EXPECT_EQ(c.hit.has_value(),
                  RayCylinderIntersect(c.origin, c.direction, Vector3(), Vector3(0, 1, 0), 0.5f, 0.1f));
        if (c.hit)
            ExpectNear(*c.hit, point);
    }

    // The same handle moved and lying along x, with an unnormalised axis.
    Vector3 point;
    // The axis length must not stretch the cylinder: the near cap is at 1 - 0.5 = 0.5, where a
    // half-height scaled by 4 would put it at -1.
    ASSERT_TRUE(RayCylinderIntersect(Vector3(-5, 2, 3), Vector3(1, 0, 0), Vector3(1, 2, 3), Vector3(4, 0, 0),
                                     0.5f, 0.1f, &point));
    ExpectNear(Vector3(0.5f, 2, 3), point);
    ASSERT_TRUE(RayCylinderIntersect(Vector3(1, 2, 3 + 5), Vector3(0, 0, -1), Vector3(1, 2, 3),
                                     Vector3(4, 0, 0), 0.5f, 0.1f, &point));
    ExpectNear(Vector3(1, 2, 3.1f), point);
}

TEST(IntersectionTest, RayTriangle)
{
    const Vector3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    struct Case
    {
        const char* name;
        Vector3 origin, direction;
        bool hit;
        float t, u, v;
    };
    // u and v weigh the edges from a to b and from a to c, and a hit needs both at least 0 and
    // their sum at most 1: (0.6, 0.6) sums to 1.2 and misses, while corner c is still a hit. t may
    // be negative, so a caller that wants only hits ahead must test its sign.
    const Case cases[] = {
        {"front face", {0.25f, 0.25f, 1}, {0, 0, -1}, true, 1.0f, 0.25f, 0.25f},
        {"back face is culled", {0.25f, 0.25f, -1}, {0, 0, 1}, false, 0, 0, 0},
        {"behind the origin still hits", {0.5f, 0.25f, -2}, {0, 0, -1}, true, -2.0f, 0.5f, 0.25f},
        {"outside past the hypotenuse", {0.6f, 0.6f, 1}, {0, 0, -1}, false, 0, 0, 0},
        {"outside beside a", {-0.1f, 0.5f, 1}, {0, 0, -1}, false, 0, 0, 0},
        {"parallel", {0.25f, 0.25f, 1}, {1, 0, 0}, false, 0, 0, 0},
        {"on corner c", {0, 1, 3}, {0, 0, -1}, true, 3.0f, 0.0f, 1.0f},
    };
    for (const Case& tc : cases)
    {
        SCOPED_TRACE(tc.name);
        float t = 0, u = 0, v = 0;
        ASSERT_EQ(tc.hit, RayTriangleIntersect(tc.origin, tc.direction, a, b, c, t, u, v));
        if (!tc.hit)
            continue;
        EXPECT_NEAR(tc.t, t, 1e-6f);
        EXPECT_NEAR(tc.u, u, 1e-6f);
        EXPECT_NEAR(tc.v, v, 1e-6f);
    }
}
