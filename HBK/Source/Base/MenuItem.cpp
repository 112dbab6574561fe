/*
 * Builds the kinds of menu item. A constructor sets just the fields its kind needs and leaves the
 * others null, empty or zero, which is how the queries tell the kinds apart.
 */
#include "Base/MenuItem.h"

#include "Base/Assertions.h"

namespace VARO {

MenuItem::MenuItem() = default;

MenuItem::MenuItem(const String& itemText, Command* itemCommand) : command(itemCommand), text(itemText)
{
}

MenuItem::MenuItem(const String& itemText, Command* itemCommand, u32 itemKey, u32 itemKeyModifiers,
                   Command* itemKeyCommand)
    : command(itemCommand), keyCommand(itemKeyCommand), text(itemText), key(itemKey), keyModifiers(itemKeyModifiers)
{
    // GetKeyCommand falls back to this command when the key command is null.
    VARO_ASSERT(itemCommand != nullptr, "a menu item with a shortcut needs a command");
}

MenuItem::MenuItem(const String& itemText, Menu* itemSubMenu) : subMenu(itemSubMenu), text(itemText)
{
    VARO_ASSERT(itemSubMenu != nullptr, "a sub-menu item needs its menu");
}

} // namespace VARO
