/*
 * Lets Lua scripts read and filter a brick palette and find the places on screen where its tiles,
 * dividers and bag entries can be pressed. Each bound function checks the palette in argument 1,
 * does its work on the native control and returns the number of values it pushed. The position
 * functions search for a control and hand it, or null, to PushCentreOf. The native pointer behind
 * all this is set on attaching and cleared on detaching.
 */
#include "KIVLib/Palettes/LuaBrickPaletteControl.h"

#include "KIVLib/Widgets/LuaControlCentre.h"
#include "KIVLib/Palettes/BoxFilterControl.h"
#include "KIVLib/Palettes/BrickPaletteControl.h"
#include "KIVLib/Palettes/BricksControl.h"
#include "KIVLib/Palettes/FilterControl.h"
#include "KIVLib/Palettes/PaletteItems.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaState.h"
#include "Script/LuaValueConversions.h"

namespace VARO {

namespace {

// Callers dereference the result at once, so this must not come back with null for a binding that
// has no palette control.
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
    // Tested before argument 2 is read, so a detached binding is reported as a fault of argument
    // 1. The error call must not return, since the pointer is used below.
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

// Where unattended runs find what a user would press: the centre of a shown control in the
// window's coordinates, or nil.
int PushCentreOf(lua_State* state, const Control* control)
{
    return PushControlCentre(state, control != nullptr && control->IsVisible() ? control : nullptr);
}

// A negative material matches any. Otherwise only the first material of the first part counts:
// asking for material 21 finds a brick whose list is 21, 5 but not one whose list is 5, 21.
bool ShowsBrick(const BricksControl& item, s32 design, s64 material)
{
    const BrickPalette::Brick* brick = FirstPaletteBrick(item);
    if (brick == nullptr || brick->GetDesignID() != design || !item.IsVisible())
        return false;
    if (material < 0)
        return true;
    const BrickPalette::Part* part = brick->GetNumberOfParts() > 0 ? brick->GetPart(0) : nullptr;
    return part != nullptr && !part->materials.IsEmpty() && part->materials[0] == material;
}

// (design [, material]): the item showing that brick.
int GetItemPosition(lua_State* state)
{
    BrickPaletteControl* palette = CheckPaletteControl(state, 1);
    const s32 design = static_cast<s32>(luaL_checknumber(state, 2));
    const s64 material = lua_isnoneornil(state, 3) ? -1 : static_cast<s64>(luaL_checknumber(state, 3));
    // The first match in the palette's order wins. Hidden tiles do not match, so a shown duplicate
    // further on is still found.
    for (const RefPointer<BricksControl>& item : palette->GetItems())
    {
        if (ShowsBrick(*item, design, material))
            return PushCentreOf(state, item.Get());
    }
    return PushCentreOf(state, nullptr);
}

// (design): the divider heading the main group the design belongs to.
int GetMainGroupPosition(lua_State* state)
{
    BrickPaletteControl* palette = CheckPaletteControl(state, 1);
    const s32 design = static_cast<s32>(luaL_checknumber(state, 2));
    for (const RefPointer<BricksControl>& item : palette->GetItems())
    {
        const BrickPalette::Brick* brick = FirstPaletteBrick(*item);
        // Unlike ShowsBrick this ignores whether the tile is visible, so a divider can be found
        // while the tiles of its group are hidden. The first tile of the design settles the
        // answer, even if its divider then gives nil.
        if (brick != nullptr && brick->GetDesignID() == design)
            return PushCentreOf(state, palette->GetDivider(brick->GetDisplayMainGroup()));
    }
    return PushCentreOf(state, nullptr);
}

// (pop-up, name): the entry of the bag of that name in the filter pop-up, or null.
const BoxFilterControl* CheckBagItem(lua_State* state)
{
    // Called for its check alone; the search below needs only the pop-up.
    CheckPaletteControl(state, 1);
    const auto* popUp = dynamic_cast<FilterControl*>(LuaControl::CheckBoundControlArg(state, 2));
    const String name = LuaCheckString(state, 3);
    const MatrixLayoutControl* matrix = popUp ? popUp->GetMatrix() : nullptr;
    if (matrix == nullptr)
        return nullptr;
    for (const Control* child = matrix->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
    {
        const auto* entry = dynamic_cast<const BoxFilterControl*>(child);
        // Entries that stand for no bag are passed over, and of several bags with one name the
        // first is taken.
        if (entry != nullptr && entry->GetBag() != nullptr && entry->GetBag()->name == name)
            return entry;
    }
    return nullptr;
}

int GetBagItemPosition(lua_State* state)
{
    return PushCentreOf(state, CheckBagItem(state));
}

// Whether the bag's entry is the chosen filter; nil when the pop-up has no such entry.
int IsBagItemSelected(lua_State* state)
{
    const BoxFilterControl* entry = CheckBagItem(state);
    if (entry == nullptr)
        lua_pushnil(state);
    else
        lua_pushboolean(state, entry->GetToggled() ? 1 : 0);
    return 1;
}

// The pair of nulls marks the end of the table and must stay last.
const luaL_Reg brickPaletteControlMethods[] = {
    {"GetNumberOfBags", GetNumberOfBags},
    {"GetItemPosition", GetItemPosition},
    {"GetMainGroupPosition", GetMainGroupPosition},
    {"GetBagItemPosition", GetBagItemPosition},
    {"IsBagItemSelected", IsBagItemSelected},
    {"SetBrickFilterDescription", SetBrickFilterDescription},
    {"ClearFilter", ClearFilter},
    {nullptr, nullptr},
};

} // namespace

void LuaBrickPaletteControl::RegisterLuaClass(LuaPlus::LuaState* state)
{
    // The qualifier is needed: inside this method the plain name means the static member itself,
    // not the free function.
    LuaPlus::LuaObject classTable =
        VARO::RegisterLuaClass(state, "BrickPaletteControl", "Control", brickPaletteControlMethods);
    MakeLuaClassNotCreatable(classTable);
}

bool LuaBrickPaletteControl::AttachToControl(Control* target, const String& augmentationName)
{
    if (!LuaControl::AttachToControl(target, augmentationName))
        return false;
    // A target of another class still attaches, with a null pointer here, so each user of the
    // pointer has to allow for that.
    paletteControl = dynamic_cast<BrickPaletteControl*>(target);
    return true;
}

void LuaBrickPaletteControl::DetachFromControl()
{
    paletteControl = nullptr;
    LuaControl::DetachFromControl();
}

} // namespace VARO
