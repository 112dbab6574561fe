#pragma once

#include "Base/BasicArray.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "KIVLib/BuildingInstructions/BIBrick.h"
#include "KIVLib/BuildingInstructions/BISubstepFilter.h"

namespace VARO {

class BIBrickRepository;

// The filters every proposed substep must pass: the baseplate filter, then the figure filter.
class BISubstepFilterProgram : public Object
{
public:
    explicit BISubstepFilterProgram(BIBrickRepository& repository);

    // Erases the substeps some filter rejects (primitive bricks always stay) and answers how
    // many that were.
    u32 Apply(BIBrick::BrickSet& bricks);
    const BasicArray<RefPointer<BISubstepFilter>>& GetFilters() const { return filters; }

private:
    BasicArray<RefPointer<BISubstepFilter>> filters;
};

} // namespace VARO
