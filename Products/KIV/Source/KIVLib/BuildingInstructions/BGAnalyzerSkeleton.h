#pragma once

#include "KIVLib/BuildingInstructions/BGAnalyzerMannek.h"

namespace VARO {

// Finds figures built from skeleton parts, which the plain figure analyser does not know.
class BGAnalyzerSkeleton : public BGAnalyzerMannek
{
public:
    using BGAnalyzerMannek::BGAnalyzerMannek;

    void CollectAttached(BIGraph& graph, BIBrickPrimitive* core, BIBrickPrimitive* neighbour,
                         BIBrick::PrimitiveSet& set) override;
    bool IsFigurePart(BIBrick* brick) const override;
    bool IsCoreNeighbourA(BIBrick* brick) const override;
    bool IsCore(BIBrick* brick) const override;
    bool IsCoreNeighbourB(BIBrick* brick) const override;

    static bool IsSkeletonBodyPart(BIBrick* brick);
};

} // namespace VARO
