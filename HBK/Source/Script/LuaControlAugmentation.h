#pragma once

#include "Script/LuaLayout.h"

#include <lua.hpp>

namespace LuaPlus {
class LuaState;
}

namespace VARO {

class Control;

// Base of the bindings of control augmentations: layout objects of the
// script class "ControlAugmentation" (base "Layout") that a control's
// "Augmentations" element, or a script, makes for one control.
class LuaControlAugmentation : public LuaLayout
{
public:
    static void RegisterLuaClass(LuaPlus::LuaState* state);

    // The argument checks of the augmentation classes' Create: self an
    // unbound table, argument 2 a control object. They come before the
    // native object is made, so that a failing one leaves nothing behind.
    static Control* CheckCreateArguments(lua_State* state);
    // Binds argument 1 to the binding.
    static void BindSelf(lua_State* state, LuaControlAugmentation* binding);
};

} // namespace VARO
