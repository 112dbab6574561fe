#pragma once

#include "BrickLibrary/BrickDesign.h"

namespace VARO {

// Where pictures of a design (the palette, the parts lists, the building guide's parts)
// look from, for the kinds of part the database's default angle shows badly: flat tiles
// seen nearly edge-on hide their tops, tall thin parts shrink to a stick seen from high
// above, and figure parts turn their printed fronts away.
class DesignCameras
{
public:
    // The camera for a design by its name, outline and main group; the default camera
    // for every other design.
    static DesignCamera Choose(const AString& name, const BoundingBox& outline, u32 mainGroup);

    // Looking down on a tile's top, 63 degrees from level.
    static constexpr DesignCamera FlatCamera{-1.1f, DesignCamera::DefaultLongitude};
    // Nearly level, so that the height reads.
    static constexpr DesignCamera TallCamera{-0.3f, DesignCamera::DefaultLongitude};
    // From the front, a little from the right and above, towards the printed face.
    static constexpr DesignCamera FigureCamera{-0.3f, 0.45f};
};

} // namespace VARO
