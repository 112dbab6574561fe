#pragma once

#include "Base/RefPointer.h"
#include "Base/Types.h"

namespace LuaPlus {
class LuaObject;
class LuaState;
} // namespace LuaPlus

namespace VARO {

class Command;
class Menu;
class XMLDOMNode;

// Menus written in layouts. A "Menu" element lists "MenuItem" elements
// ("text" or "locText"; with child elements a sub-menu, else "command",
// "keyCommand" and "key") and "Access" groups whose script ("script", else
// the element's text) decides whether their entries appear in place. A
// faulty entry never stops the build: unknown elements are skipped, an entry
// without text is a separator, unresolved commands and unknown key names are
// left out, and errors of access scripts are reported through the script
// error reporter and deny the group. `scope` is the table that dotted paths
// start from and that access scripts receive; null means the globals.

// A new menu filled from the node; false, and `result` cleared, when the
// fill fails.
bool CreateMenuFromLayout(LuaPlus::LuaState* state, const XMLDOMNode& menuNode, RefPointer<Menu>& result,
                          const LuaPlus::LuaObject* scope);
// Appends the node's entries to the menu.
bool FillMenuFromLayout(LuaPlus::LuaState* state, const XMLDOMNode& node, RefPointer<Menu>& menu,
                        const LuaPlus::LuaObject* scope);
// The command named by the item's attribute (a dotted path to a command
// object or a native command's adapter); null when there is none.
void LookupMenuCommand(LuaPlus::LuaState* state, const XMLDOMNode& item, const char* attributeName,
                       RefPointer<Command>& result, const LuaPlus::LuaObject* scope);
// The key and modifier bits of a "key" value: key and modifier names
// separated by blanks or commas; of several keys the last one counts.
void ParseMenuKeyEquivalent(const XMLDOMNode& item, u32& key, u32& modifiers);

} // namespace VARO
