/*
 * Picks a design's picture camera from its group, then its name, then its outline; the first match
 * wins.
 */
#include "BrickLibrary/DesignCameras.h"

#include "BrickLibrary/MainGroupTable.h"

#include <algorithm>
#include <cstring>

namespace VARO {

namespace {

// Twice as tall as it is wide or deep.
bool IsTall(const BoundingBox& outline)
{
    const Vector3 size = outline.max - outline.min;
    // The comparison is strict: a 1 x 2 x 1 outline isn't tall.
    return size.y > 2.0f * std::max(size.x, size.z);
}

} // namespace

DesignCamera DesignCameras::Choose(const AString& name, const BoundingBox& outline, u32 mainGroup)
{
    if (MainGroupTable::IsFigureGroup(mainGroup))
        return FigureCamera;
    // Case-sensitive prefix test, so "Roof Tile" falls through to the height test.
    if (std::strncmp(name.GetData(), "Tile", 4) == 0)
        return FlatCamera;
    if (IsTall(outline))
        return TallCamera;
    return DesignCamera();
}

} // namespace VARO
