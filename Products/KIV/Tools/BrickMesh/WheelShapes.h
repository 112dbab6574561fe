#pragma once

// Meshes of the wheels and tyres whose sections are too detailed for a rim and a hub: each
// turns about x, its measures taken in LDraw units from the real part (25 make one of ours).

#include "BrickMesh/BrickMesh.h"

namespace VARO {

class WheelShapes
{
public:
    // The wheel 30.4x20: a deep drum rim with two ribs either side of its well, a dish that
    // carries the hub a little behind the middle, six windows in the dish, a collar round the
    // axle hole in front and six pairs of thin spokes behind. Centred on the origin.
    static BrickMesh MakeDrumWheel();

    // The wheel 18x14: a solid wheel with three flanges round its rim, a deep lip in front
    // round a recessed hub, the hub standing out behind, twelve ribs on its back face. The
    // axle hole runs through the origin; the wheel is 37 LDraw units wide, centred on it.
    static BrickMesh MakeFlangedWheel();

    // The tyre 43.2x22: a hollow balloon whose beads reach in to the rim's ribs, a tread of
    // two raised bands round the middle and lugs on the shoulders. Centred on the origin.
    static BrickMesh MakeBalloonTyre();
};

} // namespace VARO
