#pragma once

#include "Script/LuaControlAugmentation.h"
#include "UI/FrameAugmentation.h"

namespace VARO {

// The script class "FrameAugmentation" (base "ControlAugmentation"): a frame of fixed widths
// around a control, set from scripts or the layout's "frame" attribute. The binding is the
// native augmentation itself; on the control it is "frame".
class LuaFrameAugmentation : public LuaControlAugmentation, public FrameAugmentation
{
public:
    static constexpr const char* kAugmentationName = "frame";

    static void RegisterLuaClass(LuaPlus::LuaState* state);

    void FinalRelease() override;
    void OnUnbind() override;
    // "frame": four widths, a "#" keeping that side.
    void Load(const XMLDOMNode& node, LoadContext& context) override;
};

} // namespace VARO
