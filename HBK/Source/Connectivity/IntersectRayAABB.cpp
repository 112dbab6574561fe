/*
 * Finds where a ray enters an axis-aligned box. Each axis on which the origin lies outside offers
 * its nearer face as a candidate plane. The ray can enter only through the candidate it reaches
 * last, and its point there must lie within the box on the other two axes.
 */
#include "Connectivity/IntersectRayAABB.h"

#include "Base/Geometry/BoundingBox.h"

namespace VARO {

bool IntersectRayAABB(const BoundingBox& box, const Vector3& origin, const Vector3& direction, Vector3& hit)
{
    bool inside = true;
    float candidate[3] = {0, 0, 0};
    bool outside[3] = {false, false, false};
    for (int axis = 0; axis < 3; ++axis)
    {
        if (origin[axis] < box.min[axis])
        {
            candidate[axis] = box.min[axis];
            outside[axis] = true;
            inside = false;
        }
        else if (origin[axis] > box.max[axis])
        {
            candidate[axis] = box.max[axis];
            outside[axis] = true;
            inside = false;
        }
    }
    if (inside)
    {
        hit = origin;
        return true;
    }

    // -1 marks an axis without a crossing. For a box from 0 to 1, origin (-2, 0.5, 0.5) and
    // direction (1, 0, 0), the distances are 2, -1, -1 and the hit is (0, 0.5, 0.5).
    double distance[3] = {-1.0, -1.0, -1.0};
    for (int axis = 0; axis < 3; ++axis)
    {
        if (outside[axis] && direction[axis] != 0.0f)
            distance[axis] = (static_cast<double>(candidate[axis]) - origin[axis]) / direction[axis];
    }
    // The plane crossed last; on equal distances the earlier axis.
    int plane = 0;
    for (int axis = 1; axis < 3; ++axis)
    {
        if (distance[axis] > distance[plane])
            plane = axis;
    }
    if (distance[plane] < 0.0)
        return false;

    for (int axis = 0; axis < 3; ++axis)
    {
        if (axis == plane)
        {
            hit[axis] = candidate[axis];
            continue;
        }
        const double coordinate = origin[axis] + distance[plane] * direction[axis];
        if (coordinate < box.min[axis] || coordinate > box.max[axis])
            return false;
        hit[axis] = static_cast<float>(coordinate);
    }
    return true;
}

} // namespace VARO
