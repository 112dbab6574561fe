/*
 * Translates between UTF-16 code units and keys through five constant tables. Two character tables
 * and a function-key table lead from units to keys; two more lead back from a key to its plain or
 * shifted character. The English table is the base: the numpad table is a changed copy of it, the
 * plain reverse table is its inversion with additions, and the shifted table takes its letter keys
 * from it. Each table is built at its first lookup or count and then only read.
 */
#include "Platform/Qt/KeyboardMapping.h"

#include "Base/BasicMap.h"

namespace VARO {

namespace {

using CharKeyMap = BasicMap<u16, Key>;
using KeyCharMap = BasicMap<Key, u16>;

// Keeps an entry for units that have no key of their own, with Key::Undefined as the value, so
// that a lookup can tell a known function key from a unit that is not one.
CharKeyMap MakeFunctionKeyMap()
{
    CharKeyMap map;
    map.Insert(FunctionKeyUnit::UpArrow, Key::UpArrow);
    map.Insert(FunctionKeyUnit::DownArrow, Key::DownArrow);
    map.Insert(FunctionKeyUnit::LeftArrow, Key::LeftArrow);
    map.Insert(FunctionKeyUnit::RightArrow, Key::RightArrow);
    // Relies on Key::F1 to Key::F10 having consecutive values, as their units do: index 9 pairs
    // 0xF70D with F10. F11 to F15 are named one by one and need no such order.
    for (u16 index = 0; index < 10; ++index)
        map.Insert(static_cast<u16>(FunctionKeyUnit::F1 + index), static_cast<Key>(static_cast<s32>(Key::F1) + index));
    map.Insert(0xF70E, Key::F11);
    map.Insert(0xF70F, Key::F12);
    map.Insert(0xF710, Key::F13);
    map.Insert(0xF711, Key::F14);
    map.Insert(0xF712, Key::F15);
    // F16 to F35 and the keys without a program key still go down, as
    // Undefined, and type nothing.
    for (u16 unit = 0xF713; unit <= FunctionKeyUnit::F35; ++unit)
        map.Insert(unit, Key::Undefined);
    map.Insert(FunctionKeyUnit::Insert, Key::Insert);
    map.Insert(FunctionKeyUnit::Delete, Key::Delete);
    map.Insert(FunctionKeyUnit::Home, Key::Home);
    map.Insert(FunctionKeyUnit::Begin, Key::Undefined);
    map.Insert(FunctionKeyUnit::End, Key::End);
    map.Insert(FunctionKeyUnit::PageUp, Key::PageUp);
    map.Insert(FunctionKeyUnit::PageDown, Key::PageDown);
    map.Insert(FunctionKeyUnit::PrintScreen, Key::Undefined);
    map.Insert(FunctionKeyUnit::ScrollLock, Key::ScrollLock);
    map.Insert(FunctionKeyUnit::Pause, Key::Undefined);
    map.Insert(FunctionKeyUnit::SysReq, Key::SysRq);
    map.Insert(FunctionKeyUnit::Break, Key::Undefined);
    map.Insert(FunctionKeyUnit::Reset, Key::Undefined);
    map.Insert(FunctionKeyUnit::Stop, Key::Stop);
    // Covers the whole run from 0xF735 to 0xF746, DeleteCharacter (0xF73E) included; the English
    // table gives that same unit as Backspace.
    for (u16 unit = FunctionKeyUnit::Menu; unit <= FunctionKeyUnit::Help; ++unit)
        map.Insert(unit, Key::Undefined);
    map.Insert(FunctionKeyUnit::Escape, Key::Escape);
    map.Insert(FunctionKeyUnit::Backspace, Key::Backspace);
    return map;
}

// Letters are entered in upper case only, so a lower-case unit finds nothing. No key appears
// twice, which lets MakeKeyCharMap turn the table round without losing an entry.
CharKeyMap MakeEnglishCharMap()
{
    static const Key letters[26] = {Key::A, Key::B, Key::C, Key::D, Key::E, Key::F, Key::G, Key::H, Key::I,
                                     Key::J, Key::K, Key::L, Key::M, Key::N, Key::O, Key::P, Key::Q, Key::R,
                                     Key::S, Key::T, Key::U, Key::V, Key::W, Key::X, Key::Y, Key::Z};
    CharKeyMap map;
    for (u16 index = 0; index < 26; ++index)
        map.Insert(static_cast<u16>(u'A' + index), letters[index]);
    for (u16 index = 0; index < 9; ++index)
        map.Insert(static_cast<u16>(u'1' + index), static_cast<Key>(static_cast<s32>(Key::Digit1) + index));
    map.Insert(u'0', Key::Digit0);
    map.Insert(u'-', Key::Minus);
    map.Insert(u'=', Key::Equal);
    map.Insert(u'[', Key::LeftBracket);
    map.Insert(u']', Key::RightBracket);
    map.Insert(u';', Key::Semicolon);
    map.Insert(u'\'', Key::Apostrophe);
    map.Insert(u'`', Key::Grave);
    map.Insert(u'\\', Key::Backslash);
    map.Insert(u',', Key::Comma);
    map.Insert(u'.', Key::Period);
    map.Insert(u'/', Key::Slash);
    map.Insert(u'*', Key::NumpadMultiply);
    map.Insert(u'+', Key::NumpadPlus);
    map.Insert(u'^', Key::Circumflex);
    map.Insert(u'@', Key::At);
    map.Insert(u':', Key::Colon);
    map.Insert(u'_', Key::Underline);
    map.Insert(u' ', Key::Space);
    map.Insert(0x0009, Key::Tab);
    map.Insert(0x000D, Key::Return);
    map.Insert(FunctionKeyUnit::KeypadEnter, Key::NumpadEnter);
    map.Insert(FunctionKeyUnit::DeleteCharacter, Key::Backspace);
    return map;
}

// Starts from the English table and replaces the values of units that are already there, so both
// tables hold the same units. Digits and - = , . / change to their keypad keys; * and + need no
// change, as the English table already gives keypad keys for them.
CharKeyMap MakeNumpadCharMap()
{
    CharKeyMap map = MakeEnglishCharMap();
    static const Key digits[10] = {Key::Numpad0, Key::Numpad1, Key::Numpad2, Key::Numpad3, Key::Numpad4,
                                   Key::Numpad5, Key::Numpad6, Key::Numpad7, Key::Numpad8, Key::Numpad9};
    for (u16 index = 0; index < 10; ++index)
        map[static_cast<u16>(u'0' + index)] = digits[index];
    map[u'-'] = Key::NumpadMinus;
    map[u'='] = Key::NumpadEqual;
    map[u','] = Key::NumpadComma;
    map[u'.'] = Key::NumpadPeriod;
    map[u'/'] = Key::NumpadDivide;
    return map;
}

KeyCharMap MakeKeyCharMap()
{
    KeyCharMap map;
    // Every typed key but the keypad keys, whose characters the main keys
    // own, and the four keys that type nothing.
    const CharKeyMap& english = MakeEnglishCharMap();
    for (const auto& entry : english)
    {
        u16 unit = entry.first;
        // Menus show plain letters in lower case: 0x41 − 0x41 + 0x61 turns 'A' into 'a'.
        if (unit >= u'A' && unit <= u'Z')
            unit = static_cast<u16>(unit - u'A' + u'a');
        map.Insert(entry.second, unit);
    }
    map[Key::Backspace] = FunctionKeyUnit::DeleteCharacter;
    map.Insert(Key::Escape, FunctionKeyUnit::Escape);
    static const Key numpadDigits[10] = {Key::Numpad0, Key::Numpad1, Key::Numpad2, Key::Numpad3, Key::Numpad4,
                                         Key::Numpad5, Key::Numpad6, Key::Numpad7, Key::Numpad8, Key::Numpad9};
    // Several keys may share a character in this direction: Digit5 and Numpad5 both give '5'.
    for (u16 index = 0; index < 10; ++index)
        map.Insert(numpadDigits[index], static_cast<u16>(u'0' + index));
    map.Insert(Key::NumpadMinus, u'-');
    map.Insert(Key::NumpadPeriod, u'.');
    map.Insert(Key::NumpadEqual, u'=');
    map.Insert(Key::NumpadComma, u',');
    map.Insert(Key::NumpadDivide, u'/');
    // Units that lead to Key::Undefined are not carried back, as no single unit could stand for
    // it.
    for (u16 index = 0; index < 10; ++index)
        map.Insert(static_cast<Key>(static_cast<s32>(Key::F1) + index), static_cast<u16>(FunctionKeyUnit::F1 + index));
    map.Insert(Key::F11, 0xF70E);
    map.Insert(Key::F12, 0xF70F);
    map.Insert(Key::F13, 0xF710);
    map.Insert(Key::F14, 0xF711);
    map.Insert(Key::F15, 0xF712);
    map.Insert(Key::UpArrow, FunctionKeyUnit::UpArrow);
    map.Insert(Key::DownArrow, FunctionKeyUnit::DownArrow);
    map.Insert(Key::LeftArrow, FunctionKeyUnit::LeftArrow);
    map.Insert(Key::RightArrow, FunctionKeyUnit::RightArrow);
    map.Insert(Key::Insert, FunctionKeyUnit::Insert);
    map.Insert(Key::Delete, FunctionKeyUnit::Delete);
    map.Insert(Key::Home, FunctionKeyUnit::Home);
    map.Insert(Key::End, FunctionKeyUnit::End);
    map.Insert(Key::PageUp, FunctionKeyUnit::PageUp);
    map.Insert(Key::PageDown, FunctionKeyUnit::PageDown);
    return map;
}

// Holds only keys listed here; for others, such as Tab or the keypad digits, the shifted lookup
// answers false.
KeyCharMap MakeShiftedKeyCharMap()
{
    static const char16_t shiftedDigits[] = u"!@#$%^&*()";
    static const char16_t letters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    KeyCharMap map;
    // Index 2 puts '#' on Digit3. The last step, index 9, reaches Digit0 for ')' only if its value
    // follows Digit9's.
    for (u16 index = 0; index < 10; ++index)
        map.Insert(static_cast<Key>(static_cast<s32>(Key::Digit1) + index), static_cast<u16>(shiftedDigits[index]));
    // Binding the returned map to a const reference keeps it alive until the function ends.
    const CharKeyMap& english = MakeEnglishCharMap();
    for (u16 index = 0; index < 26; ++index)
        map.Insert(english.Find(static_cast<u16>(letters[index]))->second, static_cast<u16>(letters[index]));
    map.Insert(Key::LeftBracket, u'{');
    map.Insert(Key::RightBracket, u'}');
    map.Insert(Key::Semicolon, u':');
    map.Insert(Key::Apostrophe, u'"');
    map.Insert(Key::Grave, u'~');
    map.Insert(Key::Backslash, u'|');
    map.Insert(Key::Comma, u'<');
    map.Insert(Key::Period, u'>');
    map.Insert(Key::Slash, u'?');
    return map;
}

// This and the four functions below build their table on the first call, which C++ does once even
// when threads race, and return the same one afterwards. This also avoids depending on the order
// in which other static objects are set up.
const CharKeyMap& FunctionKeyMap()
{
    static const CharKeyMap map = MakeFunctionKeyMap();
    return map;
}

const CharKeyMap& EnglishCharMap()
{
    static const CharKeyMap map = MakeEnglishCharMap();
    return map;
}

const CharKeyMap& NumpadCharMap()
{
    static const CharKeyMap map = MakeNumpadCharMap();
    return map;
}

const KeyCharMap& KeyCharacterMap()
{
    static const KeyCharMap map = MakeKeyCharMap();
    return map;
}

const KeyCharMap& ShiftedKeyCharacterMap()
{
    static const KeyCharMap map = MakeShiftedKeyCharMap();
    return map;
}

// When nothing is found, `to` keeps the value the caller gave it.
template <class Map, class From, class To>
bool Look(const Map& map, From from, To& to)
{
    const auto found = map.Find(from);
    if (found == map.end())
        return false;
    to = found->second;
    return true;
}

} // namespace

// True does not promise a usable key: 0xF713 is found, but sets `key` to Key::Undefined. Callers
// have to check for both.
bool KeyboardMapping::FindFunctionKey(u16 codeUnit, Key& key)
{
    return Look(FunctionKeyMap(), codeUnit, key);
}

bool KeyboardMapping::FindEnglishCharKey(u16 codeUnit, Key& key)
{
    return Look(EnglishCharMap(), codeUnit, key);
}

// '5' gives Numpad5 here and Digit5 in FindEnglishCharKey, so the caller has to know where the key
// was pressed.
bool KeyboardMapping::FindNumpadCharKey(u16 codeUnit, Key& key)
{
    return Look(NumpadCharMap(), codeUnit, key);
}

bool KeyboardMapping::FindKeyCharacter(Key key, u16& codeUnit)
{
    return Look(KeyCharacterMap(), key, codeUnit);
}

bool KeyboardMapping::FindShiftedKeyCharacter(Key key, u16& codeUnit)
{
    return Look(ShiftedKeyCharacterMap(), key, codeUnit);
}

// Entries for Key::Undefined count too: 71 units from 0xF700 to 0xF746, plus Escape and Backspace,
// make 73.
u32 KeyboardMapping::GetFunctionKeyCount()
{
    return FunctionKeyMap().GetSize();
}

u32 KeyboardMapping::GetEnglishCharCount()
{
    return EnglishCharMap().GetSize();
}

// Equal to GetEnglishCharCount, 58, since the numpad table only replaces values.
u32 KeyboardMapping::GetNumpadCharCount()
{
    return NumpadCharMap().GetSize();
}

u32 KeyboardMapping::GetKeyCharacterCount()
{
    return KeyCharacterMap().GetSize();
}

u32 KeyboardMapping::GetShiftedKeyCharacterCount()
{
    return ShiftedKeyCharacterMap().GetSize();
}

bool KeyboardMapping::IsMenuFunctionKey(Key key)
{
    // Only F1 to F10 are tested as a range; F11 to F15 are compared singly, so their values need
    // not follow on.
    const s32 code = static_cast<s32>(key);
    return (code >= static_cast<s32>(Key::F1) && code <= static_cast<s32>(Key::F10)) || key == Key::F11 ||
           key == Key::F12 || key == Key::F13 || key == Key::F14 || key == Key::F15;
}

} // namespace VARO
