#pragma once

namespace VARO {

class BrickCatalog;

// The figure parts, the play ball and the bricks that launch it.
class FigureFamilies
{
public:
    static void AddTo(BrickCatalog& catalog);
};

} // namespace VARO
