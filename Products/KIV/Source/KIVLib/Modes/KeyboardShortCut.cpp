/*
 * Compares a pressed key and modifier mask with a stored pair and runs the observed command when
 * both are equal.
 */
#include "KIVLib/Modes/KeyboardShortCut.h"

#include "Base/Command.h"
#include "Base/RefPointer.h"

namespace VARO {

KeyboardShortCut::KeyboardShortCut(Command* command, u32 shortcutKey, u32 shortcutModifiers)
    : key(shortcutKey), modifiers(shortcutModifiers)
{
    if (command)
        Connect(command);
}

bool KeyboardShortCut::FireIfMatching(u32 pressedKey, u32 pressedModifiers)
{
    Command* command = GetCommand();
    if (!command || pressedKey != key || pressedModifiers != modifiers || !command->GetEnable())
        return false;
    // Holds a reference across Do, so the command survives its own run even if that run drops the
    // last other one.
    const RefPointer<Command> keepAlive(command);
    command->Do();
    return true;
}

} // namespace VARO
