#pragma once

#include "BrickLibrary/BrickDesign.h"
#include "BrickMesh/BrickMesh.h"

#include <vector>

namespace VARO {

// Splits a design's mesh into patches that connected neighbours can cover, and writes
// the patch block that goes with the geometry file:
// - every stud of a stud grid is a patch of its own, covered when its grid point is in use;
// - the underside of a receiving grid (tubes, inner walls, the ceiling of the cavity) is
//   one patch, covered when every grid point where a stud goes in is in use;
// - the wall of a pin hole is one patch, covered while a pin fills the hole end to end;
// - the rest is the body, always drawn.
// Which triangles belong to a patch is found from the mesh and the fields alone: a stud
// lies within a stud's cylinder over its grid point; an underside triangle lies over the
// receiving grid, below the part's top, and is closed in on every side but from below; a
// hole's wall lies on the hole's cylinder between its ends, facing in.
// Each patch's vertices and indices are made contiguous, so the mesh is reordered (and
// vertices that two patches share are duplicated).
class PatchBlockWriter
{
public:
    // Patch masks, as the building view selects them.
    static constexpr u32 StudMask = 1;
    static constexpr u32 BodyMask = 2;
    static constexpr u32 UndersideMask = 8;

    struct Result
    {
        BrickMesh mesh;
        // Empty when the design has nothing to cover: the mesh is then drawn whole.
        std::vector<u8> block;
        u32 patchCount = 0;
    };

    static Result Build(const BrickDesign& design);
};

} // namespace VARO
