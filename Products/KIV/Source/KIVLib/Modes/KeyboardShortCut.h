#pragma once

#include "Base/CommandObserver.h"
#include "Base/Types.h"

namespace VARO {

class Command;

// A key with its exact modifier mask that runs a command. Observing the
// command only lets the shortcut learn when the command goes away.
class KeyboardShortCut : public CommandObserver
{
public:
    KeyboardShortCut(Command* command, u32 key, u32 modifiers);

    Command* GetCommand() const { return GetSubject(); }
    u32 GetKey() const { return key; }
    u32 GetModifiers() const { return modifiers; }

    // Runs the command when the key and the mask match and the command is enabled.
    bool FireIfMatching(u32 pressedKey, u32 pressedModifiers);

private:
    u32 key;
    u32 modifiers;
};

} // namespace VARO
