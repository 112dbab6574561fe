/*
 * Tells Lua scripts where to press in the brick palette and whether a bag's filter entry is
 * chosen. Each function resolves the palette from argument 1, searches its items or the children
 * of a filter pop-up, and the position functions pass what they found, or null, to one helper that
 * pushes two coordinates or a single nil. Nothing is kept between calls, so a position holds only
 * for the layout at the time of the call.
 */
#include "KIVLib/TestHooks/PaletteTestHooks.h"

#include "KIVLib/TestHooks/LuaControlCentre.h"
#include "KIVLib/Palettes/BoxFilterControl.h"
#include "KIVLib/Palettes/BrickPaletteControl.h"
#include "KIVLib/Palettes/BricksControl.h"
#include "KIVLib/Palettes/FilterControl.h"
#include "KIVLib/Palettes/LuaBrickPaletteControl.h"
#include "KIVLib/Palettes/PaletteItems.h"
#include "Script/LuaBinding.h"
#include "Script/LuaState.h"
#include "Script/LuaValueConversions.h"

namespace VARO {

namespace {

BrickPaletteControl* CheckPaletteArgument(lua_State* state)
{
    return LuaCheckBoundNative<BrickPaletteControl, LuaBrickPaletteControl>(
        state, 1, [](LuaBrickPaletteControl& binding) { return binding.GetPaletteControl(); });
}

// The centre of a shown control in the window's coordinates, or nil.
int PushCentreOfShown(lua_State* state, const Control* control)
{
    // A hidden control is treated like a missing one. Only the control itself is asked, not those
    // it lies in.
    return PushControlCentre(state, control != nullptr && control->IsVisible() ? control : nullptr);
}

// A negative material accepts any colour. Otherwise only the first material of the first part
// counts: with materials 21 and 26 there, 21 matches and 26 does not.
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
    BrickPaletteControl* palette = CheckPaletteArgument(state);
    const s32 design = static_cast<s32>(luaL_checknumber(state, 2));
    // An absent or nil argument becomes -1, the value ShowsBrick takes as any material.
    const s64 material = lua_isnoneornil(state, 3) ? -1 : static_cast<s64>(luaL_checknumber(state, 3));
    for (const RefPointer<BricksControl>& item : palette->GetItems())
    {
        if (ShowsBrick(*item, design, material))
            return PushCentreOfShown(state, item.Get());
    }
    return PushCentreOfShown(state, nullptr);
}

// (design): the divider heading the main group the design belongs to.
int GetMainGroupPosition(lua_State* state)
{
    // The first item with the design decides the group, and unlike in GetItemPosition it may be
    // hidden, since only the divider is pressed and has to be visible.
    BrickPaletteControl* palette = CheckPaletteArgument(state);
    const s32 design = static_cast<s32>(luaL_checknumber(state, 2));
    for (const RefPointer<BricksControl>& item : palette->GetItems())
    {
        const BrickPalette::Brick* brick = FirstPaletteBrick(*item);
        if (brick != nullptr && brick->GetDesignID() == design)
            return PushCentreOfShown(state, palette->GetDivider(brick->GetDisplayMainGroup()));
    }
    return PushCentreOfShown(state, nullptr);
}

// (pop-up, name): the entry of the bag of that name in the filter pop-up, or null.
const BoxFilterControl* CheckBagItem(lua_State* state)
{
    // Called for its check alone; the search needs just the pop-up.
    CheckPaletteArgument(state);
    // Another kind of control gives null here and ends as "no such entry", not as a script error.
    const auto* popUp = dynamic_cast<FilterControl*>(LuaControl::CheckBoundControlArg(state, 2));
    const String name = LuaCheckString(state, 3);
    const MatrixLayoutControl* matrix = popUp ? popUp->GetMatrix() : nullptr;
    if (matrix == nullptr)
        return nullptr;
    for (const Control* child = matrix->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
    {
        const auto* entry = dynamic_cast<const BoxFilterControl*>(child);
        // The bag is tested before its name is read, since an entry may have none.
        if (entry != nullptr && entry->GetBag() != nullptr && entry->GetBag()->name == name)
            return entry;
    }
    return nullptr;
}

int GetBagItemPosition(lua_State* state)
{
    return PushCentreOfShown(state, CheckBagItem(state));
}

// Whether the bag's entry is the chosen filter; nil when the pop-up has no such entry.
int IsBagItemSelected(lua_State* state)
{
    // Nil keeps a missing entry apart from one that is merely not chosen, which gives false. A
    // hidden entry still answers.
    const BoxFilterControl* entry = CheckBagItem(state);
    if (entry == nullptr)
        lua_pushnil(state);
    else
        lua_pushboolean(state, entry->GetToggled() ? 1 : 0);
    return 1;
}

// The names scripts call, closed by the null pair that ends the list.
const luaL_Reg paletteReadings[] = {
    {"GetItemPosition", GetItemPosition},
    {"GetMainGroupPosition", GetMainGroupPosition},
    {"GetBagItemPosition", GetBagItemPosition},
    {"IsBagItemSelected", IsBagItemSelected},
    {nullptr, nullptr},
};

} // namespace

const luaL_Reg* PaletteTestHooks::GetFunctions()
{
    return paletteReadings;
}

} // namespace VARO
