#pragma once

#include "Script/LuaObject.h"
#include "Script/LuaState.h"

namespace VARO {

// Adds the functions to a global table the program made already (a class or "KIV"); a
// table it did not make stays absent.
inline void AddToGlobalTable(LuaPlus::LuaState& state, const char* tableName, const luaL_Reg* functions)
{
    LuaPlus::LuaObject table = state.GetGlobal(tableName);
    if (table.IsTable())
        table.RegisterFunctions(functions);
}

} // namespace VARO
