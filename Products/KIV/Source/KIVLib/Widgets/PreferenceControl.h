#pragma once

#include "UI/RenderControl.h"

namespace VARO {

// One row of the preferences dialog, bound to one preference key. A row writes its preference
// the moment the user changes it; the dialog uses the operations below to remember the value
// in force when it opens, put it back, reset it to the default and grey the row out.
class PreferenceControl : public RenderControl
{
public:
    // The opacity of a greyed-out row.
    static constexpr float DisabledOpacity = 0.25f;

    PreferenceControl(ControlManager* owner, bool needsRestart);
    ~PreferenceControl() override;

    // Puts the remembered value back into the control (which writes it).
    virtual void Revert() = 0;
    virtual bool HasChanged() = 0;
    // Writes the control's value to the preference.
    virtual void Apply() = 0;
    virtual void Remember() = 0;
    // Forgets the user's value of the key and shows the value then in force.
    virtual void Reset() = 0;
    virtual void SetEnabled(bool enabled) = 0;
    // A check box: ticked and enabled; a slider: enabled.
    virtual bool IsOn() = 0;
    // Whether a change takes effect only after a restart.
    virtual bool NeedsRestart() { return needsRestart; }

protected:
    // Keeps the control's colour and changes its opacity only.
    static void SetOpacity(RenderControl* control, float opacity);

private:
    bool needsRestart;
};

} // namespace VARO
