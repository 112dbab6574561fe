#pragma once

#include "Base/RefPointer.h"
#include "Base/String.h"
#include "KIVLib/Widgets/PreferenceControl.h"
#include "UI/KIVSliderControl.h"
#include "UI/SliderControlObserver.h"

namespace VARO {

// A preferences row for a numeric preference: a label and a slider. The slider itself holds the
// key and writes every new value to it.
class PreferenceControlSlider : public PreferenceControl, public SliderControlObserver
{
public:
    PreferenceControlSlider(ControlManager* owner, bool needsRestart);
    ~PreferenceControlSlider() override;

    void FinalRelease() override;
    // Builds the row in `parent`. A stored value outside the range or between steps is written
    // back clamped and snapped here; only the lowest bit of `skinVariant` counts.
    virtual bool Create(Control* parent, float minimum, float maximum, float step, int skinVariant,
                        const String& key, const String& label);

    void Revert() override;
    bool HasChanged() override;
    void Apply() override;
    void Remember() override;
    void Reset() override;
    void SetEnabled(bool enabled) override;
    bool IsOn() override;

    void OnValueChanged(SliderControl* sender, float value, float oldValue) override;

    KIVSliderControl* GetSlider() const { return slider.Get(); }
    RenderControl* GetLabel() const { return labelText.Get(); }

private:
    void WriteBackOutOfRangeValue();

    float rememberedValue = 0.0f;
    RefPointer<KIVSliderControl> slider;
    RefPointer<RenderControl> labelText;
};

} // namespace VARO
