#pragma once

#include "BrickLibrary/BrickDesign.h"

namespace VARO {

// Lays a print onto its part: the faces of the part that the print's quad looks straight
// at, cut to the quad and lifted a little off them, so that a print follows a round face
// or a bevel instead of standing off it as a flat card.
class DecorationProjection
{
public:
    // How far a print lies off the faces under it, so that it wins the depth test.
    static constexpr float Lift = 0.001f;

    // Fills the surface's vertices and indices from the part's mesh. Where a face is hidden
    // behind another seen from the quad, the print lies on the nearer one. When no face lies
    // under the quad the print is the quad itself.
    static void Project(const BrickMesh& part, DesignDecorationSurface& surface);
};

} // namespace VARO
