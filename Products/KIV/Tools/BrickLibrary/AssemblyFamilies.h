#pragma once

namespace VARO {

class BrickCatalog;

// The multi-part designs: swivels, hinge brick, turntable, shock absorber, wheels with
// their tyres, the window with its glass, and the figure with its halves.
class AssemblyFamilies
{
public:
    // Needs the parts' designs in the catalog already.
    static void AddTo(BrickCatalog& catalog);
};

} // namespace VARO
