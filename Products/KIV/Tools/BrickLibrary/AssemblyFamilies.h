#pragma once

namespace VARO {

class BrickCatalog;

// The multi-part designs: swivels, hinge brick, turntable, shock absorber, wheels with
// their tyres, the window with its glass, the lever, the steering wheel, and the figure
// below its head with its two halves.
class AssemblyFamilies
{
public:
    // Needs the parts' designs in the catalog already.
    static void AddTo(BrickCatalog& catalog);
};

} // namespace VARO
