/*
 * Judges a brick by its connections: removal asks the graph that holds the brick whether taking it
 * out splits that graph, and insertion looks for a present primitive the brick connects to.
 * Without a scene, both give the pass value.
 */
#include "KIVLib/BuildingInstructions/BIStrategyArticulation.h"

#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIGraph.h"
#include "KIVLib/BuildingInstructions/BIPlacementScene.h"

namespace VARO {

float BIStrategyArticulation::ScoreRemoval(BIBrick* brick, const EventList&, BIPlacementScene* scene)
{
    if (!scene || !brick)
        return passValue;
    BIGraph* graph = BIGraph::FindGraphContainingBrick(scene->GetGraphs(), brick);
    if (!graph)
        return passValue;
    // A substep leaves as a whole, so its primitives are tested together.
    const bool splits = brick->IsPrimitive()
                            ? graph->IsArticulationPoint(static_cast<BIBrickPrimitive*>(brick))
                            : graph->IsSplitBy(brick->GetPrimitives());
    return splits ? failValue : passValue;
}

float BIStrategyArticulation::ScoreInsertion(BIBrick* brick, const EventList& events, BIPlacementScene* scene)
{
    // With no events yet there is nothing to touch, so the brick passes.
    if (events.IsEmpty() || !scene)
        return passValue;
    for (BIBrickPrimitive* present : scene->GetPrimitives())
    {
        if (brick->IsConnectedTo(present))
            return passValue;
    }
    return failValue;
}

} // namespace VARO
