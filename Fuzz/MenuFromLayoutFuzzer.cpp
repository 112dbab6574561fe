// A menu as layouts describe it: every top-level element is built as a menu
// in a script state that holds a few commands, its access scripts running on
// an instruction budget. Whatever the layout says, the build ends, and every
// entry with a shortcut has a command to run.

#include "Base/Menu.h"
#include "Base/MenuItem.h"
#include "Base/RefPointer.h"
#include "Resources/XMLDOM.h"
#include "Script/LuaCommand.h"
#include "Script/LuaLayout.h"
#include "Script/LuaProtectedCall.h"
#include "Script/LuaState.h"
#include "Script/LuaStateSetup.h"
#include "Script/MenuFromLayout.h"
#include "Support/FuzzTarget.h"

#include <string>

using namespace VARO;

namespace {

constexpr int kMenuFromLayoutInstructionBudget = 200000;
constexpr u32 kMaximumMenus = 32;

// Access scripts that run too long end with an error.
void StopLongMenuScripts(lua_State* state, lua_Debug*)
{
    luaL_error(state, "instruction budget spent");
}

bool EveryShortcutHasACommand(const Menu& menu)
{
    for (const RefPointer<MenuItem>& item : menu.GetItems())
    {
        if (item->GetKey() != 0 && item->GetCommand() == nullptr)
            return false;
        if (item->GetSubMenu() != nullptr && !EveryShortcutHasACommand(*item->GetSubMenu()))
            return false;
    }
    return true;
}

} // namespace

KIVMAKER_FUZZ_TARGET(MenuFromLayoutFuzzer)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const RefPointer<XMLDOM> layouts = Make<XMLDOM>();
    if (!layouts->Parse(AString(text.c_str())))
        return;

    LuaPlus::LuaState* state = CreateLuaState();
    lua_sethook(state->GetCState(), StopLongMenuScripts, LUA_MASKCOUNT, kMenuFromLayoutInstructionBudget);
    LuaLayout::RegisterLuaClass(state, *layouts);
    LuaCommand::RegisterLuaClass(state);
    LuaDoString(state,
                "save = Command:New(true); cmd = {open = Command:New(true), list = {Command:New(false)}}");
    u32 built = 0;
    for (const RefPointer<XMLDOMNode>& layout : layouts->GetChildren())
    {
        if (++built > kMaximumMenus)
            break;
        RefPointer<Menu> menu;
        if (CreateMenuFromLayout(state, *layout, menu, nullptr))
            Fuzz::Check(EveryShortcutHasACommand(*menu), "every shortcut runs a command");
    }
    LuaPlus::LuaState::Destroy(state);
}
