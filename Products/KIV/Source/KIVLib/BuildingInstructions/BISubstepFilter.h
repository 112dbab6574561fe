#pragma once

#include "Base/Object.h"
#include "Base/Types.h"

namespace VARO {

class BIBrickSubstep;

// Decides whether a proposed substep may be built as a unit.
class BISubstepFilter : public Object
{
public:
    // False removes the substep from the set being filtered.
    virtual bool Accept(BIBrickSubstep* substep) = 0;
    // Runs once at the start of every filtering pass.
    virtual void Prepare() {}
};

} // namespace VARO
