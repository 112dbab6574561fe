/*
 * Gives the Create functions of the augmentation classes two shared steps: checking arguments 1
 * and 2 first, and binding argument 1 to the new native object afterwards.
 */
#include "Script/LuaControlAugmentation.h"

#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaControl.h"

namespace VARO {

void LuaControlAugmentation::RegisterLuaClass(LuaPlus::LuaState* state)
{
    VARO::RegisterLuaClass(state, "ControlAugmentation", "Layout");
}

Control* LuaControlAugmentation::CheckCreateArguments(lua_State* state)
{
    GetUnboundSelf(state);
    return LuaControl::CheckBoundControlArg(state, 2);
}

void LuaControlAugmentation::BindSelf(lua_State* state, LuaControlAugmentation* binding)
{
    LuaPlus::LuaObject self(state, 1);
    BindLuaObject(self, binding);
}

} // namespace VARO
