#pragma once

#include "Base/Types.h"

namespace VARO {

class BrickCatalog;

// The multi-part designs: swivels, hinge brick, turntable, shock absorber, wheels with
// their tyres, the window with its glass, the lever, the steering wheel, and the figure
// below its head with its two halves, and an electric wire.
class AssemblyFamilies
{
public:
    // Our own number for the electric wire, which no other library has.
    static constexpr u32 Wire = 900200;

    // Needs the parts' designs in the catalog already.
    static void AddTo(BrickCatalog& catalog);
};

} // namespace VARO
