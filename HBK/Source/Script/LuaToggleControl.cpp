#include "Script/LuaToggleControl.h"

#include "Base/Command.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaState.h"
#include "UI/ToggleControl.h"

namespace VARO {

namespace {

int Create(lua_State* state)
{
    GetUnboundSelf(state);
    ControlManager* manager = static_cast<ControlManager*>(lua_touserdata(state, lua_upvalueindex(1)));
    const RefPointer<ToggleControl> control(new ToggleControl(manager));
    control->OnCreate();
    const RefPointer<LuaToggleControl> binding(new LuaToggleControl());
    LuaControl::CompleteCreate(state, binding.Get(), control.Get());
    return 0;
}

const luaL_Reg createFunction[] = {
    {"Create", Create},
    {nullptr, nullptr},
};

} // namespace

void LuaToggleControl::RegisterLuaClass(LuaPlus::LuaState* state, ControlManager* manager)
{
    LuaPlus::LuaObject classTable = VARO::RegisterLuaClass(state, "ToggleControl", "ButtonControl");
    lua_pushlightuserdata(state->GetCState(), manager);
    const LuaPlus::LuaObject upvalue(state->GetCState(), -1);
    lua_pop(state->GetCState(), 1);
    classTable.RegisterFunctions(createFunction, &upvalue, 1);
}

bool LuaToggleControl::AttachToControl(Control* target, const String& augmentationName)
{
    if (!LuaButtonControl::AttachToControl(target, augmentationName))
        return false;
    toggle = dynamic_cast<ToggleControl*>(target);
    return true;
}

void LuaToggleControl::DetachFromControl()
{
    toggle = nullptr;
    LuaButtonControl::DetachFromControl();
}

} // namespace VARO
