/*
 * Publishes the help commands to Lua by wrapping each one in an adapter object and storing it in a
 * nested table that is found or made on the way.
 */
#include "KIVLib/Commands/HelpCommands.h"

#include "KIVLib/Commands/OpenPathAsURLCommand.h"
#include "KIVLib/Commands/OpenURLCommand.h"
#include "Resources/TextLocale.h"
#include "Script/LuaCommandAdapter.h"
#include "Script/LuaObject.h"
#include "Script/LuaState.h"
#include "Storage/Path.h"

namespace VARO {

namespace {

// Reuses a table already stored under the name, so entries put there earlier stay. Anything else
// under that name, nil included, is replaced by a new table.
LuaPlus::LuaObject ChildTableHelpCommands(LuaPlus::LuaObject parent, const char* name)
{
    LuaPlus::LuaObject child = parent.GetByName(name);
    return child.IsTable() ? child : parent.CreateTable(name);
}

} // namespace

void RegisterHelpCommands(LuaPlus::LuaState* state)
{
    if (!state)
        return;
    LuaPlus::LuaObject common = ChildTableHelpCommands(
        ChildTableHelpCommands(ChildTableHelpCommands(state->GetGlobals(), "KIV"), "commands"), "common");
    // The language is read once here. A missing locale skips only the manual; the privacy command
    // below is registered either way.
    const RefPointer<TextLocale> locale = TextLocale::Get();
    Path manual;
    if (locale && GetManualPath(locale->GetLanguage(), manual))
    {
        const RefPointer<Command> openManual = Make<OpenPathAsURLCommand>(manual, true);
        common.SetObject("openManual", LuaCommandAdapter::GetLuaObject(state, openManual.Get()));
    }
    const RefPointer<Command> openPrivacy = Make<OpenURLCommand>(GetPrivacyPolicyURL(), true);
    common.SetObject("openPrivacyPolicyCommand", LuaCommandAdapter::GetLuaObject(state, openPrivacy.Get()));
}

} // namespace VARO
