#pragma once

#include "Script/LuaObject.h"

namespace LuaPlus {
class LuaState;
}

namespace VARO {

// Makes the interface's table "KIV" (and "kiv", the same table under the name
// start-up calls Create on) with its empty sub-tables "tools", "commands" and
// "controls", the four command and control tables of the modes, and the
// functions GetDeveloperMode and UserHasAccessToBrand. An existing "KIV" is
// kept and filled. Returns the table.
LuaPlus::LuaObject CreateKIVScriptTable(LuaPlus::LuaState* state);

} // namespace VARO
