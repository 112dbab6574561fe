#pragma once

#include "Base/BasicArray.h"
#include "BrickLibrary/BrickDesign.h"

namespace VARO {

class DesignBuilder;

// Every design of the library, in the order the families add them.
class BrickCatalog
{
public:
    // The whole library: bricks, plates, tiles, slopes, round parts, technic parts,
    // joints, figures and the play ball.
    static BrickCatalog MakeLibrary();

    void Add(DesignBuilder& builder);
    const BasicArray<BrickDesign>& GetDesigns() const { return designs; }
    const BrickDesign* Find(u32 designID) const;

private:
    BasicArray<BrickDesign> designs;
};

} // namespace VARO
