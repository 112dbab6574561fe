#pragma once

#include "Base/Notifier.h"

namespace VARO {

class SliderAugmentation;

// Hears the value changes of slider augmentations; may watch several.
class SliderAugmentationObserver : public ObserverN<SliderAugmentation, SliderAugmentationObserver>
{
public:
    // Axis false is x, true is y.
    virtual void OnSliderValueChanged(SliderAugmentation* /*sender*/, double /*value*/, bool /*axis*/) {}
};

} // namespace VARO
