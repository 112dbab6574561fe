#pragma once

#include "Base/BasicArray.h"
#include "Base/Notifier.h"
#include "Base/RefPointer.h"

namespace VARO {

class ConceptBrick;
class FallingBricks;

// Hears that a falling-bricks animation stopped, at its end or because it was stopped.
class FallingBricksObserver : public Observer<FallingBricks, FallingBricksObserver>
{
public:
    virtual void OnFallingBricksStopped(const BasicArray<RefPointer<ConceptBrick>>& /*bricks*/, bool /*reverse*/)
    {
    }
};

} // namespace VARO
