/*
 * Chooses the next brick to put in or take away. Select calls SelectBest, which lets the scoring
 * strategies rate all candidates in a shared table, ranks the totals and returns the first
 * candidate that CheckVetoes lets through. When none is left, Select relaxes one strategy and
 * tries again. Reset, OnBrickChosen and Finish pass the stages of a run on to every strategy, veto
 * or not.
 */
#include "KIVLib/BuildingInstructions/BIFilter.h"

#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIBrickSubstep.h"
#include "KIVLib/BuildingInstructions/BIEventBrick.h"
#include "KIVLib/BuildingInstructions/BIPlacementScene.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace VARO {

namespace {

constexpr float StepTolerance = 0.00001f;
// How much lower a brick's bottom must lie than another's for the one to rest on the other.
constexpr float RestingHeight = 0.1f;

bool LiesBelow(BIBrick* lower, BIBrick* upper)
{
    // Bottoms are compared, not bottom with top: 1.0 lies below 1.2, but not below 1.05.
    return lower->GetBoundingBox().min.y < upper->GetBoundingBox().min.y - RestingHeight;
}

} // namespace

void BIFilter::Reset()
{
    // The table outlives single steps, so a new run has to start with an empty one.
    table = BIScoreTable();
    for (const Entry& entry : entries)
        entry.second->Reset();
}

void BIFilter::OnBrickChosen(BIBrick* brick)
{
    for (const Entry& entry : entries)
        entry.second->OnBrickChosen(brick);
}

void BIFilter::Finish()
{
    for (const Entry& entry : entries)
        entry.second->Finish();
}

void BIFilter::AddStrategy(const RefPointer<BIStrategy>& strategy, float weight,
                           const RefPointer<Condition>& condition)
{
    // Leaving before AddEntry means that a veto strategy of zero weight forbids nothing and
    // HasNoVeto stays true. Negative weights are kept.
    if (std::fabs(weight) < StepTolerance)
        return;
    strategy->SetWeight(weight);
    AddEntry(strategy, condition);
}

void BIFilter::AddStrategy(const RefPointer<BIStrategy>& strategy, float passValue, float failValue,
                           float weight, const RefPointer<Condition>& condition)
{
    if (std::fabs(weight) < StepTolerance)
        return;
    strategy->SetParameters(passValue, failValue, weight);
    AddEntry(strategy, condition);
}

void BIFilter::AddEntry(const RefPointer<BIStrategy>& strategy, const RefPointer<Condition>& condition)
{
    if (strategy->IsVeto())
        noVeto = false;
    // A relaxed copy shares the strategies; they stay with the program that took them first.
    if (!strategy->GetParent())
        strategy->SetParent(this);
    entries.Append(Entry{condition, strategy});
}

BIBrick* BIFilter::CheckVetoes(bool removal, BIBrick* brick, const EventList& events, BIPlacementScene* scene)
{
    for (const Entry& entry : entries)
    {
        BIStrategy* strategy = entry.second.Get();
        // Conditions limit vetoes only; SelectBest rates with the scoring strategies without
        // asking them.
        if (!strategy->IsVeto() || !entry.first->Evaluate(brick))
            continue;
        const float score = removal ? strategy->ScoreRemoval(brick, events, scene)
                                    : strategy->ScoreInsertion(brick, events, scene);
        // Only a clearly negative score forbids; zero, or a rounding error just below it, passes.
        // One veto is enough, so the rest are not asked.
        if (score < -StepTolerance)
            return nullptr;
    }
    return brick;
}

void BIFilter::FilterBricks(bool removal, const BIBrick::BrickArray& bricks, const EventList& events,
                            BIPlacementScene* scene, EventList& out)
{
    for (BIBrick* brick : bricks)
    {
        if (CheckVetoes(removal, brick, events, scene))
            out.Append(Make<BIEventBrick>(brick));
    }
}

RefPointer<BIFilter> BIFilter::CreateRelaxed() const
{
    // The last veto goes first: with the articulation veto kept to the end, every order a
    // retry finds still attaches each brick to what is already there.
    s32 dropped = -1;
    // The last match wins: vetoes at 1 and 3 give 3. Without a veto, -1 matches no index and every
    // entry is copied.
    for (u32 i = 0; i < entries.GetSize(); ++i)
    {
        if (entries[i].second->IsVeto())
            dropped = static_cast<s32>(i);
    }
    RefPointer<BIFilter> relaxed = Make<BIFilter>();
    for (u32 i = 0; i < entries.GetSize(); ++i)
    {
        // The copies get a condition that is true for every brick, so the vetoes that remain apply
        // without exception. The strategies themselves are shared, so resetting or relaxing them
        // through one filter shows in the other.
        if (static_cast<s32>(i) != dropped)
            relaxed->AddEntry(entries[i].second, Make<ConditionTrue>());
    }
    return relaxed;
}

RefPointer<BIEvent> BIFilter::Select(bool removal, const BIBrick::BrickSet& candidates,
                                     const EventList& events, BIPlacementScene* scene,
                                     const BasicArray<BIBrickSubstep*>& avoidSubsteps)
{
    RefPointer<BIEvent> chosen = SelectBest(removal, candidates, events, scene, avoidSubsteps, 0.0f);
    // One strategy is relaxed per round, the earliest in the list that still can be, so the rules
    // give way as little as possible. The loop ends without a choice only once every Relax returns
    // false, so a strategy must not go on returning true forever.
    while (!chosen)
    {
        bool relaxed = false;
        for (const Entry& entry : entries)
        {
            if (entry.second->Relax())
            {
                relaxed = true;
                break;
            }
        }
        if (!relaxed)
            return nullptr;
        chosen = SelectBest(removal, candidates, events, scene, avoidSubsteps, 0.0f);
    }
    return chosen;
}

