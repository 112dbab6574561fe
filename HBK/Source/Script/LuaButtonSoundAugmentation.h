#pragma once

#include "Base/Preferences.h"
#include "Script/LuaControlAugmentation.h"
#include "UI/ButtonSoundAugmentation.h"

namespace VARO {

// The click sound of a control, while the preference "PlaySound" is on.
// Script class "ButtonSoundAugmentation", on the control as "buttonSound".
class LuaButtonSoundAugmentation : public LuaControlAugmentation, public ButtonSoundAugmentation
{
public:
    static constexpr const char* AugmentationName = "buttonSound";

    explicit LuaButtonSoundAugmentation(SimpleSound* clickSound);

    // Without a sound the class's objects stay inert.
    static void RegisterLuaClass(LuaPlus::LuaState* state, SimpleSound* clickSound);

    void OnUnbind() override;
};

} // namespace VARO
