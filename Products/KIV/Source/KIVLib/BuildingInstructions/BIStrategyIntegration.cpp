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

void BIStrategyIntegration::RateRemoval(const BIBrick::BrickSet& candidates, const EventList& events,
                                        BIPlacementScene* scene, BIScoreTable& table)
{
    BIGraphArray* graphs = scene ? &scene->GetGraphs() : nullptr;
    if (!graphs || graphs->GetSize() != 1 || (*graphs)[0]->GetNodes().IsEmpty())
    {
        BIStrategy::RateRemoval(candidates, events, scene, table);
        return;
    }
    // A connected model is one graph of thousands, asked about every candidate at every
    // step: its nodes are walked beside the candidates, both in serial order, instead.
    const BIBrick::PrimitiveSet& nodes = (*graphs)[0]->GetNodes();
    const float share = 1.0f / static_cast<float>(nodes.GetSize());
    auto node = nodes.begin();
    const u32 count = table.Take(candidates);
    for (u32 row = 0; row < count; ++row)
    {
        BIBrick* brick = table.GetBrick(row);
        if (!brick->IsPrimitive())
        {
            AddScoreAt(table, row, ScoreRemoval(brick, events, scene));
            continue;
        }
        while (node != nodes.end() && (*node)->GetSerial() < brick->GetSerial())
            ++node;
        const bool inGraph = node != nodes.end() && !(brick->GetSerial() < (*node)->GetSerial());
        AddScoreAt(table, row, inGraph ? share : 0.0f);
    }
}

} // namespace VARO
