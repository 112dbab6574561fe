#pragma once

struct lua_State;

namespace VARO {

// Lets the scripts of an unattended run (alerts on stderr, as process tests run the
// program) read what the window's menu bar shows, so a test can check the bar the user
// sees without reading pixels of text.
class ScriptedMenuBarReport
{
public:
    // Publishes "KIV.DescribeMenuBar()", which returns the bar's titles, entries and
    // shortcuts as text; only in unattended runs.
    static void Publish(lua_State* state);

private:
    static int DescribeMenuBar(lua_State* state);
};

} // namespace VARO
