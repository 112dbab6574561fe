#pragma once

#include "Base/BasicArray.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "KIVLib/BuildingInstructions/BICollisionCallback.h"
#include "KIVLib/BuildingInstructions/BIPlacementScene.h"

namespace VARO {

class Brick;

// The bricks a generator has placed so far, over the model scene, which it never changes:
// the placed primitives, their connectivity graphs, and from which direction a brick can
// be put onto them, as its connections admit and, on request, as the model's physics lets
// it travel.
class BGAutomaticScene : public BIPlacementScene, public Object
{
public:
    explicit BGAutomaticScene(Scene* model);
    ~BGAutomaticScene() override;

    bool IsEmpty() const override { return primitives.IsEmpty(); }
    bool ContainsAnyPrimitiveOf(const BIBrick* brick) const override;
    bool ContainsAllPrimitivesOf(const BIBrick* brick) const override;
    const BIBrick::PrimitiveSet& GetPrimitives() const override { return primitives; }
    const PresentArray* GetPresentPrimitives() const override { return &present; }
    void CopyPrimitives(BIBrick::PrimitiveSet& out) const override { out = primitives; }
    Scene* GetScene() const override { return modelScene; }
    BIGraphArray& GetGraphs() override { return graphs; }
    BIGraph* FindGraph(BIBrickPrimitive* primitive) const override;
    BIGraph* FindGraphOfBrick(const BIBrick* brick) const override;
    bool CheckBricks(const BIBrick::BrickSet& bricks) const override;
    bool CheckState() const override { return true; }
    bool FindInsertDirectionWithNeighbours(BIBrick* brick, Vector3& direction, u32 depth, bool checkCollision,
                                           const BIBrick::PrimitiveSet& extra) override;
    bool FindInsertDirection(BIBrick* brick, Vector3& direction, bool checkCollision,
                             const BIBrick::PrimitiveSet& extra) override;
    bool IsDirectionAllowed(BIBrick* brick, const Vector3& direction,
                            const BIBrick::PrimitiveSet& extra) override;
    bool CanMoveAlong(BIBrick* brick, const Vector3& direction) override;
    void Clear() override;
    bool AddBrick(BIBrick* brick, bool apply) override;
    bool AddBricks(const BIBrick::BrickSet& bricks, bool apply) override;
    bool RemoveBrick(BIBrick* brick, bool apply) override;
    bool RemoveBricks(const BIBrick::BrickSet& bricks, bool apply) override;

private:
    // The placed primitives and extra: the scene's own set, without a copy, when extra is empty.
    const BIBrick::PrimitiveSet& WithExtra(const BIBrick::PrimitiveSet& extra, BIBrick::PrimitiveSet& joined) const;
    // The directions of the first neighbour placed in placed that lists any; null for none.
    static const BasicArray<Vector3>* FindCandidateDirections(const BIBrick* brick,
                                                              const BIBrick::PrimitiveSet& placed);
    void Place(BIBrickPrimitive* primitive);
    void Unplace(BIBrickPrimitive* primitive);
    // Where the primitive stands or would stand in present.
    u32 FindPresentPosition(const BIBrickPrimitive* primitive) const;

    Scene* modelScene;
    // The model's bricks stay alive while the generator refers to their elements.
    BasicArray<RefPointer<Brick>> modelBricks;
    BIBrick::PrimitiveSet primitives;
    PresentArray present;
    BIGraphArray graphs;
    // What a contact met during a sweep belongs to, when it is placed.
    BICollisionCallback::PlacedElements placedElements;
};

} // namespace VARO
