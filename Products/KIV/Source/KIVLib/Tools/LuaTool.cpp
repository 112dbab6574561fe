/*
 * Binds editing tools to Lua tables and converts between the two in both directions. Native code
 * creates a table with GetLuaObject; later lookups only find that table and do not create one, so
 * a tool without a table reaches scripts as nil.
 */
#include "KIVLib/Tools/LuaTool.h"

#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaState.h"

namespace VARO {

LuaTool::LuaTool(BrickConnectSceneControlTool* tool) : AdapterBindableLuaObject<BrickConnectSceneControlTool>(tool) {}

void LuaTool::RegisterLuaClass(LuaPlus::LuaState* state)
{
    LuaPlus::LuaObject classTable = VARO::RegisterLuaClass(state, "Tool", "Object");
    MakeLuaClassNotCreatable(classTable);
}

LuaPlus::LuaObject LuaTool::GetLuaObject(LuaPlus::LuaState* state, BrickConnectSceneControlTool* tool)
{
    return GetAdapterLuaObject<LuaTool>(state, "Tool", tool);
}

BrickConnectSceneControlTool* LuaTool::CheckOptionalTool(lua_State* state, int index)
{
    // An argument left out counts the same as an explicit nil.
    if (lua_isnoneornil(state, index))
        return nullptr;
    return LuaCheckAdaptee<LuaTool>(state, index);
}

LuaPlus::LuaObject LuaTool::FindLuaObjectOfTool(LuaPlus::LuaState* state, BrickConnectSceneControlTool* tool)
{
    if (state == nullptr || tool == nullptr)
        return LuaPlus::LuaObject();
    return FindLuaObject(state, tool);
}

void LuaTool::PushLuaObjectOfTool(lua_State* state, BrickConnectSceneControlTool* tool)
{
    const LuaPlus::LuaObject table = FindLuaObjectOfTool(LuaPlus::LuaState::CastState(state), tool);
    // An empty LuaObject may carry no state to push on, so nil goes directly onto the caller's
    // stack.
    if (table.IsNil())
        lua_pushnil(state);
    else
        table.Push();
}

} // namespace VARO
