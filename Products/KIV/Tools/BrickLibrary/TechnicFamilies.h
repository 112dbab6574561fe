#pragma once

namespace VARO {

class BrickCatalog;

// Technic bricks and plates with holes, beams, axles, pins and bushes.
class TechnicFamilies
{
public:
    static void AddTo(BrickCatalog& catalog);
};

} // namespace VARO
