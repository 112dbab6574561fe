#pragma once

#include "Script/LuaControlAugmentation.h"
#include "UI/SlidingHideAugmentation.h"

namespace LuaPlus {
class LuaState;
}

namespace VARO {

// Lets layouts give a control the sliding show and hide: the script class
// "SlidingHideAugmentation" (base "ControlAugmentation") is the native
// augmentation itself, attached under the name native code finds it by.
// Scripts only create it; destroying the object takes it off its control.
class LuaSlidingHideAugmentation : public LuaControlAugmentation, public SlidingHideAugmentation
{
public:
    static void RegisterLuaClass(LuaPlus::LuaState* state);

    void OnUnbind() override;
    void FinalRelease() override;
};

} // namespace VARO
