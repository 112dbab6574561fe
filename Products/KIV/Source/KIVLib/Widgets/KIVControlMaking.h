#pragma once

#include "Base/Geometry/Vector2.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"

namespace VARO {

class Control;
class ControlManager;
class ExtendedTextTooltipAugmentation;
class Font;
class Render;
class RenderControl;
class StandardTextTooltipAugmentation;
class StretchableButtonControl;
class Texture;
class ToggleControl;

// The small controls the application's screens are made of.
class KIVControlMaking
{
public:
    // The application's font of that number; null before the control kit has its services.
    static Font* ApplicationFont(u32 index);

    // Text controls (KIVControlMakingText.cpp); null on failure. Counted for the caller: a
    // parent does not hold its children.
    static RefPointer<RenderControl> CreateTextControl(Control* parent, ControlManager* manager, Font* font,
                                                       const String& text);
    static RefPointer<StretchableButtonControl> CreateStretchableButton(const String& text, Control* parent,
                                                                        ControlManager* manager);
    // Attached to the control, which holds it.
    static StandardTextTooltipAugmentation* CreateStandardTextTooltip(Control* control, const String& text);
    static ExtendedTextTooltipAugmentation*
    CreateExtendedTextTooltip(Control* control, const String& shortText, const String& extendedText);

    // Controls (KIVControlMaking.cpp).
    // A 2D texture from a path relative to the asset folder; null when it cannot be made.
    static RefPointer<Texture> LoadTexture(const String& path, Render* render);
    // A check box with its label `labelOffset` to the right of the box's left edge, cut from
    // "Graphics/General/Popup Final.png" and placed at `position` in `parent`. When the toggle's
    // own creation fails, `toggle` keeps it; any later failure empties all three.
    static bool CreateToggleControl(ControlManager* manager, Control* parent, const Vector2& position,
                                    const String& label, float labelOffset, RefPointer<ToggleControl>& toggle,
                                    RefPointer<RenderControl>& image, RefPointer<RenderControl>& labelText);
};

} // namespace VARO
