#pragma once

#include "Base/Notifier.h"

namespace VARO {

class Control;
class SlidingHideAugmentation;

// Hears when the slides of one sliding hide augmentation start and end.
class SlidingHideAugmentationObserver
    : public Observer<SlidingHideAugmentation, SlidingHideAugmentationObserver>
{
public:
    virtual void OnSlideStarted(Control* /*control*/) {}
    virtual void OnSlideFinished(Control* /*control*/) {}
};

} // namespace VARO
