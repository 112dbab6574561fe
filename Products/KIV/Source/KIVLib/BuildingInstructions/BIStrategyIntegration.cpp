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
    // step: its nodes are walked beside the candidates, both in serial order, instead. The
    // one graph holds every primitive present, so the scene's flat list of them serves
    // where the scene keeps one.
    const BIBrick::PrimitiveSet& nodes = (*graphs)[0]->GetNodes();
    const float share = 1.0f / static_cast<float>(nodes.GetSize());
    if (const BIPlacementScene::PresentArray* present = scene->GetPresentPrimitives())
        RateBeside(present->begin(), present->end(), share, events, scene, table, candidates,
                   [](const BIPlacementScene::PresentPrimitive& entry) { return entry.serial; });
    else
        RateBeside(nodes.begin(), nodes.end(), share, events, scene, table, candidates,
                   [](const BIBrickPrimitive* node) { return node->GetSerial(); });
}

template <class Iterator, class SerialOf>
void BIStrategyIntegration::RateBeside(Iterator node, Iterator end, float share, const EventList& events,
                                       BIPlacementScene* scene, BIScoreTable& table,
                                       const BIBrick::BrickSet& candidates, SerialOf serialOf)
{
    const u32 count = table.Take(candidates);
    for (u32 row = 0; row < count; ++row)
    {
        if (!table.IsPrimitive(row))
        {
            AddScoreAt(table, row, ScoreRemoval(table.GetBrick(row), events, scene));
            continue;
        }
        const u32 serial = table.GetSerial(row);
        while (node != end && serialOf(*node) < serial)
            ++node;
        const bool inGraph = node != end && !(serial < serialOf(*node));
        AddScoreAt(table, row, inGraph ? share : 0.0f);
    }
}

} // namespace VARO
