/*
 * Builds the "KIV" table that scripts use to reach the interface's tools, commands and controls,
 * and adds two query functions to it. CreateKIVScriptTable does the work through TableIn, which
 * keeps tables that already exist, so a repeated call loses no entries that scripts have put into
 * them.
 */
#include "KIVLib/Application/KIVScriptTable.h"

#include "Base/KIVBrands.h"
#include "Base/Preferences.h"
#include "Base/ValueText.h"
#include "KIVLib/Application/KIVApplication.h"
#include "Script/LuaState.h"
#include "Script/LuaValueConversions.h"

namespace VARO {

namespace {

// Each name yields a table under both "commands" and "controls", so one more entry here adds two
// tables.
const char* const kModeTables[] = {"common", "editMode", "viewMode", "bgAutomaticMode"};

int GetDeveloperMode(lua_State* state)
{
    bool developer = false;
    String value;
    RefPointer<Preferences> preferences = Preferences::Get();
    // Absent preferences, a missing value and unreadable text all end as false; the reset also
    // discards whatever a failed parse left behind.
    if (!preferences || !preferences->GetPreference(String("DeveloperMode"), value) ||
        !FromString(developer, value))
        developer = false;
    lua_pushboolean(state, developer ? 1 : 0);
    return 1;
}

// An unknown name answers false: the short circuit skips the access check, so the initial KIVBrand
// is never asked about by mistake.
int UserHasAccessToBrand(lua_State* state)
{
    const String name = LuaCheckString(state, 1);
    KIVBrands brand = KIVBrand;
    u32 position = 0;
    const bool known = FromString(brand, name, position);
    lua_pushboolean(state, known && KIVApplication::UserHasAccessToBrand(brand) ? 1 : 0);
    return 1;
}

// A value under this name that is not a table is replaced by a new table.
LuaPlus::LuaObject TableIn(LuaPlus::LuaObject& parent, const char* name)
{
    LuaPlus::LuaObject existing = parent.GetByName(name);
    return existing.IsTable() ? existing : parent.CreateTable(name);
}

} // namespace

LuaPlus::LuaObject CreateKIVScriptTable(LuaPlus::LuaState* state)
{
    LuaPlus::LuaObject globals = state->GetGlobals();
    LuaPlus::LuaObject kiv = TableIn(globals, "KIV");
    globals.SetObject("kiv", kiv);
    TableIn(kiv, "tools");
    LuaPlus::LuaObject commands = TableIn(kiv, "commands");
    LuaPlus::LuaObject controls = TableIn(kiv, "controls");
    for (const char* mode : kModeTables)
    {
        TableIn(commands, mode);
        TableIn(controls, mode);
    }
    kiv.SetCFunction("GetDeveloperMode", GetDeveloperMode);
    kiv.SetCFunction("UserHasAccessToBrand", UserHasAccessToBrand);
    return kiv;
}

} // namespace VARO
