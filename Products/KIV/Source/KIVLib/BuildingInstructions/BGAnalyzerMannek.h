#pragma once

#include "KIVLib/BuildingInstructions/BIAnalyzer.h"

namespace VARO {

// Finds the bricks of one assembled figure around its core part and proposes them as one
// substep marked as a figure. The recognition rules are virtual so that other kinds of
// figure can reuse the collecting.
class BGAnalyzerMannek : public BIAnalyzer
{
public:
    static constexpr float ClusterMagnitudeLimit = 40.0f;

    BGAnalyzerMannek(BIProducer* producer, float weight);

    String GetName() const override { return "Mannek"; }
    u32 Analyze(BIGraph& graph, SubstepArray& substeps) override;
    void FillAttributes(BIBrickSubstep::AttributeMap& attributes) const override;

    virtual void CollectAttached(BIGraph& graph, BIBrickPrimitive* core, BIBrickPrimitive* neighbour,
                                 BIBrick::PrimitiveSet& set);
    virtual bool IsFigurePart(BIBrick* brick) const;
    virtual bool IsCoreNeighbourA(BIBrick* brick) const;
    virtual bool IsCore(BIBrick* brick) const;
    virtual bool IsCoreNeighbourB(BIBrick* brick) const;

protected:
    static bool IsMainGroup250(BIBrick* brick);
    static bool IsMainGroup251(BIBrick* brick);
    static bool IsMainGroup252(BIBrick* brick);

    void CollectWithGroup252Neighbours(BIGraph& graph, BIBrickPrimitive* brick,
                                       BIBrick::PrimitiveSet& set) const;
    void CollectWithGroup250Chain(BIGraph& graph, BIBrickPrimitive* brick, BIBrick::PrimitiveSet& set) const;
    void CollectGroup250(BIGraph& graph, BIBrickPrimitive* brick, BIBrick::PrimitiveSet& set) const;
    // The brick and what hangs on it, when that stays within the magnitude limit.
    void CollectBounded(BIGraph& graph, BIBrickPrimitive* brick, BIBrick::PrimitiveSet& set) const;
    // As CollectBounded, but the brick alone when the cluster is too large.
    void CollectBoundedOrSingle(BIGraph& graph, BIBrickPrimitive* brick, BIBrick::PrimitiveSet& set) const;
    void CollectGroup251Cluster(BIGraph& graph, BIBrickPrimitive* brick, BIBrickPrimitive* core,
                                BIBrick::PrimitiveSet& set) const;
    bool GrowBounded(BIGraph& graph, BIBrickPrimitive* start, float magnitude,
                     BIBrick::PrimitiveSet& cluster) const;
    bool GrowGroup251(BIGraph& graph, BIBrickPrimitive* start, BIBrickPrimitive* core,
                      BIBrick::PrimitiveSet& cluster) const;
    bool IsAttachedToCore(BIGraph& graph, BIBrickPrimitive* brick) const;
};

} // namespace VARO
