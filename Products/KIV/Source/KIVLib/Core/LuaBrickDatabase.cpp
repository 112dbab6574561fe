/*
 * Exposes the brick database to Lua scripts as a class with one method. RegisterLuaClass installs
 * the method table and bars scripts from creating objects, so they receive theirs from native code
 * through GetLuaObject.
 */
#include "KIVLib/Core/LuaBrickDatabase.h"

#include "Base/Version.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaValueConversions.h"

namespace VARO {

namespace {

int GetBrickSetVersion(lua_State* state)
{
    // Argument 1 is the script object the method was called on; the lambda takes the native
    // database out of its adapter.
    BrickDatabase* database = LuaCheckBoundNative<BrickDatabase, LuaBrickDatabase>(
        state, 1, [](LuaBrickDatabase& binding) { return binding.GetAdaptee(); });
    String text;
    ToString(database->GetBrickSetVersion(), text);
    LuaPushString(state, text);
    // Tells Lua that one value, the version text, was pushed.
    return 1;
}

const luaL_Reg brickDatabaseMethods[] = {
    {"GetBrickSetVersion", GetBrickSetVersion},
    {nullptr, nullptr},
};

} // namespace

LuaBrickDatabase::LuaBrickDatabase(BrickDatabase* database) : AdapterBindableLuaObject<BrickDatabase>(database) {}

void LuaBrickDatabase::RegisterLuaClass(LuaPlus::LuaState* state)
{
    LuaPlus::LuaObject classTable =
        VARO::RegisterLuaClass(state, "BrickDatabase", "Object", brickDatabaseMethods);
    MakeLuaClassNotCreatable(classTable);
}

LuaPlus::LuaObject LuaBrickDatabase::GetLuaObject(LuaPlus::LuaState* state, BrickDatabase* database)
{
    return GetAdapterLuaObject<LuaBrickDatabase>(state, "BrickDatabase", database);
}

} // namespace VARO
