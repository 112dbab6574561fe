#pragma once

#include "Script/LuaState.h"
#include "UI/Control.h"

namespace VARO {

// Where unattended runs press what a user would: the middle of the control in window
// coordinates as two numbers, or nil when there is no control to press.
inline int PushControlCentre(lua_State* state, const Control* control)
{
    if (control == nullptr)
    {
        lua_pushnil(state);
        return 1;
    }
    const Vector2 centre = control->GetAbsolutePosition() + control->GetSize() * 0.5f;
    lua_pushnumber(state, centre.x);
    lua_pushnumber(state, centre.y);
    return 2;
}

} // namespace VARO
