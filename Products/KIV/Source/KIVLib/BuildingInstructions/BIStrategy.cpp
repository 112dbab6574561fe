#include "KIVLib/BuildingInstructions/BIStrategy.h"

#include "KIVLib/BuildingInstructions/BIAnalyzer.h"

#include <algorithm>
#include <cmath>

namespace VARO {

void BIStrategy::RateRemoval(const BIBrick::BrickSet& candidates, const EventList& events,
                             BIPlacementScene* scene, BIScoreTable& table)
{
    for (BIBrick* candidate : candidates)
        AddScore(table, candidate, ScoreRemoval(candidate, events, scene));
}

void BIStrategy::RateInsertion(const BIBrick::BrickSet& candidates, const EventList& events,
                               BIPlacementScene* scene, BIScoreTable& table)
{
    for (BIBrick* candidate : candidates)
        AddScore(table, candidate, ScoreInsertion(candidate, events, scene));
}

float BIStrategy::ScoreRemoval(BIBrick*, const EventList&, BIPlacementScene*)
{
    return 0.0f;
}

float BIStrategy::ScoreInsertion(BIBrick*, const EventList&, BIPlacementScene*)
{
    return 0.0f;
}

void BIStrategy::SetParameters(float pass, float fail, float strategyWeight)
{
    passValue = pass;
    failValue = fail;
    weight = strategyWeight;
    isVeto = std::fabs(pass) < 1e-5f && fail <= -1.0f + 1e-5f;
}

void BIStrategy::AddScore(BIScoreTable& table, BIBrick* brick, float score) const
{
    float& entry = table[brick];
    const float smaller = std::min(entry, score);
    if (smaller < 0.0f && std::fabs(smaller) > 1e-5f)
    {
        entry = smaller;
        return;
    }
    if (brick->IsSubstep())
    {
        const float analyzerWeight = brick->GetProducer() ? brick->GetProducer()->GetWeight() : 1.0f;
        score *= analyzerWeight * brick->GetWeight() * static_cast<float>(brick->GetPrimitiveCount());
    }
    entry += score * weight;
}

} // namespace VARO
