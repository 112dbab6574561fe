/*
 * Answers distance, closest-point and ray-hit queries by reducing them to parameters along lines.
 * Two solvers carry the line and segment pairs: one leaves its parameters unbounded, the other
 * clamps them to the segments, and wrappers turn the results into points or distances or add an
 * answer for parallel input. The plane queries divide a signed distance by the rate of approach.
 * The cylinder query first moves the ray into a frame aligned with the axis, and solves for caps
 * and wall there.
 */
#include "Base/Geometry/Intersection.h"

#include <algorithm>
#include <cmath>

namespace VARO {

namespace {

bool IsDegenerate(const Vector3& direction)
{
    return direction.IsNearZero();
}

// Up to two ray parameters, in the order they were found.
struct Candidates
{
    float values[2] = {0.0f, 0.0f};
    int count = 0;

    void Add(float value) { values[count++] = value; }
};

// The nearest parameter in front of the origin, or the exit when the origin lies inside.
bool SelectHit(float t0, float t1, float& t)
{
    if (t0 > 0.0f && t1 < 0.0f)
        t = t0;
    else if (t0 < 0.0f && t1 > 0.0f)
        t = t1;
    else if (t0 > 0.0f && t1 > 0.0f)
        t = std::min(t0, t1);
    else
        return false;
    return true;
}

// Accepts the bounds in either order, because the cap parameters swap when the ray runs down the
// axis.
bool IsBetween(float value, float bound0, float bound1)
{
    return std::min(bound0, bound1) <= value && value <= std::max(bound0, bound1);
}

// The cylinder's frame: W along the axis, U and V across it.
struct CylinderFrame
{
    Vector3 u, v, w;

    // Only the direction of the axis matters, since it is normalised here, but it must not be
    // zero.
    explicit CylinderFrame(const Vector3& axis)
    {
        w = axis;
        w.Normalize();
        u = axis.GetPerpendicular();
        u.Normalize();
        v = w.Cross(u);
        v.Normalize();
    }

