#pragma once

#include "Base/RefPointer.h"
#include "KIVLib/Widgets/ExtendedTextTooltipAugmentation.h"
#include "Script/LuaTooltipAugmentation.h"

namespace VARO {

// A tooltip made by scripts and layouts that shows a longer text while the application's
// extended tooltips are on. Script class "ExtendedTextTooltipAugmentation", on the control
// as "tooltip".
class LuaExtendedTextTooltipAugmentation : public LuaTooltipAugmentation
{
public:
    static void RegisterLuaClass(LuaPlus::LuaState* state);

    // Makes the native tooltip with empty texts and attaches it to the control when there is one.
    void CreateTooltip(Control* control);
    // Plain and extended text alike.
    void SetText(const String& text);
    // The key's text, and the key + "Extended" text as the extended form.
    void SetLocText(const String& key);

    void OnUnbind() override;
    void Load(const XMLDOMNode& node, LoadContext& context) override;

    ExtendedTextTooltipAugmentation* GetExtendedTooltip() const { return extendedTooltip.Get(); }

private:
    RefPointer<ExtendedTextTooltipAugmentation> extendedTooltip;
};

} // namespace VARO
