#pragma once

#include "Base/Geometry/Vector3.h"

namespace VARO {

// The points p with normal · p + d = 0; with a unit normal, normal · p + d is the signed distance.
struct Plane
{
    Vector3 normal{0.0f, 1.0f, 0.0f};
    float d = 0.0f;

    Plane() = default;
    Plane(float a, float b, float c, float distance) : normal(a, b, c), d(distance) {}
    Plane(const Vector3& planeNormal, const Vector3& point) : normal(planeNormal), d(-planeNormal.Dot(point))
    {
    }
    // Collinear points give the zero normal and d = 0.
    Plane(const Vector3& p0, const Vector3& p1, const Vector3& p2);

    void SetPoint(const Vector3& point) { d = -normal.Dot(point); }
    float GetDistance(const Vector3& point) const { return normal.Dot(point) + d; }
    // The foot of the point on the plane; the normal must be of unit length.
    Vector3 ProjectPoint(const Vector3& point) const { return point - normal * GetDistance(point); }
};

} // namespace VARO
