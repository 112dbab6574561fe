#pragma once

#include "Base/Notifier.h"

namespace VARO {

class SliderControl;

// Hears every change of a slider's value; may watch several sliders.
class SliderControlObserver : public ObserverN<SliderControl, SliderControlObserver>
{
public:
    virtual void OnValueChanged(SliderControl* /*slider*/, float /*value*/, float /*oldValue*/) {}
};

} // namespace VARO
