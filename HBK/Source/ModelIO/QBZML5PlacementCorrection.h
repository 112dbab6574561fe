#pragma once

#include "Base/Version.h"
#include "Connectivity/StorageScene2.h"

namespace VARO {

// Designs whose origin older brick sets put elsewhere: a part of such a design, in a file of
// such a set, is moved to where today's design stands.
class QBZML5PlacementCorrection
{
public:
    // Moves the part's first bone, in its own frame, by every correction that the brick set
    // of `brickSetVersion` needs for the part's design; a file that names no brick set
    // (0.0.0.0) is not moved.
    static void Apply(StorageScene2::Part& part, const Version& brickSetVersion);
};

} // namespace VARO
