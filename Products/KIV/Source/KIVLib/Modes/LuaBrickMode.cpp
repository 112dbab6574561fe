/*
 * Gives scripts the client and toolbar controls of a brick mode. Attaching caches the target as a
 * BrickMode on top of what LuaMode does, and detaching clears it. The Lua functions take that
 * pointer from their first argument and push the table of the control it returns.
 */
#include "KIVLib/Modes/LuaBrickMode.h"

#include "KIVLib/Modes/BrickMode.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaState.h"

namespace VARO {

namespace {

BrickMode* CheckBrickMode(lua_State* state, int index)
{
    return LuaCheckBoundNative<BrickMode, LuaBrickMode>(state, index,
                                                        [](LuaBrickMode& binding) { return binding.GetBrickMode(); });
}

// The control's table, the same one for as long as scripts keep it.
int PushControl(lua_State* state, Control* control)
{
    LuaPlus::LuaState* owner = LuaPlus::LuaState::CastState(state);
    LuaPlus::LuaObject table = LuaControl::GetLuaObjectForControl(owner, control);
    // A control that has no table yet gets one on its first request; a null control never has one
    // made, and the result of the lookup is pushed as it is.
    if (table.IsNil() && control)
        table = LuaControl::CreateLuaObjectForControl(owner, control);
    table.Push();
    return 1;
}

int GetClientControl(lua_State* state)
{
    return PushControl(state, CheckBrickMode(state, 1)->GetClientControl());
}

int GetToolbarControl(lua_State* state)
{
    return PushControl(state, CheckBrickMode(state, 1)->GetToolbarControl());
}

const luaL_Reg brickModeMethods[] = {
    {"GetClientControl", GetClientControl},
    {"GetToolbarControl", GetToolbarControl},
    {nullptr, nullptr},
};

} // namespace

void LuaBrickMode::RegisterLuaClass(LuaPlus::LuaState* state)
{
    LuaPlus::LuaObject classTable = VARO::RegisterLuaClass(state, "BrickMode", "Mode", brickModeMethods);
    MakeLuaClassNotCreatable(classTable);
}

bool LuaBrickMode::AttachToControl(Control* target, const String& augmentationName)
{
    if (!LuaMode::AttachToControl(target, augmentationName))
        return false;
    // The cast gives null for a control of another kind. The attach still succeeds, because the
    // LuaMode part is already bound by then.
    brickMode = dynamic_cast<BrickMode*>(target);
    return true;
}

void LuaBrickMode::DetachFromControl()
{
    brickMode = nullptr;
    LuaMode::DetachFromControl();
}

} // namespace VARO
