#pragma once

#include "Base/Command.h"
#include "Base/Menu.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"

namespace VARO {

// One entry of a Menu: a command item (optionally with a keyboard shortcut,
// whose command may differ from the item's), a sub-menu item, or a
// separator. Key codes and modifier bits are the platform shell's. Immutable
// once made; it holds counted references to its sub-menu and commands.
class MenuItem : public virtual Object
{
public:
    // A separator.
    MenuItem();
    // A command item without shortcut; the command may be null.
    MenuItem(const String& text, Command* command);
    // A command item with a shortcut; keyCommand may be null, and the
    // shortcut then runs `command`.
    MenuItem(const String& text, Command* command, u32 key, u32 keyModifiers, Command* keyCommand);
    // A sub-menu item.
    MenuItem(const String& text, Menu* subMenu);

    Menu* GetSubMenu() const { return subMenu.Get(); }
    Command* GetCommand() const { return command.Get(); }
    // The separate key command when there is one, else the item's command.
    Command* GetKeyCommand() const { return keyCommand ? keyCommand.Get() : command.Get(); }
    const String& GetText() const { return text; }
    u32 GetKey() const { return key; }
    u32 GetKeyModifiers() const { return keyModifiers; }

    // How menus show the item: an empty text, or neither a sub-menu nor a
    // command, makes a separator.
    bool IsSeparator() const { return text.IsEmpty() || (!subMenu && !command); }
    bool IsSubMenuItem() const { return !text.IsEmpty() && subMenu; }

private:
    RefPointer<Menu> subMenu;
    RefPointer<Command> command;
    RefPointer<Command> keyCommand;
    String text;
    u32 key = 0;
    u32 keyModifiers = 0;
};

} // namespace VARO
