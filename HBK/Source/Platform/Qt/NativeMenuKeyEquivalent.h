#pragma once

#include "Base/Types.h"

#include <QKeySequence>

#include <functional>

namespace VARO {

// The key-code-to-character maps of the keyboard mapping, as lookups: the
// unshifted character of a key, and the character the key gives with Shift.
// Each answers false when the key has no entry.
struct NativeMenuKeyCharacters
{
    std::function<bool(u32 key, char16_t& character)> unshifted;
    std::function<bool(u32 key, char16_t& character)> shifted;
};

// What a menu item shows as its shortcut: one character (in the desktop's
// function-key range for function, arrow and editing keys) and the native
// modifier mask, as the menu model's key code and modifier bits give them. A
// shifted character carries its Shift by itself; another character that
// needs Shift gets the Shift mask.
class NativeMenuKeyEquivalent
{
public:
    static constexpr u32 kCommandMask = 1u << 20;
    static constexpr u32 kOptionMask = 1u << 19;
    static constexpr u32 kShiftMask = 1u << 17;

    NativeMenuKeyEquivalent() = default;
    NativeMenuKeyEquivalent(u32 key, u32 keyModifiers, const NativeMenuKeyCharacters& characters);

    bool IsEmpty() const { return character == 0; }
    char16_t GetCharacter() const { return character; }
    u32 GetModifierMask() const { return modifierMask; }

    // The same shortcut for Qt: Command is Ctrl, Option is Alt. Empty when
    // there is no character or Qt has no key for it.
    QKeySequence ToKeySequence() const;

private:
    char16_t character = 0;
    u32 modifierMask = 0;
};

} // namespace VARO
