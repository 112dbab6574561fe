#pragma once

#include "Base/Geometry/Vector3.h"
#include "KIVLib/BuildingInstructions/BIBrick.h"
#include "KIVLib/BuildingInstructions/BIGraph.h"

namespace VARO {

// The generator's view of the bricks present while it orders them: which primitives are
// there, how they hang together, and whether a brick can be drawn out or put in.
class BIPlacementScene
{
public:
    virtual ~BIPlacementScene() = default;

    virtual const BIBrick::PrimitiveSet& GetPresentPrimitives() const = 0;
    virtual BIGraphArray& GetGraphs() = 0;
    // Whether at least one primitive of the brick is present.
    virtual bool ContainsAnyPrimitiveOf(BIBrick* brick) const = 0;
    virtual void Clear() = 0;
    // Apply keeps the graphs up to date with the primitives.
    virtual bool AddBrick(BIBrick* brick, bool apply) = 0;
    virtual bool AddBricks(const BIBrick::BrickSet& bricks, bool apply) = 0;
    virtual bool RemoveBrick(BIBrick* brick, bool apply) = 0;
    // further counts as present as well.
    virtual bool FindRemoveDirection(BIBrick* brick, Vector3& direction, bool strict,
                                     const BIBrick::PrimitiveSet& further) = 0;
    // Also the brick's absent neighbours, depth levels deep, must pass with it present.
    virtual bool FindInsertDirection(BIBrick* brick, Vector3& direction, u32 depth, bool strict,
                                     const BIBrick::PrimitiveSet& further) = 0;
};

} // namespace VARO
