#pragma once

#include "Base/Notifier.h"

namespace VARO {

class BGAutomaticApplication;

// Hears a building-guide application generate and move through its instruction.
class BGAutomaticApplicationObserver : public Observer<BGAutomaticApplication, BGAutomaticApplicationObserver>
{
public:
    virtual void OnStepsUpdated() {}
    // atStepBoundary: the move ended next to a step marker, or the whole instruction changed.
    virtual void OnPositionChanged(bool /*atStepBoundary*/) {}
    // The part of the whole generation done, from 0 to 1; may come from the generating thread.
    virtual void OnProgress(float fraction) = 0;
};

} // namespace VARO
