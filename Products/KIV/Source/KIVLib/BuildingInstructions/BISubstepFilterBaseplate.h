#pragma once

#include "KIVLib/BuildingInstructions/BISubstepFilter.h"

namespace VARO {

// Keeps baseplates out of substeps, so that a baseplate is always placed on its own.
class BISubstepFilterBaseplate : public BISubstepFilter
{
public:
    static constexpr u32 BaseplateMainGroup = 218;

    bool Accept(BIBrickSubstep* substep) override;
};

} // namespace VARO
