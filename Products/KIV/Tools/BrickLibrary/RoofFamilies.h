#pragma once

namespace VARO {

class BrickCatalog;

// Parts whose faces are cut across corners: corner and hip slopes, valley slopes, inverted
// corners and wedge plates.
class RoofFamilies
{
public:
    static void AddTo(BrickCatalog& catalog);
};

} // namespace VARO
