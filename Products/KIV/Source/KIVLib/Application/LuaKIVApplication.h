#pragma once

#include "KIVLib/Application/KIVApplication.h"
#include "Script/AdapterBindableLuaObjectBase.h"

namespace LuaPlus {
class LuaState;
}

namespace VARO {

// The application object as the script class "KIVApplication" (base "Object"): the brand
// by its word, the command that switches to the edit mode, and importing a model file of
// the asset folder into a building view. Only native code makes its object.
class LuaKIVApplication : public AdapterBindableLuaObject<KIVApplication>
{
public:
    explicit LuaKIVApplication(KIVApplication* application);

    static void RegisterLuaClass(LuaPlus::LuaState* state);
    // A new table bound to the application; nil when it has one already.
    static LuaPlus::LuaObject GetLuaObject(LuaPlus::LuaState* state, KIVApplication* application);
};

} // namespace VARO
