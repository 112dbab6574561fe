#pragma once

namespace LuaPlus {
class LuaState;
}

namespace VARO {

class BrickConnectSceneControl;
class BrickConnectSceneManager;
class ControlManager;

// Registers the script classes "SceneControl", "SceneManager", "Tool",
// "SceneManagerObserver" and "ToolButtonControl" (the classes of RegisterKIVScriptClasses
// must exist) and publishes the manager and the building view in the global table "KIV"
// (made when missing) as "sceneManager" and "sceneControl". Either may be null, which
// publishes nothing for it.
void RegisterSceneBindings(LuaPlus::LuaState* state, ControlManager* controls, BrickConnectSceneManager* sceneManager,
                           BrickConnectSceneControl* sceneControl);

} // namespace VARO
