#pragma once

#include "Base/Command.h"
#include "Script/AdapterBindableLuaObjectBase.h"

#include <lua.hpp>

namespace LuaPlus {
class LuaObject;
class LuaState;
} // namespace LuaPlus

namespace VARO {

// A native command shown to scripts: instances of the script class
// CommandAdapter, which only native code makes (its New and Create do
// nothing).
class LuaCommandAdapter : public AdapterBindableLuaObject<Command>
{
public:
    explicit LuaCommandAdapter(Command* command);

    // The class CommandAdapter (base Object) with Do, UpdateCommandEnable,
    // SetEnable, GetEnable, GetToggleable, GetToggled and Toggle.
    static void RegisterLuaClass(LuaPlus::LuaState* state);

    // The table of a native command: the one that exists while scripts keep
    // it, else a new adapter instance.
    static LuaPlus::LuaObject GetLuaObject(LuaPlus::LuaState* state, Command* command);
};

} // namespace VARO
