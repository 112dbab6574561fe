/*
 * Supplies the default path from candidates to scores: the batch methods take one table row per
 * candidate, ask the single-brick scorer about it and merge the answer into that row. The default
 * scorers answer 0, so a subclass changes the result by overriding either a scorer or a whole
 * batch method.
 */
#include "KIVLib/BuildingInstructions/BIStrategy.h"

#include "KIVLib/BuildingInstructions/BIAnalyzer.h"

#include <algorithm>
#include <cmath>

namespace VARO {

void BIStrategy::RateRemoval(const BIBrick::BrickSet& candidates, const EventList& events,
                             BIPlacementScene* scene, BIScoreTable& table)
{
    const u32 count = table.Take(candidates);
    for (u32 row = 0; row < count; ++row)
        AddScoreAt(table, row, ScoreRemoval(table.GetBrick(row), events, scene));
}

void BIStrategy::RateInsertion(const BIBrick::BrickSet& candidates, const EventList& events,
                               BIPlacementScene* scene, BIScoreTable& table)
{
    const u32 count = table.Take(candidates);
    for (u32 row = 0; row < count; ++row)
        AddScoreAt(table, row, ScoreInsertion(table.GetBrick(row), events, scene));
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
    // The tolerance lets a pass or fail value that is off by rounding still count as 0 or -1.
    isVeto = std::fabs(pass) < 1e-5f && fail <= -1.0f + 1e-5f;
}

void BIStrategy::AddScore(BIScoreTable& table, BIBrick* brick, float score) const
{
    AddScoreTo(table[brick], brick, score);
}

void BIStrategy::AddScoreTo(float& entry, BIBrick* brick, float score) const
{
    // The smaller value decides: an entry of 0.6 that meets a score of -1 becomes -1, unweighted,
    // and a later score of 0.5 leaves it there.
    const float smaller = std::min(entry, score);
    if (smaller < 0.0f && std::fabs(smaller) > 1e-5f)
    {
        entry = smaller;
        return;
    }
    if (brick->IsSubstep())
    {
        // With no producer and a weight of 1, a substep of 4 primitives turns a score of 0.5 into
        // 2 before the strategy's own weight applies.
        const float analyzerWeight = brick->GetProducer() ? brick->GetProducer()->GetWeight() : 1.0f;
        score *= analyzerWeight * brick->GetWeight() * static_cast<float>(brick->GetPrimitiveCount());
    }
    entry += score * weight;
}

} // namespace VARO
