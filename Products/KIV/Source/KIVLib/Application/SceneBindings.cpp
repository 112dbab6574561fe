/*
 * Registers the scene script classes in a Lua state, then hangs the given manager and building
 * view into the global table "KIV". The classes come first because the two objects are wrapped
 * through them. A null state turns the whole call into a no-op.
 */
#include "KIVLib/Application/SceneBindings.h"

#include "KIVLib/BuildingView/LuaBrickConnectSceneManagerObserver.h"
#include "KIVLib/Tools/LuaHingeTool.h"
#include "KIVLib/BuildingView/LuaSceneControl.h"
#include "KIVLib/Application/LuaSceneManager.h"
#include "KIVLib/Tools/LuaTool.h"
#include "KIVLib/Tools/LuaToolButtonControl.h"
#include "Script/LuaBinding.h"
#include "Script/LuaState.h"

namespace VARO {

void RegisterSceneBindings(LuaPlus::LuaState* state, ControlManager* controls, BrickConnectSceneManager* sceneManager,
                           BrickConnectSceneControl* sceneControl)
{
    if (!state)
        return;
    LuaSceneControl::RegisterLuaClass(state);
    LuaSceneManager::RegisterLuaClass(state);
    LuaTool::RegisterLuaClass(state);
    LuaHingeTool::RegisterLuaClass(state);
    LuaToolButtonControl::RegisterLuaClass(state, controls, sceneManager);
    LuaBrickConnectSceneManagerObserver::RegisterLuaClass(state, sceneManager);

    LuaPlus::LuaObject kiv = state->GetGlobal("KIV");
    if (!kiv.IsTable())
        kiv = state->GetGlobals().CreateTable("KIV");
    // Set only while the state holds no script object for this manager, so a repeated call keeps
    // the existing entry, whereas "sceneControl" below is wrapped and assigned anew each time.
    if (sceneManager && FindLuaObject(state, sceneManager).IsNil())
        kiv.SetObject("sceneManager", LuaSceneManager::GetLuaObject(state, sceneManager));
    if (sceneControl)
        kiv.SetObject("sceneControl", LuaSceneControl::CreateLuaObject(state, sceneControl));
}

} // namespace VARO
