#pragma once

#include "Script/LuaBinding.h"
#include "Script/LuaControl.h"

namespace VARO {

// The argument checks of a Create whose control may be nil: self an unbound table, argument
// 2 nil (an augmentation that decorates nothing yet) or a control object. They come before
// anything is made, so that a failing one leaves nothing behind.
inline Control* CheckCreateArgumentsWithOptionalControl(lua_State* state)
{
    GetUnboundSelf(state);
    return lua_isnoneornil(state, 2) ? nullptr : LuaControl::CheckBoundControlArg(state, 2);
}

} // namespace VARO
