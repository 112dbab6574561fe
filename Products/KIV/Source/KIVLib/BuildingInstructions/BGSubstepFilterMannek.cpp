/*
 * Gathers the unused figure substeps in Prepare and measures other substeps against them in
 * Accept. Prepare has to run first, since with no figures known every substep is accepted.
 */
#include "KIVLib/BuildingInstructions/BGSubstepFilterMannek.h"

#include "KIVLib/BuildingInstructions/BIBrickRepository.h"
#include "KIVLib/BuildingInstructions/BIBrickSubstep.h"

namespace VARO {

BGSubstepFilterMannek::BGSubstepFilterMannek(BIBrickRepository& bricks) : repository(bricks) {}

void BGSubstepFilterMannek::Prepare()
{
    BasicArray<BIBrickSubstep*> unused;
    repository.CollectUnusedSubsteps(unused);
    for (BIBrickSubstep* substep : unused)
    {
        if (substep->GetAttribute(BIBrickSubstep::AttributeMannek))
            figures.Append(substep);
    }
}

bool BGSubstepFilterMannek::Accept(BIBrickSubstep* substep)
{
    // Figures are not tested against each other, and null passes as well.
    if (!substep || substep->GetAttribute(BIBrickSubstep::AttributeMannek))
        return true;
    for (BIBrickSubstep* figure : figures)
    {
        if (substep->Overlaps(figure))
            return false;
    }
    return true;
}

} // namespace VARO
