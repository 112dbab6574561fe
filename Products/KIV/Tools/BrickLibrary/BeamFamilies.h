#pragma once

namespace VARO {

class BrickCatalog;

// Bricks with pin holes, plates with holes, beams, axles, pins and bushes.
class BeamFamilies
{
public:
    static void AddTo(BrickCatalog& catalog);
};

} // namespace VARO
