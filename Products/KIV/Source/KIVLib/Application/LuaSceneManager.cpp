/*
 * Gives scripts access to the scene manager's current and default tool. Each function takes the
 * manager from argument 1, and LuaTool translates between script objects and native tools in both
 * directions. The class is registered under a name that GetLuaObject uses again to make the bound
 * table.
 */
#include "KIVLib/Application/LuaSceneManager.h"

#include "KIVLib/Tools/LuaTool.h"
#include "Script/LuaClasses.h"
#include "Script/LuaState.h"

namespace VARO {

namespace {

BrickConnectSceneManager* CheckManager(lua_State* state)
{
    return LuaCheckAdaptee<LuaSceneManager>(state, 1);
}

int GetCurrentTool(lua_State* state)
{
    BrickConnectSceneManager* manager = CheckManager(state);
    LuaTool::PushLuaObjectOfTool(state, manager->GetCurrentTool());
    return 1;
}

int SetCurrentTool(lua_State* state)
{
    BrickConnectSceneManager* manager = CheckManager(state);
    // Both arguments are checked before the manager is touched, so a bad argument leaves the
    // current tool as it was.
    BrickConnectSceneControlTool* tool = LuaTool::CheckOptionalTool(state, 2);
    manager->SetCurrentTool(tool);
    return 0;
}

int SetDefaultTool(lua_State* state)
{
    BrickConnectSceneManager* manager = CheckManager(state);
    BrickConnectSceneControlTool* tool = LuaTool::CheckOptionalTool(state, 2);
    manager->SetDefaultTool(tool);
    return 0;
}

// The closing pair of nulls marks the end for Lua and must stay last.
const luaL_Reg sceneManagerMethods[] = {
    {"GetCurrentTool", GetCurrentTool},
    {"SetCurrentTool", SetCurrentTool},
    {"SetDefaultTool", SetDefaultTool},
    {nullptr, nullptr},
};

} // namespace

LuaSceneManager::LuaSceneManager(BrickConnectSceneManager* manager)
    : AdapterBindableLuaObject<BrickConnectSceneManager>(manager)
{
}

void LuaSceneManager::RegisterLuaClass(LuaPlus::LuaState* state)
{
    // Qualified, because the bare name would find this static member instead of the namespace
    // function.
    LuaPlus::LuaObject classTable =
        VARO::RegisterLuaClass(state, "SceneManager", "Object", sceneManagerMethods);
    MakeLuaClassNotCreatable(classTable);
}

LuaPlus::LuaObject LuaSceneManager::GetLuaObject(LuaPlus::LuaState* state, BrickConnectSceneManager* manager)
{
    // The name has to match the one passed in RegisterLuaClass.
    return GetAdapterLuaObject<LuaSceneManager>(state, "SceneManager", manager);
}

} // namespace VARO