RefPointer<BIEvent> BIFilter::SelectBest(bool removal, const BIBrick::BrickSet& candidates,
                                         const EventList& events, BIPlacementScene* scene,
                                         const BasicArray<BIBrickSubstep*>& avoidSubsteps, float threshold)
{
    // Rows stand for candidates in this step's table, and their scores are zeroed before any
    // strategy rates them.
    const u32 count = table.Renew(candidates);
    for (u32 row = 0; row < count; ++row)
        table.At(row) = 0.0f;
    for (const Entry& entry : entries)
    {
        BIStrategy* strategy = entry.second.Get();
        if (strategy->IsVeto())
            continue;
        if (removal)
            strategy->RateRemoval(candidates, events, scene, table);
        else
            strategy->RateInsertion(candidates, events, scene, table);
    }
    std::vector<float> totals(count);
    std::vector<u32> ranked;
    ranked.reserve(count);
    for (u32 row = 0; row < count; ++row)
    {
        float total = table.At(row);
        for (BIBrickSubstep* avoided : avoidSubsteps)
        {
            // The break applies the tenth once, however many avoided substeps the brick overlaps:
            // 5 becomes 0.5, not 0.05.
            if (table.GetBrick(row)->Overlaps(avoided))
            {
                total *= 0.1f;
                break;
            }
        }
        totals[row] = total;
        // With a threshold of 0, a total of -0.1 drops the candidate altogether, even if it is the
        // only one; Select then has to relax a strategy.
        if (!(total < threshold - StepTolerance))
            ranked.push_back(row);
    }
    // The candidates of one total, the later in set order first and those built first before
    // the others; the first that no veto forbids is chosen.
    const auto chooseOfEqualTotal = [&](std::vector<u32>& tied) -> RefPointer<BIEvent> {
        // The partition is stable, so within each half the later candidate still comes first.
        if (tied.size() > 1)
            std::stable_partition(tied.begin(), tied.end(), [&](u32 row) {
                return IsBuiltFirst(removal, table.GetBrick(row), scene);
            });
        for (u32 row : tied)
        {
            BIBrick* candidate = table.GetBrick(row);
            if (CheckVetoes(removal, candidate, events, scene))
                return Make<BIEventBrick>(candidate);
        }
        return nullptr;
    };
    if (ranked.empty())
        return nullptr;
    // Most steps take a candidate of the highest total, which one scan finds; the others are
    // ranked only when the vetoes forbid all of those.
    float highest = totals[ranked.front()];
    for (u32 row : ranked)
        highest = std::max(highest, totals[row]);
    std::vector<u32> tied;
    std::vector<u32> lower;
    lower.reserve(ranked.size());
    // Walking backwards puts later rows first. Totals 3, 5, 5, 1 give tied rows 2, 1 and lower
    // rows 3, 0.
    for (auto row = ranked.rbegin(); row != ranked.rend(); ++row)
    {
        if (totals[*row] < highest)
            lower.push_back(*row);
        else
            tied.push_back(*row);
    }
    if (RefPointer<BIEvent> chosen = chooseOfEqualTotal(tied))
        return chosen;
    // The highest total first and, of equal totals, the later candidate in set order; only as
    // many as the vetoes turn down are ranked.
    const auto ranksLower = [&totals](u32 a, u32 b) {
        // Of equal totals the smaller row ranks lower, so the heap yields the later one first, the
        // same order as in the tied list above.
        return totals[a] < totals[b] || (!(totals[b] < totals[a]) && a < b);
    };
    std::make_heap(lower.begin(), lower.end(), ranksLower);
    while (!lower.empty())
    {
        tied.clear();
        // Gathers all rows of the next highest total before asking for vetoes, because
        // IsBuiltFirst must be able to reorder them. The heap never yields a higher total later,
        // so a front that is not less is equal.
        do
        {
            std::pop_heap(lower.begin(), lower.end(), ranksLower);
            tied.push_back(lower.back());
            lower.pop_back();
        } while (!lower.empty() && !(totals[lower.front()] < totals[tied.front()]));
        if (RefPointer<BIEvent> chosen = chooseOfEqualTotal(tied))
            return chosen;
    }
    return nullptr;
}

bool BIFilter::IsBuiltFirst(bool removal, BIBrick* brick, BIPlacementScene* scene)
{
    // Without a scene all candidates get the same answer, which leaves their order as it was.
    if (!scene)
        return false;
    const BIBrick::PrimitiveSet& present = scene->GetPrimitives();
    for (const auto& [neighbour, connection] : brick->GetConnections())
    {
        // Only neighbours that are in the scene and don't overlap the brick itself say anything
        // about what rests on what.
        if (brick->Overlaps(neighbour) || !present.Contains(neighbour))
            continue;
        // One such neighbour settles it. Putting in a brick with its bottom at 3 beside one at 0
        // gives true; taking away the one at 0 while the other is present gives false.
        if (removal ? LiesBelow(brick, neighbour) : LiesBelow(neighbour, brick))
            return !removal;
    }
    // With no such neighbour, a brick being put in has nothing to rest on and waits, while one
    // being taken away carries nothing and may go first.
    return removal;
}

} // namespace VARO
