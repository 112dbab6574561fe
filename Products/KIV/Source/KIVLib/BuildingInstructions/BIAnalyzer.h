#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/Object.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "KIVLib/BuildingInstructions/BIBrick.h"
#include "KIVLib/BuildingInstructions/BIBrickSubstep.h"
#include "KIVLib/BuildingInstructions/BIFacade.h"

namespace VARO {

class BIGraph;
class BIProducer;

// Proposes substeps in one connected group of bricks; the substeps it makes are credited to
// it, and its weight scales their scores later.
class BIAnalyzer : public BIFacade
{
public:
    using SubstepArray = BasicArray<BIBrickSubstep*>;

    BIAnalyzer(BIProducer* producer, float weight, u32 minimumSize = 2);

    int GetType() const override { return FilterType; }
    // Appends what it makes to substeps and answers how many that were.
    virtual u32 Analyze(BIGraph& graph, SubstepArray& substeps) = 0;
    virtual float GetWeight() const { return weight; }
    // The flags every substep this analyser makes carries.
    virtual void FillAttributes(BIBrickSubstep::AttributeMap& attributes) const;

    bool IsCancelled() const;
    // True when a new substep was made; minimum counts the model's bricks as well as the
    // primitives, maximum 0 is no upper bound. A set some substep of
    // substeps has already only gets this analyser's flags.
    bool CreateSubstep(const BIBrick::PrimitiveSet& primitives, SubstepArray& substeps, u32 minimum,
                       u32 maximum);

    BIProducer* GetProducer() const { return producer; }
    u32 GetMinimumSize() const { return minimumSize; }

protected:
    BIProducer* producer;
    float weight;
    u32 minimumSize;
};

} // namespace VARO
