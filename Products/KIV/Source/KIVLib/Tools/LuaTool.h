#pragma once

#include "KIVLib/BuildingView/BrickConnectSceneControlTool.h"
#include "Script/AdapterBindableLuaObjectBase.h"

namespace LuaPlus {
class LuaState;
}

namespace VARO {

// An editing tool as the script class "Tool" (base "Object", no methods): scripts hand it
// to the scene manager and name it in tool buttons. Only native code makes its objects.
class LuaTool : public AdapterBindableLuaObject<BrickConnectSceneControlTool>
{
public:
    explicit LuaTool(BrickConnectSceneControlTool* tool);

    static void RegisterLuaClass(LuaPlus::LuaState* state);
    // A new table bound to the tool; nil when it has one already.
    static LuaPlus::LuaObject GetLuaObject(LuaPlus::LuaState* state, BrickConnectSceneControlTool* tool);
    // Argument `index` as a tool: null for nil, else a "Tool" object or the argument error.
    static BrickConnectSceneControlTool* CheckOptionalTool(lua_State* state, int index);
    // The table of a tool; nil for null or a tool scripts have not been given.
    static LuaPlus::LuaObject FindLuaObjectOfTool(LuaPlus::LuaState* state, BrickConnectSceneControlTool* tool);
    // Pushes that table, or nil.
    static void PushLuaObjectOfTool(lua_State* state, BrickConnectSceneControlTool* tool);
};

} // namespace VARO
