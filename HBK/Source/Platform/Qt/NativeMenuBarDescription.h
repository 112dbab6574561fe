#pragma once

#include "Base/String.h"

namespace VARO {

// What the menu bars of the program's windows show, as text for unattended test runs that
// read the bar from outside: a line per title, under it a line per entry (indented by one
// tab per level) with its shortcut after a tab as the desktop writes it ("Ctrl+S"), and
// "-" for a separator.
String DescribeNativeMenuBars();

} // namespace VARO
