/*
 * Runs the substeps of a brick set through an ordered list of filters and erases those that one of
 * them rejects.
 */
#include "KIVLib/BuildingInstructions/BISubstepFilterProgram.h"

#include "KIVLib/BuildingInstructions/BGSubstepFilterMannek.h"
#include "KIVLib/BuildingInstructions/BIBrickSubstep.h"
#include "KIVLib/BuildingInstructions/BISubstepFilterBaseplate.h"

namespace VARO {

BISubstepFilterProgram::BISubstepFilterProgram(BIBrickRepository& repository)
{
    filters.Append(Make<BISubstepFilterBaseplate>());
    filters.Append(Make<BGSubstepFilterMannek>(repository));
}

u32 BISubstepFilterProgram::Apply(BIBrick::BrickSet& bricks)
{
    for (const RefPointer<BISubstepFilter>& filter : filters)
        filter->Prepare();
    u32 erased = 0;
    // Erase answers the place to go on from, so only a brick that stays advances the iterator.
    for (auto it = bricks.begin(); it != bricks.end();)
    {
        BIBrick* brick = *it;
        bool accepted = true;
        // A null entry skips the filters and stays in the set.
        if (brick && brick->IsSubstep())
        {
            for (const RefPointer<BISubstepFilter>& filter : filters)
            {
                // The first rejection decides, so the filters after it do not see that substep.
                if (!filter->Accept(static_cast<BIBrickSubstep*>(brick)))
                {
                    accepted = false;
                    break;
                }
            }
        }
        if (accepted)
        {
            ++it;
            continue;
        }
        it = bricks.Erase(it);
        ++erased;
    }
    return erased;
}

} // namespace VARO
