#include "KIVLib/BuildingInstructions/BIAnalyzer.h"

#include "KIVLib/BuildingInstructions/BIAnalysisHost.h"
#include "KIVLib/BuildingInstructions/BIBrickRepository.h"
#include "KIVLib/BuildingInstructions/BIProducer.h"

namespace VARO {

BIAnalyzer::BIAnalyzer(BIProducer* owner, float analyzerWeight, u32 smallest)
    : producer(owner), weight(analyzerWeight), minimumSize(smallest)
{
}

void BIAnalyzer::FillAttributes(BIBrickSubstep::AttributeMap&) const {}

bool BIAnalyzer::IsCancelled() const
{
    return producer && producer->IsCancelled();
}

bool BIAnalyzer::CreateSubstep(const BIBrick::PrimitiveSet& primitives, SubstepArray& substeps, u32 minimum,
                               u32 maximum)
{
    // Worth building apart only with enough bricks: the parts of one brick (a wire's, say) are
    // placed where the brick goes, not built as a sub-assembly of their own.
    const u32 count = primitives.GetSize();
    if (count < minimum || BIBrick::CountModelBricks(primitives) < minimum ||
        (maximum != 0 && count > maximum))
        return false;
    BIBrickSubstep::AttributeMap attributes;
    FillAttributes(attributes);
    for (BIBrickSubstep* existing : substeps)
    {
        if (existing->IsSameSet(primitives))
        {
            existing->SetAttributes(attributes);
            return false;
        }
    }
    // The repository keeps the substep alive; without one there is nowhere to keep it.
    if (!producer)
        return false;
    RefPointer<BIBrickSubstep> made = Make<BIBrickSubstep>(primitives, nullptr, 1.0f);
    made->SetProducer(this);
    auto* registered = static_cast<BIBrickSubstep*>(producer->GetHost().GetRepository().AddSubstep(made));
    registered->SetAttributes(attributes);
    substeps.Append(registered);
    return true;
}

} // namespace VARO
