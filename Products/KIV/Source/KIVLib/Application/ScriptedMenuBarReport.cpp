#include "KIVLib/Application/ScriptedMenuBarReport.h"

#include "Platform/Qt/AlertPanels.h"
#include "Platform/Qt/NativeMenuBarDescription.h"
#include "Script/LuaObject.h"
#include "Script/LuaValueConversions.h"

namespace VARO {

void ScriptedMenuBarReport::Publish(lua_State* state)
{
    if (!state || !AlertsGoToStandardError())
        return;
    lua_getglobal(state, "KIV");
    if (lua_istable(state, -1))
    {
        lua_pushcfunction(state, DescribeMenuBar);
        lua_setfield(state, -2, "DescribeMenuBar");
    }
    lua_pop(state, 1);
}

int ScriptedMenuBarReport::DescribeMenuBar(lua_State* state)
{
    LuaPushString(state, DescribeNativeMenuBars());
    return 1;
}

} // namespace VARO
