#pragma once

#include "Base/RefPointer.h"
#include "Base/String.h"
#include "KIVLib/Widgets/PreferenceControl.h"
#include "UI/ToggleControl.h"
#include "UI/ToggleControlObserver.h"

namespace VARO {

// A preferences row for a yes-or-no preference: a check box with its label. Ticked is stored as
// "yes", unticked as "no".
class PreferenceControlBool : public PreferenceControl, public ToggleControlObserver
{
public:
    // `label` is already in the user's language.
    PreferenceControlBool(ControlManager* owner, const String& key, const String& label, bool needsRestart);
    ~PreferenceControlBool() override;

    void FinalRelease() override;
    // Builds the row in `parent`, showing the value in force; writes nothing.
    virtual bool Create(Control* parent);

    void Revert() override;
    bool HasChanged() override;
    void Apply() override;
    void Remember() override;
    void Reset() override;
    void SetEnabled(bool enabled) override;
    bool IsOn() override;

    void OnToggledOn(ToggleControl* sender) override;
    void OnToggledOff(ToggleControl* sender) override;
    // A click on the row beside the box flips it too, unless the row is greyed out.
    void OnMouseClicked(const Vector2& point, int button) override;

    const String& GetKey() const { return key; }
    ToggleControl* GetToggle() const { return toggle.Get(); }
    RenderControl* GetLabel() const { return labelText.Get(); }

private:
    // Sets the toggle from the stored text; a value that reads as no boolean leaves it alone.
    void ShowValueInForce();

    String key;
    String label;
    bool rememberedValue = false;
    RefPointer<ToggleControl> toggle;
    RefPointer<RenderControl> checkImage;
    RefPointer<RenderControl> labelText;
};

} // namespace VARO
