/*
 * Finds the command that a key press stands for by walking the menu model depth first, and runs it
 * on request.
 */
#include "Platform/Qt/MenuKeyShortcuts.h"

#include "Base/Command.h"
#include "Base/Menu.h"
#include "Base/MenuItem.h"

namespace VARO {

namespace {

Command* FindEnabledKeyCommand(const Menu& menu, u32 key, u32 modifiers)
{
    for (const RefPointer<MenuItem>& item : menu.GetItems())
    {
        if (!item)
            continue;
        Command* command = item->GetKeyCommand();
        // The modifiers must match exactly, so Ctrl+Shift+S does not find an item on Ctrl+S. A
        // disabled command does not end the search: a later item with the same key can still
        // answer.
        if (item->GetKey() == key && item->GetKeyModifiers() == modifiers && command != nullptr &&
            command->GetEnable())
            return command;
        if (const Menu* subMenu = item->GetSubMenu())
        {
            if (Command* found = FindEnabledKeyCommand(*subMenu, key, modifiers))
                return found;
        }
    }
    return nullptr;
}

} // namespace

MenuKeyShortcuts::MenuKeyShortcuts(const Menu* shownMenu) : menu(const_cast<Menu*>(shownMenu)) {}

bool MenuKeyShortcuts::FindShortcut(Key key, u32 modifiers, bool run)
{
    if (!menu || key == Key::Undefined)
        return false;
    // Held while it runs: the command may set another menu.
    const RefPointer<Command> command = FindEnabledKeyCommand(*menu, static_cast<u32>(key), modifiers);
    if (!command)
        return false;
    // With run false the caller only learns that an enabled command has this key; the result is
    // true either way.
    if (run)
        command->Do();
    return true;
}

} // namespace VARO
