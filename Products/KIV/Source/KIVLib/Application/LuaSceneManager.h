#pragma once

#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "Script/AdapterBindableLuaObjectBase.h"

namespace LuaPlus {
class LuaState;
}

namespace VARO {

// The scene manager as the script class "SceneManager" (base "Object"): the current and
// the default editing tool. Only native code makes its object.
class LuaSceneManager : public AdapterBindableLuaObject<BrickConnectSceneManager>
{
public:
    explicit LuaSceneManager(BrickConnectSceneManager* manager);

    static void RegisterLuaClass(LuaPlus::LuaState* state);
    // A new table bound to the manager; nil when it has one already.
    static LuaPlus::LuaObject GetLuaObject(LuaPlus::LuaState* state, BrickConnectSceneManager* manager);
};

} // namespace VARO
