#pragma once

#include "Base/BasicMap.h"
#include "Base/BasicSet.h"
#include "Base/Geometry/Vector3.h"
#include "KIVLib/BuildingInstructions/BIAnalyzer.h"

#include <map>

namespace VARO {

// Proposes rows of bricks joined along one axis.
class BIAnalyzerDirection : public BIAnalyzer
{
public:
    using BIAnalyzer::BIAnalyzer;

    String GetName() const override { return "Direction"; }
    u32 Analyze(BIGraph& graph, SubstepArray& substeps) override;

    // The index of the axis the direction lies on, either way round within 0.1 on every
    // component; a direction of a new axis is given the next index. The table belongs to one
    // run, so indices never leak from one generation into the next.
    static u32 GetAxisIndex(BasicArray<Vector3>& axes, const Vector3& direction);

private:
    using Visited = std::map<u32, BasicSet<u32>>;

    void CollectAlongAxis(BIGraph& graph, BIBrickPrimitive* start, u32 axis, BasicArray<Vector3>& axes,
                          Visited& visited, BIBrick::PrimitiveSet& out) const;
};

} // namespace VARO
