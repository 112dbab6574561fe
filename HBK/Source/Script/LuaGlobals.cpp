/*
 * Gives scripts the table "base", whose C functions read the clock, the preferences, localized
 * text and the application version. Registration fills the table once, and Lua then calls the
 * functions with their arguments on its stack. Those that take a key check it before they build a
 * string. The preference getters share one lookup and differ in how they turn the stored text into
 * a Lua value. The version function alone carries state, a function pointer held in its upvalue.
 */
#include "Script/LuaGlobals.h"

#include "Base/Clock.h"
#include "Base/Preferences.h"
#include "Base/String.h"
#include "Base/ValueText.h"
#include "Platform/Qt/Application.h"
#include "Resources/LocalizedString.h"
#include "Script/LuaArgumentErrors.h"
#include "Script/LuaState.h"
#include "Script/LuaValueConversions.h"
#include "Script/LuaWideString.h"

// Lua errors unwind with longjmp: every argument is checked before an
// object with a destructor exists.

namespace VARO {

namespace {

// Leaves the version untouched and returns false when no application object exists or it reports
// no version.
bool ReadBundleVersion(Version& version)
{
    const Application* application = Application::Get();
    u32 parts[4] = {};
    if (application == nullptr || !application->GetVersion(parts))
        return false;
    version = Version{parts[0], parts[1], parts[2], parts[3]};
    return true;
}

// Numbers pass as strings, as they do in Lua's own string arguments. lua_type only looks at the
// value and converts nothing.
bool IsStringArgument(lua_State* state, int index)
{
    return lua_type(state, index) == LUA_TSTRING || lua_type(state, index) == LUA_TNUMBER ||
           IsWideString(state, index);
}

// Raises Lua's type error for a string argument unless the key is one.
void CheckKey(lua_State* state)
{
    if (!IsStringArgument(state, 1))
        LuaTypeError(state, 1, "string");
}

// The preference of the (checked) key in argument 1; false when it has none.
bool ReadPreference(lua_State* state, String& value)
{
    const String key = LuaToString(state, 1);
    const RefPointer<Preferences> preferences = Preferences::Get();
    // Without a Preferences object, any key counts as missing.
    return preferences && preferences->GetPreference(key, value);
}

// The clock is monotonic and 64-bit; a Lua number holds its milliseconds
// exactly, so differences never go negative.
int MillisecCurrentTime(lua_State* state)
{
    lua_pushnumber(state, static_cast<lua_Number>(Clock::NowMilliseconds()));
    return 1;
}

int GetPlatformShortName(lua_State* state)
{
    lua_pushstring(state, "LINUX");
    return 1;
}

int GetPreference(lua_State* state)
{
    CheckKey(state);
    {
        String value;
        if (ReadPreference(state, value))
        {
            LuaPushString(state, value);
            return 1;
        }
    }
    lua_pushnil(state);
    return 1;
}

// Nil covers both a missing preference and stored text that does not parse as a flag, so a script
// can tell either from a stored false.
int GetPreferenceAsBool(lua_State* state)
{
    CheckKey(state);
    bool flag = false;
    bool found = false;
    {
        String value;
        found = ReadPreference(state, value) && FromString(flag, value);
    }
    if (found)
        lua_pushboolean(state, flag ? 1 : 0);
    else
        lua_pushnil(state);
    return 1;
}

int GetPreferenceAsNumber(lua_State* state)
{
    CheckKey(state);
    double number = 0;
    bool found = false;
    {
        String value;
        found = ReadPreference(state, value) && FromString(number, value);
    }
    if (found)
        lua_pushnumber(state, number);
    else
        lua_pushnil(state);
    return 1;
}

// The Lua type of argument 2 picks the action: nothing or nil removes the preference, while
// booleans, numbers and strings are stored as text.
int SetPreference(lua_State* state)
{
    CheckKey(state);
    const int type = lua_type(state, 2);
    const bool storable = type == LUA_TNONE || type == LUA_TNIL || type == LUA_TBOOLEAN ||
                          type == LUA_TNUMBER || IsStringArgument(state, 2);
    if (!storable)
    {
        // The message is built on the Lua stack, where the collector owns it, so the jump out of
        // LuaArgError leaves no C++ string behind.
        lua_pushfstring(state, "Cannot set preference values of type %s.", luaL_typename(state, 2));
        LuaArgError(state, 2, lua_tostring(state, -1));
    }
    const String key = LuaToString(state, 1);
    const RefPointer<Preferences> preferences = Preferences::Get();
    if (!preferences)
        return 0;
    if (type == LUA_TNONE || type == LUA_TNIL)
    {
        preferences->RemovePreference(key);
        return 0;
    }
    String value;
    // The branches go by the saved type, so the string "12" is stored as given and does not pass
    // through a double.
    if (type == LUA_TBOOLEAN)
        ToString(lua_toboolean(state, 2) != 0, value);
    else if (type == LUA_TNUMBER)
        ToString(static_cast<double>(lua_tonumber(state, 2)), value);
    else
        value = LuaToString(state, 2);
    preferences->SetPreference(key, value);
    return 0;
}

int GetApplicationVersion(lua_State* state)
{
    const ApplicationVersionSource source =
        *static_cast<ApplicationVersionSource*>(lua_touserdata(state, lua_upvalueindex(1)));
    Version version{0, 0, 0, 0};
    {
        String text;
        // Without a version the script gets the text "0" and not nil, so the result is a string in
        // both cases.
        if (source(version))
            ToString(version, text);
        else
            text = String("0");
        LuaPushString(state, text);
    }
    return 1;
}

int GetLocText(lua_State* state)
{
    CheckKey(state);
    {
        const LocalizedString text(LuaToString(state, 1));
        LuaPushString(state, text.GetText());
    }
    return 1;
}

int GetBuildType(lua_State* state)
{
    lua_pushstring(state, "RELEASE");
    return 1;
}

// GetApplicationVersion is not listed because it needs an upvalue, which luaL_register does not
// attach.
const luaL_Reg functions[] = {
    {"MillisecCurrentTime", MillisecCurrentTime},
    {"GetPlatformShortName", GetPlatformShortName},
    {"GetPreference", GetPreference},
    {"GetPreferenceAsBool", GetPreferenceAsBool},
    {"GetPreferenceAsNumber", GetPreferenceAsNumber},
    {"SetPreference", SetPreference},
    {"GetLocText", GetLocText},
    {"GetBuildType", GetBuildType},
    {nullptr, nullptr},
};

} // namespace

void RegisterLuaGlobals(LuaPlus::LuaState* state)
{
    RegisterLuaGlobals(state, ReadBundleVersion);
}

void RegisterLuaGlobals(LuaPlus::LuaState* owner, ApplicationVersionSource versionSource)
{
    lua_State* state = owner->GetCState();
    // luaL_register leaves the table on the stack. The userdata goes above it, lua_pushcclosure
    // replaces that with the closure, lua_setfield moves the closure into the table at -2, and the
    // pop removes the table: 1, 2, 2, 1, 0 values above the start.
    luaL_register(state, "base", functions);
    *static_cast<ApplicationVersionSource*>(lua_newuserdata(state, sizeof(ApplicationVersionSource))) =
        versionSource != nullptr ? versionSource : ReadBundleVersion;
    lua_pushcclosure(state, GetApplicationVersion, 1);
    lua_setfield(state, -2, "GetApplicationVersion");
    lua_pop(state, 1);
}

} // namespace VARO
