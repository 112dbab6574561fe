#pragma once

#include "KIVLib/BuildingView/BrickConnectSceneManagerObserver.h"
#include "Script/LuaObserverRelay.h"

namespace LuaPlus {
class LuaState;
}

namespace VARO {

// Lets a script hear the scene manager: "OnSceneChanged" when it serves another building
// view, "OnToolChanged" with the old and the new current tool. Instances of the script
// class "SceneManagerObserver"; Connect attaches to the manager given at registration.
class LuaBrickConnectSceneManagerObserver
    : public LuaObserverRelay<LuaBrickConnectSceneManagerObserver, BrickConnectSceneManagerObserver>
{
public:
    static void RegisterLuaClass(LuaPlus::LuaState* state, BrickConnectSceneManager* sceneManager);
    static BrickConnectSceneManager* FindRelaySubject(lua_State* state);

    void OnSceneControlChanged(BrickConnectSceneControl* previous, BrickConnectSceneControl* current) override;
    void OnCurrentToolChanged(BrickConnectSceneControlTool* previous, BrickConnectSceneControlTool* current) override;
};

} // namespace VARO
