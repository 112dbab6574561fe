#pragma once

#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/LuaSceneControl.h"
#include "Script/LuaBinding.h"

namespace VARO {

// The building view a hook is called on (argument 1); a script error for anything else.
inline BrickConnectSceneControl* CheckSceneControlArgument(lua_State* state)
{
    return LuaCheckBoundNative<BrickConnectSceneControl, LuaSceneControl>(
        state, 1, [](LuaSceneControl& binding) { return binding.GetSceneControl(); });
}

} // namespace VARO
