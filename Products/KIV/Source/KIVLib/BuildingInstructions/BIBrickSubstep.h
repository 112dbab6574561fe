#pragma once

#include "Base/BasicMap.h"
#include "KIVLib/BuildingInstructions/BIBrick.h"

namespace VARO {

// A set of primitive bricks that the instructions place as one unit and build in steps of
// their own. It never owns its primitives.
class BIBrickSubstep : public BIBrick
{
public:
    using Attribute = u32;
    static constexpr Attribute AttributeMannek = 1;
    using AttributeMap = BasicMap<Attribute, bool>;

    // The connections are those of the primitives to primitives outside the set.
    BIBrickSubstep(const PrimitiveSet& set, BIBrickSubstep* parentSubstep, float substepWeight);

    // The substep left when removed is taken away (parent shared, weight 0.9 over its
    // size), null when fewer than two primitives or the parts of a single brick remain,
    // nothing was removed, or the rest does not hang together.
    RefPointer<BIBrickSubstep> CreateRemainder(const PrimitiveSet& removed) const;
    bool GetAttribute(Attribute attribute) const;
    void SetAttributes(const AttributeMap& values);
    const AttributeMap& GetAttributes() const { return attributes; }

    u32 GetPrimitiveCount() const override { return primitives.GetSize(); }
    bool Equals(const BIBrick* other) const override;
    bool IsSameSet(const PrimitiveSet& set) const override;
    float GetWeight() const override { return weight; }
    bool Contains(const BIBrick* other) const override;
    bool IsSubsetOf(const PrimitiveSet& set) const override;
    using BIBrick::Overlaps;
    bool Overlaps(const BIBrick* other) const override;
    void CollectPrimitiveArray(PrimitiveArray& out) const override;
    void CollectPrimitives(PrimitiveSet& out) const override;
    bool IsConnectedTo(const BIBrick* other) const override;
    void CollectNeighbours(PrimitiveSet& out) const override;

    // Whether the set hangs together through its primitives' connections.
    static bool IsConnectedSet(const PrimitiveSet& set);

private:
    static bool SameSets(const PrimitiveSet& a, const PrimitiveSet& b);

    float weight;
    AttributeMap attributes;
};

} // namespace VARO
