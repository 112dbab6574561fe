#pragma once

namespace VARO {

class BrickCatalog;

// Bricks, plates, tiles, baseplates, slopes, round parts and jumpers.
class BasicFamilies
{
public:
    static void AddTo(BrickCatalog& catalog);
};

} // namespace VARO
