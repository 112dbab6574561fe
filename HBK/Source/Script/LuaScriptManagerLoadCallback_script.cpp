/*
 * Reports a finished load request to Lua by pushing the held function first and the success flag
 * after it, the order a Lua call needs.
 */
#include "Script/LuaScriptManagerLoadCallback_script.h"

#include "Script/LuaProtectedCall.h"

namespace VARO {

LuaScriptManagerLoadCallback_script::LuaScriptManagerLoadCallback_script(
    const LuaPlus::LuaObject& scriptFunction)
    : function(scriptFunction)
{
}

void LuaScriptManagerLoadCallback_script::OnLoaded(Object* /*request*/, bool success)
{
    lua_State* state = function.GetCState();
    if (state == nullptr)
        return;
    function.Push();
    lua_pushboolean(state, success ? 1 : 0);
    LuaPCall(state, 1, 0);
}

} // namespace VARO
