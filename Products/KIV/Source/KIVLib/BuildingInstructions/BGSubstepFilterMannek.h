#pragma once

#include "Base/BasicArray.h"
#include "KIVLib/BuildingInstructions/BISubstepFilter.h"

namespace VARO {

class BIBrickRepository;

// Keeps other substeps from cutting through a figure: a substep that shares a brick with a
// figure substep is rejected, the figures themselves are kept.
class BGSubstepFilterMannek : public BISubstepFilter
{
public:
    explicit BGSubstepFilterMannek(BIBrickRepository& repository);

    bool Accept(BIBrickSubstep* substep) override;
    // Adds the repository's unused figure substeps to those already known.
    void Prepare() override;
    const BasicArray<BIBrickSubstep*>& GetFigures() const { return figures; }

private:
    BIBrickRepository& repository;
    BasicArray<BIBrickSubstep*> figures;
};

} // namespace VARO
