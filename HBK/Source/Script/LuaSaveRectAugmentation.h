#pragma once

#include "Script/LuaControlAugmentation.h"
#include "UI/ControlAugmentationControlObserver.h"

namespace VARO {

// Keeps its control's rectangle in a preference across runs: restored when
// the key is set, written back whenever the control moves or resizes.
// Script class "SaveRectAugmentation", on the control as "saveRect".
class LuaSaveRectAugmentation : public LuaControlAugmentation, public ControlAugmentationControlObserver
{
public:
    static constexpr const char* AugmentationName = "saveRect";

    LuaSaveRectAugmentation();

    static void RegisterLuaClass(LuaPlus::LuaState* state);

    void OnUnbind() override;
    void Load(const XMLDOMNode& node, LoadContext& context) override;
    bool AttachToControl(Control* target, const String& augmentationName);
    void OnRectangleChanged(Control* sender, const Vector2& oldPosition, const Vector2& oldSize) override;

    // Applies the stored rectangle, pulled inside the parent; stores the
    // current one when nothing readable is stored.
    void Restore();
    // Writes the rectangle as "left top right bottom".
    void Store();

private:
    String key;
    bool saveSize = true;
    bool savePosition = true;
};

} // namespace VARO
