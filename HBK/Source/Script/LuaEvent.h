#pragma once

#include "Base/RefPointer.h"
#include "Script/BindableLuaObject.h"
#include "Script/LuaBinding.h"
#include "Script/LuaCall.h"
#include "Script/LuaObject.h"

namespace VARO {

// Calls the method `name` of the object's table, protected, with the table
// and then the arguments that `pushArguments` pushes on the LuaCall. True
// when a method was found and ran without error; a missing method is no
// error, a failing one has been reported.
template <class PushArguments>
bool CallBoundLuaEvent(BindableLuaObject* object, const char* name, PushArguments pushArguments)
{
    const LuaPlus::LuaObject table = GetLuaObject(object);
    if (!table.IsTable())
        return false;
    const LuaPlus::LuaObject method = table.GetByName(name);
    if (method.IsNil())
        return false;
    // The handler may destroy the table, and with it the object.
    const RefPointer<Object> keepAlive(object);
    LuaCall call(method);
    call.PushObject(table);
    pushArguments(call);
    return call.Call(0);
}

} // namespace VARO