    // Dot products with three perpendicular unit vectors keep lengths, so a ray parameter found in
    // local space also holds in world space.
    Vector3 ToLocal(const Vector3& p) const { return Vector3(u.Dot(p), v.Dot(p), w.Dot(p)); }
};

// Works in the local frame with the cylinder centred on the origin and z along its axis. The
// direction must have unit length, as the tests on d.z read it as the cosine of the angle to the
// axis.
bool RayCylinderParameter(const Vector3& p, const Vector3& d, float halfHeight, float radius, float& t)
{
    const float rr = radius * radius;
    const float h = halfHeight;
    // The wall satisfies a2·t² + 2·a1·t + a0 = 0. As a1 is half the usual linear coefficient, the
    // discriminant is a1² - a0·a2 and the roots are (-a1 ± root) / a2.
    const float a0 = p.x * p.x + p.y * p.y - rr;
    const float a1 = p.x * d.x + p.y * d.y;
    const float a2 = d.x * d.x + d.y * d.y;

    if (std::fabs(std::fabs(d.z) - 1.0f) < GeometryTolerance)
    {
        // Along the axis only the cap met first counts.
        if (p.x * p.x + p.y * p.y > rr)
            return false;
        t = d.z > 0.0f ? -p.z - h : p.z - h;
        return t > 0.0f;
    }

    // A ray across the axis never crosses a cap plane, so dividing by d.z is avoided; the height
    // is checked once and the wall alone decides.
    if (std::fabs(d.z) < GeometryTolerance)
    {
        if (std::fabs(p.z) > h)
            return false;
        const float q = a1 * a1 - a0 * a2;
        if (q < 0.0f)
            return false;
        if (q > 0.0f)
        {
            const float root = std::sqrt(q);
            return SelectHit((-a1 - root) / a2, (-a1 + root) / a2, t);
        }
        // A zero discriminant means the ray grazes the wall at a single point, which is ahead or
        // at the origin when a1 is not positive.
        t = -a1 / a2;
        return a1 <= 0.0f;
    }

    // Parameters at which the ray crosses the bottom and top cap planes. With radius 1,
    // half-height 1, origin (-1.5, 0, -3) and direction (0.6, 0, 0.8) they are 2.5 and 5. Only the
    // first lies on a cap, at x = 0; the wall roots are about 0.83 and 4.17, and only 4.17 falls
    // between the planes. The candidates 2.5 and 4.17 then give the hit 2.5.
    const float t0 = (-h - p.z) / d.z;
    const float t1 = (h - p.z) / d.z;
    const auto isOnCap = [&](float parameter) {
        const float x = p.x + parameter * d.x;
        const float y = p.y + parameter * d.y;
        return x * x + y * y <= rr;
    };
    Candidates found;
    if (isOnCap(t0))
        found.Add(t0);
    if (isOnCap(t1))
        found.Add(t1);
    // A ray through both caps has its two crossings already, so the wall is tried only when one is
    // still needed.
    if (found.count < 2)
    {
        const float q = a1 * a1 - a0 * a2;
        const auto tryWall = [&](float parameter) {
            // The count check keeps Add within its two slots, and the range check rejects hits on
            // the endless wall beyond the caps.
            if (found.count < 2 && IsBetween(parameter, t0, t1))
                found.Add(parameter);
        };
        if (q > 0.0f)
        {
            const float root = std::sqrt(q);
            tryWall((-a1 - root) / a2);
            tryWall((-a1 + root) / a2);
        }
        else if (q == 0.0f)
        {
            tryWall(-a1 / a2);
        }
        // A negative discriminant after a cap hit arises only from rounding at the rim;
        // the cap parameter then stands alone.
    }
    if (found.count == 2)
        return SelectHit(found.values[0], found.values[1], t);
    if (found.count == 1)
    {
        t = found.values[0];
        return t >= 0.0f;
    }
    return false;
}

} // namespace

float RayPointDistanceSquared(const Vector3& origin, const Vector3& unitDirection, const Vector3& point)
{
    // The dot product is a distance along the ray only because the direction has unit length.
    const float t = (point - origin).Dot(unitDirection);
    if (t < 0.0f)
        return DistanceSquared(point, origin);
    return DistanceSquared(point, origin + unitDirection * t);
}

float LinePointDistance(const Vector3& origin, const Vector3& unitDirection, const Vector3& point)
{
    const float t = (point - origin).Dot(unitDirection);
    return Distance(point, origin + unitDirection * t);
}

Vector3 ClosestPointOnSegment(const Vector3& a, const Vector3& b, const Vector3& point)
{
    const Vector3 along = b - a;
    const float length = along.GetLength();
    // Checked before the division below, which would otherwise divide by a length near zero.
    if (length < GeometryTolerance)
        return a;
    const Vector3 unit = along / length;
    const float t = (point - a).Dot(unit);
    if (t < 0.0f)
        return a;
    if (t > length)
        return b;
    return a + unit * t;
}

float SegmentPointDistanceSquared(const Vector3& a, const Vector3& b, const Vector3& point)
{
    return DistanceSquared(point, ClosestPointOnSegment(a, b, point));
}

// Sets the derivatives of the squared distance between the lines to zero and solves for both
// parameters. For (0,0,0)-(2,0,0) and (1,-1,0)-(1,3,0), a = 4, b = 0, c = -2, e = 16 and f = 4, so
// s = 32/64 = 0.5 and t = 4/16 = 0.25, both at (1,0,0).
bool LineLineClosestParameters(const Vector3& p0, const Vector3& p1, const Vector3& q0, const Vector3& q1,
                               float& s, float& t, Vector3& d1, Vector3& d2, Vector3& r)
{
    d1 = p1 - p0;
    d2 = q1 - q0;
    r = p0 - q0;
    const bool firstDegenerate = IsDegenerate(d1);
    const bool secondDegenerate = IsDegenerate(d2);
    // A line without length is treated as a point with parameter 0, and the other parameter comes
    // from projecting that point. These cases come first because the general solution divides by e
    // and by a denominator that vanishes with either length.
    if (firstDegenerate && secondDegenerate)
    {
        s = t = 0.0f;
        return true;
    }
    if (secondDegenerate)
    {
        s = (q0 - p0).Dot(d1) / d1.GetSquaredLength();
        t = 0.0f;
        return true;
    }
    if (firstDegenerate)
    {
        s = 0.0f;
        t = d2.Dot(r) / d2.GetSquaredLength();
        return true;
    }
    const float a = d1.Dot(d1), b = d1.Dot(d2), c = d1.Dot(r), e = d2.Dot(d2), f = d2.Dot(r);
    // Equals |d1|²·|d2|² times the squared sine of the angle between them, so the parallel test
    // depends on the lengths as well as the angle.
    const float denominator = a * e - b * b;
    if (denominator < GeometryTolerance)
        return false;
    s = (b * f - c * e) / denominator;
    t = (b * s + f) / e;
    return true;
}

bool ClosestPointsOnLines(const Vector3& p0, const Vector3& p1, const Vector3& q0, const Vector3& q1,
                          Vector3& pointOnFirst, Vector3& pointOnSecond, float& s, float& t)
{
    Vector3 d1, d2, r;
    if (!LineLineClosestParameters(p0, p1, q0, q1, s, t, d1, d2, r))
        return false;
    pointOnFirst = p0 + d1 * s;
    pointOnSecond = q0 + d2 * t;
    return true;
}

// Solves like the line version but keeps numerators and denominators apart, so the range tests
// need no division. For p = (0,0,0), d1 = (2,0,0), q = (3,1,0), d2 = (0,1,0), sN = 6 exceeds sD =
// 4 and is cut to 4; tN becomes -1 and is cut to 0; -c = 6 exceeds a = 4, so s stays 1 and t is 0.
bool SegmentSegmentClosestParameters(const Vector3& p, const Vector3& d1, const Vector3& q, const Vector3& d2,
                                     float& s, float& t, Vector3& r)
{
    r = p - q;
    const bool firstDegenerate = IsDegenerate(d1);
    const bool secondDegenerate = IsDegenerate(d2);
    if (firstDegenerate && secondDegenerate)
    {
        s = t = 0.0f;
        return true;
    }
    if (secondDegenerate)
    {
        s = std::clamp((q - p).Dot(d1) / d1.GetSquaredLength(), 0.0f, 1.0f);
        t = 0.0f;
        return true;
    }
    if (firstDegenerate)
    {
        s = 0.0f;
        t = std::clamp(d2.Dot(r) / d2.GetSquaredLength(), 0.0f, 1.0f);
        return true;
    }
    const float a = d1.Dot(d1), b = d1.Dot(d2), c = d1.Dot(r), e = d2.Dot(d2), f = d2.Dot(r);
    const float denominator = a * e - b * b;
    if (denominator < GeometryTolerance)
        return false;

    // Clamp s to [0, 1] first, then t, re-solving s against the clamped t.
    float sN = b * f - c * e, sD = denominator;
    // With s fixed at an end, t is the projection of that end onto the second segment: f / e for
    // the start, (f + b) / e for the far end.
    float tN, tD;
    if (sN < 0.0f)
    {
        sN = 0.0f;
        tN = f;
        tD = e;
    }
    else if (sN > sD)
    {
        sN = sD;
        tN = f + b;
        tD = e;
    }
    else
    {
        tN = a * f - b * c;
        tD = denominator;
    }
    // Pinning t to the start of the second segment moves the best s to the projection of q, -c /
    // a, which is clamped in turn.
    if (tN < 0.0f)
    {
        tN = 0.0f;
        if (-c < 0.0f)
            sN = 0.0f;
        else if (-c > a)
            sN = sD;
        else
        {
            sN = -c;
            sD = a;
        }
    }
    else if (tN > tD)
    {
        tN = tD;
        // Here t is pinned to 1, so s is the projection of q + d2 instead: (b - c) / a.
        if (-c + b < 0.0f)
            sN = 0.0f;
        else if (-c + b > a)
            sN = sD;
        else
        {
            sN = -c + b;
            sD = a;
        }
    }
    // Tiny numerators become exactly 0, so rounding noise does not move the result off the start
    // of a segment.
    s = std::fabs(sN) < GeometryTolerance ? 0.0f : sN / sD;
    t = std::fabs(tN) < GeometryTolerance ? 0.0f : tN / tD;
    return true;
}

void ClosestParametersOnSegments(const Vector3& a0, const Vector3& a1, const Vector3& b0, const Vector3& b1,
                                 float& s, float& t, Vector3& d1, Vector3& d2, Vector3& r)
{
    d1 = a1 - a0;
    d2 = b1 - b0;
    if (SegmentSegmentClosestParameters(a0, d1, b0, d2, s, t, r))
        return;
    // Reached only for parallel segments that both have length, as degenerate ones were answered
    // above, so neither divisor is near zero. The start of the second is projected onto the first,
    // and the clamped point back onto the second.
    s = std::clamp((b0 - a0).Dot(d1) / d1.GetSquaredLength(), 0.0f, 1.0f);
    t = std::clamp((a0 + d1 * s - b0).Dot(d2) / d2.GetSquaredLength(), 0.0f, 1.0f);
}

void ClosestParametersOnRays(const Vector3& origin1, const Vector3& unitDirection1, float length1,
                             const Vector3& origin2, const Vector3& unitDirection2, float length2, float& s,
                             float& t)
{
    Vector3 r;
    if (SegmentSegmentClosestParameters(origin1, unitDirection1 * length1, origin2, unitDirection2 * length2,
                                        s, t, r))
    {
        // The solver returns fractions of the scaled directions; multiplying by the lengths turns
        // them into distances.
        s *= length1;
        t *= length2;
        return;
    }
    // Parallel rays: unit directions make the projections distances already. The lengths must not
    // be negative, or the clamp bounds would be reversed.
    s = std::clamp((origin2 - origin1).Dot(unitDirection1), 0.0f, length1);
    t = std::clamp((origin1 + unitDirection1 * s - origin2).Dot(unitDirection2), 0.0f, length2);
}

float RaySegmentDistanceSquared(const Vector3& origin, const Vector3& direction, const Vector3& a,
                                const Vector3& b)
{
    float s = 0.0f, t = 0.0f;
    Vector3 d1, d2, r;
    if (LineLineClosestParameters(origin, origin + direction, a, b, s, t, d1, d2, r))
    {
        const Vector3 onRay = s < 0.0f ? origin : origin + direction * s;
        const Vector3 onSegment = t < 0.0f ? a : (t > 1.0f ? b : a + (b - a) * t);
        return DistanceSquared(onRay, onSegment);
    }
    // Parallel case, which needs a unit direction. The gap is the same all along, so one end in
    // front of the origin is enough to measure it. With both ends behind, the larger projection is
    // nearer: -2 for a and -5 for b picks a.
    const float alongA = (a - origin).Dot(direction);
    if (alongA >= 0.0f)
        return DistanceSquared(a, origin + direction * alongA);
    const float alongB = (b - origin).Dot(direction);
    if (alongB < 0.0f)
        return DistanceSquared(origin, alongA >= alongB ? a : b);
    return DistanceSquared(b, origin + direction * alongB);
}

// The line runs along the cross product of the normals, so swapping the planes reverses the
// direction.
bool IntersectPlanes(const Plane& plane1, const Plane& plane2, Vector3& point, Vector3& direction)
{
    const Vector3& A = plane1.normal;
    const Vector3& B = plane2.normal;
    const float d1 = plane1.d, d2 = plane2.d;
    const Vector3 c = A.Cross(B);
    // A component just below zero counts with its own small value.
    const auto magnitude = [](float value) { return value > -GeometryTolerance ? value : -value; };
    const float mx = magnitude(c.x), my = magnitude(c.y), mz = magnitude(c.z);
    if (mx + my + mz < GeometryTolerance)
        return false;

    // The largest component of c, ties going to x before y before z.
    enum
    {
        AxisX,
        AxisY,
        AxisZ
    } axis;
    if (mx + GeometryTolerance > my && mx + GeometryTolerance > mz)
        axis = AxisX;
    else if (mx + GeometryTolerance > my)
        axis = AxisZ;
    else if (my + GeometryTolerance > mz)
        axis = AxisY;
    else
        axis = AxisZ;

    // The point in that axis' coordinate plane, by Cramer's rule.
    switch (axis)
    {
    case AxisX:
        point = Vector3(0.0f, (A.z * d2 - B.z * d1) / c.x, (B.y * d1 - A.y * d2) / c.x);
        break;
    case AxisY:
        point = Vector3((B.z * d1 - A.z * d2) / c.y, 0.0f, (A.x * d2 - B.x * d1) / c.y);
        break;
    case AxisZ:
        point = Vector3((A.y * d2 - B.y * d1) / c.z, (B.x * d1 - A.x * d2) / c.z, 0.0f);
        break;
    }
    direction = c;
    direction.Normalize();
    return true;
}

bool RayPlaneIntersect(const Vector3& origin, const Vector3& direction, const Plane& plane, float& t)
{
    const float approach = plane.normal.Dot(direction);
    // A ray lying in the plane also ends here and reports no hit.
    if (std::fabs(approach) < GeometryTolerance)
    {
        t = 0.0f;
        return false;
    }
    // The result counts multiples of direction, which need not be a unit vector: 5 above a plane
    // and moving by -2 per step gives 2.5.
    t = -plane.GetDistance(origin) / approach;
    return t >= 0.0f;
}

bool RayPlaneIntersect(const Vector3& origin, const Vector3& direction, const Plane& plane, Vector3& point)
{
    float t = 0.0f;
    if (!RayPlaneIntersect(origin, direction, plane, t))
        return false;
    point = origin + direction * t;
    return true;
}

bool RayPlaneIntersectThrough(const Vector3& from, const Vector3& through, const Plane& plane, Vector3& point)
{
    // The difference is not normalised, so the parallel test also rejects two points that nearly
    // coincide.
    return RayPlaneIntersect(from, through - from, plane, point);
}

bool LinePlaneIntersect(const Vector3& origin, const Vector3& direction, const Plane& plane, Vector3& point)
{
    const float approach = plane.normal.Dot(direction);
    if (std::fabs(approach) < GeometryTolerance)
        return false;
    // A negative parameter is accepted here, unlike in the ray forms.
    point = origin + direction * (-plane.GetDistance(origin) / approach);
    return true;
}

bool LinePlaneIntersectThrough(const Vector3& p0, const Vector3& p1, const Plane& plane, Vector3& point)
{
    return LinePlaneIntersect(p0, p1 - p0, plane, point);
}

bool RaySphereIntersect(const Vector3& origin, const Vector3& unitDirection, const Vector3& center,
                        float radius, Vector3* point)
{
    const Vector3 toCenter = center - origin;
    const float tc = toCenter.Dot(unitDirection);
    const float dd = toCenter.GetSquaredLength();
    const float rr = radius * radius;
    // The origin is outside and the centre lies behind it, so the ray leads away.
    if (dd > rr && tc < 0.0f)
        return false;
    // By Pythagoras, the squared distance from the centre to the ray's line; this needs a unit
    // direction.
    const float missSquared = dd - tc * tc;
    if (missSquared > rr)
        return false;
    if (point)
    {
        // Half the chord inside the sphere. A centre 5 ahead with radius 3 is entered at 5 - 3 =
        // 2; from the centre itself the exit is at 0 + 3 = 3.
        const float h = std::sqrt(rr - missSquared);
        *point = origin + unitDirection * (rr < dd ? tc - h : tc + h);
    }
    return true;
}

bool RayCylinderIntersect(const Vector3& origin, const Vector3& unitDirection, const Vector3& center,
                          const Vector3& axis, float halfHeight, float radius, Vector3* point)
{
    const CylinderFrame frame(axis);
    // The origin is taken relative to the centre, while the direction is only rotated.
    const Vector3 localOrigin = frame.ToLocal(origin - center);
    const Vector3 localDirection = frame.ToLocal(unitDirection);
    float t = 0.0f;
    if (!RayCylinderParameter(localOrigin, localDirection, halfHeight, radius, t))
        return false;
    if (point)
        *point = origin + unitDirection * t;
    return true;
}

// Solves for the hit with triple products. For a = (0,0,0), b = (1,0,0), c = (0,1,0), origin
// (0.25, 0.5, 2) and direction (0,0,-1), the determinant is 1, u = 0.25, v = 0.5 and t = 2.
bool RayTriangleIntersect(const Vector3& origin, const Vector3& direction, const Vector3& a, const Vector3& b,
                          const Vector3& c, float& t, float& u, float& v)
{
    const Vector3 e1 = b - a;
    const Vector3 e2 = c - a;
    const Vector3 p = direction.Cross(e2);
    const float determinant = e1.Dot(p);
    // The determinant is negative for back faces and near zero for edge-on triangles, so one
    // comparison rejects both.
    if (determinant < GeometryTolerance)
        return false;
    const Vector3 s = origin - a;
    // Until the final division u and v are scaled by the determinant, hence the comparisons with
    // it rather than with 1. After a false result they may hold these scaled values, while t is
    // untouched.
    u = s.Dot(p);
    if (u < 0.0f || u > determinant)
        return false;
    const Vector3 q = s.Cross(e1);
    v = direction.Dot(q);
    if (v < 0.0f || u + v > determinant)
        return false;
    t = e2.Dot(q) / determinant;
    u /= determinant;
    v /= determinant;
    return true;
}

} // namespace VARO
