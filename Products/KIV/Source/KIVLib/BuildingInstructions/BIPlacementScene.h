#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Vector3.h"
#include "KIVLib/BuildingInstructions/BIBrick.h"
#include "KIVLib/BuildingInstructions/BIGraph.h"

namespace VARO {

class Scene;

// The generator's view of the bricks placed while it orders them: which primitives are
// there, how they hang together, and from which direction a brick can be put in.
class BIPlacementScene
{
public:
    // A present primitive with what the balance of the scene weighs it by.
    struct PresentPrimitive
    {
        BIBrickPrimitive* primitive = nullptr;
        u32 serial = 0;
        float magnitude = 0.0f;
        // Its centre weighed by one.
        Vector3 centreSum;
    };
    using PresentArray = BasicArray<PresentPrimitive>;

    virtual ~BIPlacementScene() = default;

    virtual bool IsEmpty() const = 0;
    virtual bool ContainsAnyPrimitiveOf(const BIBrick* brick) const = 0;
    virtual bool ContainsAllPrimitivesOf(const BIBrick* brick) const = 0;
    virtual const BIBrick::PrimitiveSet& GetPrimitives() const = 0;
    // The primitives present in the order of their set, kept as they come and go, so that a
    // step need not walk the set; null when the scene keeps no such list.
    virtual const PresentArray* GetPresentPrimitives() const { return nullptr; }
    virtual void CopyPrimitives(BIBrick::PrimitiveSet& out) const = 0;
    virtual Scene* GetScene() const = 0;
    virtual BIGraphArray& GetGraphs() = 0;
    virtual BIGraph* FindGraph(BIBrickPrimitive* primitive) const = 0;
    virtual BIGraph* FindGraphOfBrick(const BIBrick* brick) const = 0;
    virtual bool CheckBricks(const BIBrick::BrickSet& bricks) const = 0;
    virtual bool CheckState() const = 0;
    // Also the brick's unplaced neighbours, depth levels deep, must find a direction once
    // the brick is in. Only the brick's own direction is given back.
    virtual bool FindInsertDirectionWithNeighbours(BIBrick* brick, Vector3& direction, u32 depth,
                                                   bool checkCollision,
                                                   const BIBrick::PrimitiveSet& extra) = 0;
    // extra counts as placed as well; the direction stays as it was when none is found.
    virtual bool FindInsertDirection(BIBrick* brick, Vector3& direction, bool checkCollision,
                                     const BIBrick::PrimitiveSet& extra) = 0;
    // Whether every connection to a placed neighbour admits the direction.
    virtual bool IsDirectionAllowed(BIBrick* brick, const Vector3& direction,
                                    const BIBrick::PrimitiveSet& extra) = 0;
    // Whether the brick can travel ten times the direction without meeting a placed brick.
    virtual bool CanMoveAlong(BIBrick* brick, const Vector3& direction) = 0;
    virtual void Clear() = 0;
    // Without apply nothing changes.
    virtual bool AddBrick(BIBrick* brick, bool apply) = 0;
    virtual bool AddBricks(const BIBrick::BrickSet& bricks, bool apply) = 0;
    virtual bool RemoveBrick(BIBrick* brick, bool apply) = 0;
    virtual bool RemoveBricks(const BIBrick::BrickSet& bricks, bool apply) = 0;
};

} // namespace VARO
