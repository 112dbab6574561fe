#pragma once

#include "Base/RefPointer.h"
#include "UI/RenderControl.h"

namespace VARO {

class Texture;

// A skinned horizontal bar, 272 pixels at full length, filled in proportion
// to a value and a maximum.
class ProgressBarControl : public RenderControl
{
public:
    static constexpr float FullLength = 272.0f;

    explicit ProgressBarControl(ControlManager* owner);
    ~ProgressBarControl() override;

    // False when the skin cannot be loaded or a part cannot be made.
    virtual bool Create(Control* newParent, Control* after);
    // Shown from the next SetValue on.
    void SetMaximum(float newMaximum) { maximum = newMaximum; }
    // Clamped to the maximum.
    void SetValue(float newValue);
    void UpdateBar();

    float GetMaximum() const { return maximum; }
    float GetValue() const { return value; }
    RenderControl* GetBar() const { return bar.Get(); }

private:
    RefPointer<RenderControl> bar;
    float maximum = 0.0f;
    float value = 0.0f;
};

} // namespace VARO
