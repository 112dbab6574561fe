#pragma once

#include "Base/Command.h"
#include "Script/BindableLuaObject.h"

#include <lua.hpp>

namespace LuaPlus {
class LuaState;
}

namespace VARO {

// A command written in Lua: instances of the script class Command. Running
// it calls the script method "Do", re-checking it calls "UpdateEnable",
// each with the table and the toggled flag as 1 or 0. It lives as long as
// its table is bound and is disabled when the binding ends, so that buttons
// and menu items bound to it turn disabled.
class LuaCommand : public Command, public BindableLuaObject
{
public:
    LuaCommand(bool enabled, bool toggleable);

    // The class Command (base Object) with its C methods Create, SetEnable,
    // GetEnable, GetToggleable, GetToggled and Toggle, and the script
    // methods New, Do and UpdateEnable.
    static void RegisterLuaClass(LuaPlus::LuaState* state);

    // The command behind a script argument: the adaptee of a command
    // adapter or a script command; otherwise raises the argument error.
    static Command* GetCommand(lua_State* state, int index);
    // The script command of argument `index`; otherwise raises the argument
    // error.
    static LuaCommand* CheckSelf(lua_State* state, int index);

    void Do() override;
    void UpdateCommandEnable() override;

protected:
    void OnUnbind() override;

private:
    void CallScriptMethod(const char* name);
};

} // namespace VARO
