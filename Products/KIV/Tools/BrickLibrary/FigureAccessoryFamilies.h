#pragma once

namespace VARO {

class BrickCatalog;

// What a figure wears or stands on besides its own parts: hair, a cap and a helmet, and the
// short legs in one piece.
class FigureAccessoryFamilies
{
public:
    static void AddHeadwear(BrickCatalog& catalog);
    static void AddShortLegs(BrickCatalog& catalog);
};

} // namespace VARO
