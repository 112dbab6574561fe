#include "KIVLib/Palettes/LuaBrickPaletteControl.h"

#include "KIVLib/Palettes/BrickPaletteControl.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaState.h"
#include "Script/LuaValueConversions.h"

namespace VARO {

namespace {

BrickPaletteControl* CheckPaletteControl(lua_State* state, int index)
{
    return LuaCheckBoundNative<BrickPaletteControl, LuaBrickPaletteControl>(
        state, index, [](LuaBrickPaletteControl& binding) { return binding.GetPaletteControl(); });
}

int GetNumberOfBags(lua_State* state)
{
    BrickPalette* palette = CheckPaletteControl(state, 1)->GetBrickPalette();
    lua_pushnumber(state, palette ? static_cast<lua_Number>(palette->GetNumberOfBags()) : 0.0);
    return 1;
}

int SetBrickFilterDescription(lua_State* state)
{
    LuaBrickPaletteControl* binding = LuaCheckBoundObject<LuaBrickPaletteControl>(state, 1);
    if (!binding->GetPaletteControl())
        LuaArgTypeError(state, 1, typeid(*binding).name(), typeid(BrickPaletteControl).name());
    const String text = LuaCheckString(state, 2);
    binding->GetPaletteControl()->SetBrickFilterDescription(text);
    return 0;
}

int ClearFilter(lua_State* state)
{
    CheckPaletteControl(state, 1)->ClearFilters();
    return 0;
}

const luaL_Reg brickPaletteControlMethods[] = {
    {"GetNumberOfBags", GetNumberOfBags},
    {"SetBrickFilterDescription", SetBrickFilterDescription},
    {"ClearFilter", ClearFilter},
    {nullptr, nullptr},
};

} // namespace

void LuaBrickPaletteControl::RegisterLuaClass(LuaPlus::LuaState* state)
{
    LuaPlus::LuaObject classTable =
        VARO::RegisterLuaClass(state, "BrickPaletteControl", "Control", brickPaletteControlMethods);
    MakeLuaClassNotCreatable(classTable);
}

bool LuaBrickPaletteControl::AttachToControl(Control* target, const String& augmentationName)
{
    if (!LuaControl::AttachToControl(target, augmentationName))
        return false;
    paletteControl = dynamic_cast<BrickPaletteControl*>(target);
    return true;
}

void LuaBrickPaletteControl::DetachFromControl()
{
    paletteControl = nullptr;
    LuaControl::DetachFromControl();
}

} // namespace VARO
