#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "KIVLib/BuildingInstructions/BIBrick.h"

namespace VARO {

class BIBrickPrimitive;
class BIBrickSubstep;
class PrimitiveElement;
class Scene;

// Every instruction brick of one model being instructed: the primitives made from the
// scene's elements, the substeps made since, and whether a generation has used each. Each
// user (a model load, a generation host) has one of its own, so that rebuilding one never
// frees bricks another still holds; the elements stay alive while it refers to them.
class BIBrickRepository : public Object
{
public:
    enum BrickState : u32
    {
        StateUnused = 0,
        StateSetAside = 1,
        StateUsed = 2
    };

    // Rebuilds everything from the scene's elements: one primitive per scene brick, per
    // wire part, and per element of design 58124.
    void Build(Scene& scene);
    // Registers the brick as unused; null registers nothing.
    BIBrick* AddBrick(const RefPointer<BIBrick>& brick);
    // An equal substep that is not used takes the new one's place (unused again).
    BIBrick* AddSubstep(const RefPointer<BIBrickSubstep>& substep);
    // The unused substep of exactly the set, made when needed; null for fewer than two.
    BIBrick* FindSubstepContaining(const BIBrick::PrimitiveSet& set);
    bool SetAside(BIBrick* brick);
    bool MarkUsed(BIBrick* brick);
    // Unused for a brick that has no state.
    BrickState GetState(const BIBrick* brick) const;
    // Null for an element that is not registered; with onlyUnused also unless its primitive
    // is unused.
    BIBrickPrimitive* GetPrimitive(const PrimitiveElement* element, bool onlyUnused) const;
    void CollectUnusedBricks(BIBrick::BrickSet& out) const;
    void CollectUnusedPrimitives(BIBrick::PrimitiveSet& out) const;
    void CollectUnusedSubsteps(BasicArray<BIBrickSubstep*>& out) const;
    void CollectUnusedBricksWithin(const BIBrick::PrimitiveSet& set, BIBrick::BrickSet& out) const;
    const BasicArray<RefPointer<BIBrick>>& GetBricks() const { return bricks; }
    void Clear();

private:
    BasicArray<RefPointer<BIBrick>> bricks;
    // By serial: a brick set aside or used need not be registered, nor stay alive.
    BasicMap<u32, BrickState> states;
    BasicMap<const PrimitiveElement*, BIBrickPrimitive*> byElement;
    BasicArray<RefPointer<PrimitiveElement>> elements;
};

} // namespace VARO
