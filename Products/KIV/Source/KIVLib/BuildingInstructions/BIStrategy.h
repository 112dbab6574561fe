#pragma once

#include "Base/Object.h"
#include "Base/String.h"
#include "KIVLib/BuildingInstructions/BIBrick.h"
#include "KIVLib/BuildingInstructions/BIFacade.h"
#include "KIVLib/BuildingInstructions/BIScoreTable.h"

#include <algorithm>
#include <cmath>

namespace VARO {

class BIPlacementScene;

// One view on which brick should come next: it either adds weighted scores for every
// candidate or, as a veto strategy, only forbids candidates.
class BIStrategy : public BIFacade
{
public:
    using EventList = BIBrick::EventList;

    int GetType() const override { return StrategyType; }
    virtual void Reset() {}
    virtual void RateRemoval(const BIBrick::BrickSet& candidates, const EventList& events,
                             BIPlacementScene* scene, BIScoreTable& table);
    virtual void RateInsertion(const BIBrick::BrickSet& candidates, const EventList& events,
                               BIPlacementScene* scene, BIScoreTable& table);
    virtual float ScoreRemoval(BIBrick* brick, const EventList& events, BIPlacementScene* scene);
    virtual float ScoreInsertion(BIBrick* brick, const EventList& events, BIPlacementScene* scene);
    virtual bool Relax() { return false; }
    virtual void OnBrickChosen(BIBrick*) {}
    virtual void Finish() {}

    // A strategy is a veto strategy when it passes with 0 and fails with -1 or less.
    void SetParameters(float pass, float fail, float strategyWeight);
    // A negative entry sticks and only falls; a positive score is scaled by the weight and,
    // for a substep, by its analyser's weight, its own weight and its size.
    void AddScore(BIScoreTable& table, BIBrick* brick, float score) const;
    void AddScoreAt(BIScoreTable& table, u32 row, float score) const
    {
        float& entry = table.At(row);
        if (table.IsSubstep(row))
            AddScoreTo(entry, table.GetBrick(row), score);
        else
            AddUnscaledScoreTo(entry, score);
    }

    bool IsVeto() const { return isVeto; }
    float GetWeight() const { return weight; }
    void SetWeight(float value) { weight = value; }
    float GetPassValue() const { return passValue; }
    float GetFailValue() const { return failValue; }

protected:
    void AddScoreTo(float& entry, BIBrick* brick, float score) const;
    // A single brick's score needs no substep factor.
    void AddUnscaledScoreTo(float& entry, float score) const
    {
        const float smaller = std::min(entry, score);
        if (smaller < 0.0f && std::fabs(smaller) > 1e-5f)
        {
            entry = smaller;
            return;
        }
        entry += score * weight;
    }

    bool isVeto = false;
    float weight = 0.0f;
    float passValue = 1.0f;
    float failValue = 0.0f;
};

} // namespace VARO
