#include "KIVLib/BuildingInstructions/BIStrategyIntegration.h"

#include "KIVLib/BuildingInstructions/BIGraph.h"
#include "KIVLib/BuildingInstructions/BIPlacementScene.h"

namespace VARO {

float BIStrategyIntegration::ScoreRemoval(BIBrick* brick, const EventList&, BIPlacementScene* scene)
{
    BIGraph* graph = scene ? BIGraph::FindGraphContainingBrick(scene->GetGraphs(), brick) : nullptr;
    if (!graph || graph->GetNodes().IsEmpty())
        return 0.0f;
    return 1.0f / static_cast<float>(graph->GetNodes().GetSize());
}

} // namespace VARO
