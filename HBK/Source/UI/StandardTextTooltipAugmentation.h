#pragma once

#include "Base/Geometry/Rect.h"
#include "Base/Geometry/Vector3.h"
#include "Base/String.h"
#include "UI/TooltipAugmentation.h"

namespace VARO {

class ControlManager;
class Texture;

// A plain-text tooltip. Every one of them shows its text on the one shared
// framed text control that start-up registers under 'STTC'.
class StandardTextTooltipAugmentation : public TooltipAugmentation
{
public:
    // Attaches to the control when one is given.
    StandardTextTooltipAugmentation(Control* target, const String& text);
    ~StandardTextTooltipAugmentation() override;

    void SetText(const String& newText);
    const String& GetText() const { return text; }

    // The shared control with this tooltip's text; false, no control handed
    // out, when start-up made none.
    bool GetTooltipControl(RefPointer<Control>& tooltip);
    bool CreateTooltipControl(RefPointer<Control>& tooltip, Parts& parts) override;
    bool UpdateTooltipControl(Control* tooltip, Parts& parts) override;

    // Makes the shared control, framed by `region` of the skin, and registers
    // it unless one is registered already. False when the tooltip font cannot be made.
    static bool CreateSharedTooltipControl(ControlManager* manager, Texture* skin, const Rect& region,
                                           const Vector3& horizontalBorders, const Vector3& verticalBorders,
                                           bool frameFlag);

private:
    String text;
};

} // namespace VARO
