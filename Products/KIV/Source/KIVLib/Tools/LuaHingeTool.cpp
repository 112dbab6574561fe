/*
 * Exposes the hinge tool's button and text input setters to Lua. Each script method is an instance
 * of one of two templates, which fetch the tool from argument 1 and the control from argument 2,
 * then call the setter fixed at compile time. Registration ties the method table to the class, and
 * GetLuaObject wraps a native tool in it.
 */
#include "KIVLib/Tools/LuaHingeTool.h"

#include "KIVLib/Tools/HingeTool.h"
#include "Script/LuaBinding.h"
#include "Script/LuaButtonControl.h"
#include "Script/LuaClasses.h"
#include "Script/LuaState.h"
#include "Script/LuaTextInputControl.h"
#include "UI/ButtonControl.h"
#include "UI/TextInputControl.h"

namespace VARO {

namespace {

// The binding holds its tool as the base type, so the cast is what makes sure that argument 1
// really is a hinge tool.
HingeTool* CheckHingeTool(lua_State* state)
{
    return LuaCheckBoundNative<HingeTool, LuaTool>(
        state, 1, [](LuaTool& binding) { return dynamic_cast<HingeTool*>(binding.GetAdaptee()); });
}

ButtonControl* CheckButton(lua_State* state)
{
    return LuaCheckBoundNative<ButtonControl, LuaButtonControl>(
        state, 2, [](LuaButtonControl& binding) { return binding.GetButton(); });
}

TextInputControl* CheckTextInput(lua_State* state)
{
    return LuaCheckBoundNative<TextInputControl, LuaTextInputControl>(
        state, 2, [](LuaTextInputControl& binding) { return binding.GetTextInput(); });
}

// The setter is a template parameter because a Lua C function receives nothing but the state; each
// setter thus gets a function of its own.
template <void (HingeTool::*Setter)(ButtonControl*)> int SetButton(lua_State* state)
{
    HingeTool* tool = CheckHingeTool(state);
    (tool->*Setter)(CheckButton(state));
    return 0;
}

template <void (HingeTool::*Setter)(TextInputControl*)> int SetInput(lua_State* state)
{
    HingeTool* tool = CheckHingeTool(state);
    (tool->*Setter)(CheckTextInput(state));
    return 0;
}

// The null pair marks the end of the table and has to stay last.
const luaL_Reg hingeToolMethods[] = {
    {"SetMinusButton", SetButton<&HingeTool::SetMinusButton>},
    {"SetPlusButton", SetButton<&HingeTool::SetPlusButton>},
    {"SetTextInputControl", SetInput<&HingeTool::SetTextInputControl>},
    {"SetMinusButton2", SetButton<&HingeTool::SetMinusButton2>},
    {"SetPlusButton2", SetButton<&HingeTool::SetPlusButton2>},
    {"SetTextInputControl2", SetInput<&HingeTool::SetTextInputControl2>},
    {"SetMinusButton3", SetButton<&HingeTool::SetMinusButton3>},
    {"SetPlusButton3", SetButton<&HingeTool::SetPlusButton3>},
    {"SetTextInputControl3", SetInput<&HingeTool::SetTextInputControl3>},
    {nullptr, nullptr},
};

} // namespace

LuaHingeTool::LuaHingeTool(BrickConnectSceneControlTool* tool) : LuaTool(tool) {}

void LuaHingeTool::RegisterLuaClass(LuaPlus::LuaState* state)
{
    LuaPlus::LuaObject classTable = VARO::RegisterLuaClass(state, "HingeTool", "Tool", hingeToolMethods);
    MakeLuaClassNotCreatable(classTable);
}

LuaPlus::LuaObject LuaHingeTool::GetLuaObject(LuaPlus::LuaState* state, HingeTool* tool)
{
    return GetAdapterLuaObject<LuaHingeTool>(state, "HingeTool", tool);
}

} // namespace VARO
