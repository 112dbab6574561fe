/*
 * Hands the platform layer's text about the native menu bars to a Lua caller as one string.
 */
#include "KIVLib/Application/ScriptedMenuBarReport.h"

#include "Platform/Qt/NativeMenuBarDescription.h"
#include "Script/LuaObject.h"
#include "Script/LuaValueConversions.h"

namespace VARO {

int ScriptedMenuBarReport::DescribeMenuBar(lua_State* state)
{
    LuaPushString(state, DescribeNativeMenuBars());
    return 1;
}

} // namespace VARO
