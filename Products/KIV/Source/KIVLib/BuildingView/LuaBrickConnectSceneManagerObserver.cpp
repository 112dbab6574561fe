/*
 * Passes the scene manager's events on to script callbacks. The manager's address is handed over
 * as an upvalue at registration, and FindRelaySubject reads it back from the running function. It
 * is a bare pointer that keeps nothing alive, so the manager must outlive the scripts' use of it.
 */
#include "KIVLib/BuildingView/LuaBrickConnectSceneManagerObserver.h"

#include "KIVLib/BuildingView/BrickConnectSceneControlTool.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "Script/LuaClasses.h"
#include "Script/LuaState.h"

namespace VARO {

void LuaBrickConnectSceneManagerObserver::RegisterLuaClass(LuaPlus::LuaState* state,
                                                           BrickConnectSceneManager* sceneManager)
{
    lua_pushlightuserdata(state->GetCState(), sceneManager);
    // Taken from the stack top before the pop, which leaves the stack as it was.
    const LuaPlus::LuaObject upvalue(state->GetCState(), -1);
    lua_pop(state->GetCState(), 1);
    VARO::RegisterLuaClass(state, "SceneManagerObserver", "Object", relayFunctions, &upvalue, 1);
}

BrickConnectSceneManager* LuaBrickConnectSceneManagerObserver::FindRelaySubject(lua_State* state)
{
    return static_cast<BrickConnectSceneManager*>(lua_touserdata(state, lua_upvalueindex(1)));
}

void LuaBrickConnectSceneManagerObserver::OnSceneControlChanged(BrickConnectSceneControl*, BrickConnectSceneControl*)
{
    // Neither view is passed, so the script learns only that a change happened.
    CallLuaCallback("OnSceneChanged");
}

void LuaBrickConnectSceneManagerObserver::OnCurrentToolChanged(BrickConnectSceneControlTool* previous,
                                                               BrickConnectSceneControlTool* current)
{
    CallLuaCallback("OnToolChanged", LuaObjectOf(previous), LuaObjectOf(current));
}

} // namespace VARO
