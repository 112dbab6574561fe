#pragma once

#include "Script/AdapterBindableLuaObjectBase.h"
#include "UI/ControlManager.h"

namespace LuaPlus {
class LuaState;
}

namespace VARO {

// The window's control manager as the script class "ControlManager" (base
// "Object"): its background layer, the control with the keyboard focus,
// the window's object, and which keys and modifiers are held. Only native
// code makes its object.
class LuaControlManager : public AdapterBindableLuaObject<ControlManager>
{
public:
    explicit LuaControlManager(ControlManager* manager);

    static void RegisterLuaClass(LuaPlus::LuaState* state);
    // A new "ControlManager" table bound to the manager; nil when the
    // manager has one already.
    static LuaPlus::LuaObject GetLuaObject(LuaPlus::LuaState* state, ControlManager* manager);
};

} // namespace VARO
