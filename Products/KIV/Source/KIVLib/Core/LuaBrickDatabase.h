#pragma once

#include "BrickDatabase/BrickDatabase.h"
#include "Script/AdapterBindableLuaObjectBase.h"

namespace LuaPlus {
class LuaState;
}

namespace VARO {

// The brick database as the script class "BrickDatabase" (base "Object"), with
// GetBrickSetVersion. Only native code makes its objects.
class LuaBrickDatabase : public AdapterBindableLuaObject<BrickDatabase>
{
public:
    explicit LuaBrickDatabase(BrickDatabase* database);

    static void RegisterLuaClass(LuaPlus::LuaState* state);
    // A new table bound to the database; nil when it has one already.
    static LuaPlus::LuaObject GetLuaObject(LuaPlus::LuaState* state, BrickDatabase* database);
};

} // namespace VARO
