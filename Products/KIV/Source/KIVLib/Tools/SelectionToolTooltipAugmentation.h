#pragma once

#include "Base/PreferencesObserver.h"
#include "UI/StandardTextTooltipAugmentation.h"

namespace VARO {

class BrickConnectSceneManager;
class PrimitiveElement;

// The developer's brick tooltip over the building view: the description of the brick
// under the mouse, shown only while "BRICKTOOLTIP" and "DeveloperMode" are both on.
class SelectionToolTooltipAugmentation : public StandardTextTooltipAugmentation, public PreferencesObserver
{
public:
    explicit SelectionToolTooltipAugmentation(BrickConnectSceneManager* sceneManager);
    ~SelectionToolTooltipAugmentation() override;

    void FinalRelease() override;

    // Set by the tool; not counted.
    void SetHoverElement(PrimitiveElement* element) { hoverElement = element; }
    PrimitiveElement* GetHoverElement() const { return hoverElement; }
    bool GetShowBrickTooltip() const { return showBrickTooltip; }

    bool CreateTooltipControl(RefPointer<Control>& tooltip, Parts& parts) override;
    bool UpdateTooltipControl(Control* tooltip, Parts& parts) override;
    void OnPreferenceChanged(const String& key) override;

private:
    bool UpdateText();

    BrickConnectSceneManager* sceneManager;
    PrimitiveElement* hoverElement = nullptr;
    bool showBrickTooltip = false;
};

} // namespace VARO
