#pragma once

#include "Base/BasicMap.h"
#include "Base/Geometry/Matrix3D.h"
#include "KIVLib/BuildingInstructions/BIBrick.h"

namespace VARO {

class BIBrickRepository;

// One brick of the model as the instruction engine sees it: the primitive elements it
// stands for, where each stood when it was made, and its own primitive set, {this}.
class BIBrickPrimitive : public BIBrick
{
public:
    BIBrickPrimitive();

    void AddElement(PrimitiveElement* element, const Matrix3D& transformation);
    const BasicMap<PrimitiveElement*, Matrix3D>& GetElementTransformations() const { return transformations; }
    // One record per neighbouring primitive that an element of this brick connects to, as
    // the repository maps the other elements; elements of this brick are no neighbours.
    void BuildConnections(ConnectionMap& out, const BIBrickRepository& repository) const;
    // Inserts every primitive reached from this one through neighbours in allowed.
    void CollectConnected(PrimitiveSet& reached, const PrimitiveSet& allowed);

    u32 GetPrimitiveCount() const override { return 1; }
    bool Equals(const BIBrick* other) const override { return other == this; }
    bool IsSameSet(const PrimitiveSet& set) const override;
    float GetWeight() const override { return 1.0f; }
    bool Contains(const BIBrick* other) const override { return other == this; }
    bool IsSubsetOf(const PrimitiveSet& set) const override;
    using BIBrick::Overlaps;
    bool Overlaps(const BIBrick* other) const override;
    void CollectPrimitiveArray(PrimitiveArray& out) const override;
    void CollectPrimitives(PrimitiveSet& out) const override;
    bool IsConnectedTo(const BIBrick* other) const override;
    void CollectNeighbours(PrimitiveSet& out) const override;

private:
    BIBrickPrimitive* Self() const { return const_cast<BIBrickPrimitive*>(this); }

    BasicMap<PrimitiveElement*, Matrix3D> transformations;
};

} // namespace VARO
