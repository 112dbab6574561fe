#pragma once

namespace VARO {

struct BoundingBox;
struct Vector3;

// Where the ray from origin along direction (any length) enters the box, at or after its
// origin: hit is the entry point, or the origin itself when it lies inside. Slab test with
// the distances in double precision; a ray that grazes an edge or face counts.
bool IntersectRayAABB(const BoundingBox& box, const Vector3& origin, const Vector3& direction, Vector3& hit);

} // namespace VARO
