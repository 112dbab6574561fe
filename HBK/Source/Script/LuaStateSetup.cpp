/*
 * Builds an interpreter ready for scripts. The registry tables come first, then the class Object,
 * whose native Destroy is joined by methods written in Lua, and last the global functions.
 */
#include "Script/LuaStateSetup.h"

#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaObject.h"
#include "Script/LuaProtectedCall.h"
#include "Script/LuaState.h"
#include "Script/LuaTraceFunctions.h"

namespace VARO {

namespace {

// New sets the metatable before calling Create, so a class's own Create is found. FindMember
// follows the link named by chainName until a value is not nil; false counts as found. CallMethod
// passes the object that has the method as self: if only a.parent has Close, a:CallMethod("Close",
// "parent") runs Close on a.parent. Trace is looked up when the call happens, so it may be defined
// after this source runs.
constexpr const char* kObjectSource = R"lua(
function Object:New()
    local new_inst = {}
    setmetatable(new_inst, self.classMetatable)
    new_inst:Create()
    return new_inst
end

function Object:Create()
end

function Object:FindMember(memberName, chainName)
    local value = self[memberName]
    if value ~= nil then
        return self, value
    end
    local nextObject = self[chainName]
    if nextObject ~= nil then
        return nextObject:FindMember(memberName, chainName)
    end
    return nil, nil
end

function Object:CallMethod(functionName, chainName, ...)
    local object, method = self:FindMember(functionName, chainName)
    if object == nil then
        Trace("Found no object to handle function call " .. tostring(functionName) .. "() in chain " ..
              tostring(chainName) .. ".")
        return
    end
    return method(object, ...)
end
)lua";

void CreateRegistryTables(LuaPlus::LuaState* state)
{
    LuaPlus::LuaObject registry = state->GetRegistry();
    LuaPlus::LuaObject garbageCollector = registry.CreateTable("_GarbageCollector");
    garbageCollector.SetCFunction("__gc", LuaDestroyObject);

    // With weak values the map does not keep its objects alive; collected ones drop out of it.
    LuaPlus::LuaObject objectMap = registry.CreateTable("objectMap");
    LuaPlus::LuaObject weakValues;
    weakValues.AssignNewTable(state);
    weakValues.SetString("__mode", "v");
    objectMap.SetMetaTable(weakValues);
}

} // namespace

LuaPlus::LuaState* CreateLuaState()
{
    LuaPlus::LuaState* state = LuaPlus::LuaState::Create(true);
    if (state == nullptr)
        return nullptr;
    lua_atpanic(state->GetCState(), LuaPanicHandler);
    CreateRegistryTables(state);
    CreateLuaClass(state, "Object").SetCFunction("Destroy", LuaDestroyObject);
    LuaDoString(state, kObjectSource);
    state->SetTop(0);

    LuaPlus::LuaObject globals = state->GetGlobals();
    globals.SetCFunction("Trace", LuaTrace);
    globals.SetCFunction("ReleaseTrace", LuaReleaseTrace);
    globals.SetCFunction("_ERRORREPORTER", LuaErrorReporter);
    return state;
}

} // namespace VARO
