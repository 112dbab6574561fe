#pragma once

#include "Base/Geometry/Sphere.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Types.h"

#include <vector>

namespace VARO {

struct Frustum;

// A rigid element of thousands of bricks (a wall of bricks pressed together) is seldom all in
// view nor all near: its bricks are drawn in regions of space, each with bounds of its own, so
// that a region outside the view costs nothing and a far one is drawn as boxes.
class ElementRegions
{
public:
    // The side of a region's cube, in model units: a few regions for a wall of thousands of
    // bricks, so that they add few draws, and one for most models' elements.
    static constexpr float kRegionSide = 32.0f;

    enum class Detail
    {
        Hidden,
        Boxes,
        Full
    };

    // The region of every brick, by the cube its centre lies in; regions are numbered from 0
    // in the order of their first brick. Answers how many there are.
    static u32 Assign(const std::vector<Vector3>& centres, std::vector<u32>& regionOf);

    // How a region whose bounds are placed at `bounds` is drawn: not at all when it lies wholly
    // outside `visible` (when given), as boxes when it has them and its nearest point is so far
    // that a unit of length covers fewer pixels than its bricks' details need
    // (pixelsAtUnitDistance is what a unit covers at a distance of one), else in full. Bounds
    // without a size are drawn in full rather than guessed at.
    static Detail Choose(const Sphere& bounds, const Frustum* visible, const Vector3& eye,
                         float pixelsAtUnitDistance, bool hasBoxes);
};

} // namespace VARO
