#pragma once

#include "Base/Geometry/Plane.h"
#include "Base/Geometry/Vector3.h"

// Distances, closest points and ray intersections. A ray is origin + t·direction with
// t >= 0, a line allows every t, a segment from p to p + d allows 0 <= t <= 1. "Unit"
// directions are not normalised here. Pure functions: no state, any thread.
namespace VARO {

// Squared distance to the ray; a point behind the origin measures to the origin.
float RayPointDistanceSquared(const Vector3& origin, const Vector3& unitDirection, const Vector3& point);
float LinePointDistance(const Vector3& origin, const Vector3& unitDirection, const Vector3& point);
// A segment shorter than the tolerance gives a.
Vector3 ClosestPointOnSegment(const Vector3& a, const Vector3& b, const Vector3& point);
float SegmentPointDistanceSquared(const Vector3& a, const Vector3& b, const Vector3& point);

// Lines p0 + s·d1 and q0 + t·d2 with d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0 (written first).
// False, s and t untouched, when the lines are parallel.
bool LineLineClosestParameters(const Vector3& p0, const Vector3& p1, const Vector3& q0, const Vector3& q1,
                               float& s, float& t, Vector3& d1, Vector3& d2, Vector3& r);
bool ClosestPointsOnLines(const Vector3& p0, const Vector3& p1, const Vector3& q0, const Vector3& q1,
                          Vector3& pointOnFirst, Vector3& pointOnSecond, float& s, float& t);
// Segments p + s·d1 and q + t·d2, s and t in [0, 1]; r = p - q. False when parallel.
bool SegmentSegmentClosestParameters(const Vector3& p, const Vector3& d1, const Vector3& q, const Vector3& d2,
                                     float& s, float& t, Vector3& r);
// As above for segments a0-a1 and b0-b1, with an answer for parallel segments too.
void ClosestParametersOnSegments(const Vector3& a0, const Vector3& a1, const Vector3& b0, const Vector3& b1,
                                 float& s, float& t, Vector3& d1, Vector3& d2, Vector3& r);
// Two bounded rays; s and t are distances along them.
void ClosestParametersOnRays(const Vector3& origin1, const Vector3& unitDirection1, float length1,
                             const Vector3& origin2, const Vector3& unitDirection2, float length2, float& s,
                             float& t);
float RaySegmentDistanceSquared(const Vector3& origin, const Vector3& direction, const Vector3& a,
                                const Vector3& b);

// The line where two planes meet; false when they are parallel.
bool IntersectPlanes(const Plane& plane1, const Plane& plane2, Vector3& point, Vector3& direction);
// Ray forms fail when parallel or when the plane lies behind (t = 0 is in front); outputs
// are written only on success, except t, which holds nothing meaningful after false.
bool RayPlaneIntersect(const Vector3& origin, const Vector3& direction, const Plane& plane, float& t);
bool RayPlaneIntersect(const Vector3& origin, const Vector3& direction, const Plane& plane, Vector3& point);
// The ray from one point through the other; the hit may lie beyond the second point.
bool RayPlaneIntersectThrough(const Vector3& from, const Vector3& through, const Plane& plane,
                              Vector3& point);
bool LinePlaneIntersect(const Vector3& origin, const Vector3& direction, const Plane& plane, Vector3& point);
bool LinePlaneIntersectThrough(const Vector3& p0, const Vector3& p1, const Plane& plane, Vector3& point);

// The entry point, or the exit point for an origin inside or on the sphere.
bool RaySphereIntersect(const Vector3& origin, const Vector3& unitDirection, const Vector3& center,
                        float radius, Vector3* point = nullptr);
// A capped cylinder around axis through center, with caps at ±halfHeight along the axis.
bool RayCylinderIntersect(const Vector3& origin, const Vector3& unitDirection, const Vector3& center,
                          const Vector3& axis, float halfHeight, float radius, Vector3* point = nullptr);
// Culls back faces (corners clockwise as seen from the origin); t may be negative. u and v are
// the barycentric weights of b and c.
bool RayTriangleIntersect(const Vector3& origin, const Vector3& direction, const Vector3& a, const Vector3& b,
                          const Vector3& c, float& t, float& u, float& v);

} // namespace VARO
