#pragma once

#include "Base/Key.h"
#include "Base/Types.h"

namespace VARO {

// The fixed tables between the keyboard's UTF-16 code units and the
// program's keys. Typing reads the first three with the upper-case code unit
// of a key; menus read the last two to show a key as its character. Function
// keys use the desktop's private-use code units U+F700 to U+F746. Each
// lookup answers false when the table has no entry.
class KeyboardMapping
{
public:
    // Arrows, F-keys, navigation keys, Escape and backspace (U+007F).
    static bool FindFunctionKey(u16 codeUnit, Key& key);
    // Letters, digits, punctuation, space, tab, return and keypad enter.
    static bool FindEnglishCharKey(u16 codeUnit, Key& key);
    // The same characters as typed on the numeric pad.
    static bool FindNumpadCharKey(u16 codeUnit, Key& key);
    // The unshifted character of a key (letters in lower case).
    static bool FindKeyCharacter(Key key, u16& codeUnit);
    // The character a key gives with Shift on a US layout.
    static bool FindShiftedKeyCharacter(Key key, u16& codeUnit);

    static u32 GetFunctionKeyCount();
    static u32 GetEnglishCharCount();
    static u32 GetNumpadCharCount();
    static u32 GetKeyCharacterCount();
    static u32 GetShiftedKeyCharacterCount();

    // The function keys F1 to F15, whose shortcuts the native menu runs.
    static bool IsMenuFunctionKey(Key key);
};

// The desktop's private-use code units of the function keys.
namespace FunctionKeyUnit {
constexpr u16 UpArrow = 0xF700;
constexpr u16 DownArrow = 0xF701;
constexpr u16 LeftArrow = 0xF702;
constexpr u16 RightArrow = 0xF703;
constexpr u16 F1 = 0xF704;
constexpr u16 F35 = 0xF726;
constexpr u16 Insert = 0xF727;
constexpr u16 Delete = 0xF728;
constexpr u16 Home = 0xF729;
constexpr u16 Begin = 0xF72A;
constexpr u16 End = 0xF72B;
constexpr u16 PageUp = 0xF72C;
constexpr u16 PageDown = 0xF72D;
constexpr u16 PrintScreen = 0xF72E;
constexpr u16 ScrollLock = 0xF72F;
constexpr u16 Pause = 0xF730;
constexpr u16 SysReq = 0xF731;
constexpr u16 Break = 0xF732;
constexpr u16 Reset = 0xF733;
constexpr u16 Stop = 0xF734;
constexpr u16 Menu = 0xF735;
constexpr u16 Help = 0xF746;
constexpr u16 DeleteCharacter = 0xF73E;
constexpr u16 KeypadEnter = 0x0003;
constexpr u16 Escape = 0x001B;
constexpr u16 Backspace = 0x007F;
} // namespace FunctionKeyUnit

} // namespace VARO
