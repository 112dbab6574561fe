#pragma once

struct lua_State;

namespace VARO {

// Lets the scripts of an unattended run (alerts on stderr, as process tests run the
// program) read what the window's menu bar shows, so a test can check the bar the user
// sees without reading pixels of text. Published with the panel answers.
class ScriptedMenuBarReport
{
public:
    // "KIV.DescribeMenuBar()": the bar's titles, entries and shortcuts as text.
    static int DescribeMenuBar(lua_State* state);
};

} // namespace VARO
