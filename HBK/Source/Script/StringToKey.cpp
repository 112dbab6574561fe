/*
 * One table, built from a constant list, translates key names to keys without regard to case and
 * keys back to one preferred name. The constructor fills the name map first and derives the
 * reverse map from it. Lookups go through a single shared instance that is constant once built,
 * and the names it hands out are string literals that callers must not free.
 */
#include "Script/StringToKey.h"

#include "Base/CString.h"

namespace VARO {

namespace {

// The maps keep the name pointer rather than a copy of the text, so names must live as long as the
// program, as literals do.
struct KeyName
{
    const char* name;
    Key key;
};

// In code order; a key's second name follows its first.
constexpr KeyName kKeyNames[] = {
    {"Undefined", Key::Undefined},
    {"Escape", Key::Escape},
    {"1", Key::Digit1},
    {"2", Key::Digit2},
    {"3", Key::Digit3},
    {"4", Key::Digit4},
    {"5", Key::Digit5},
    {"6", Key::Digit6},
    {"7", Key::Digit7},
    {"8", Key::Digit8},
    {"9", Key::Digit9},
    {"0", Key::Digit0},
    {"Minus", Key::Minus},
    {"-", Key::Minus},
    {"Equal", Key::Equal},
    {"=", Key::Equal},
    {"Backspace", Key::Backspace},
    {"Tab", Key::Tab},
    {"Q", Key::Q},
    {"W", Key::W},
    {"E", Key::E},
    {"R", Key::R},
    {"T", Key::T},
    {"Y", Key::Y},
    {"U", Key::U},
    {"I", Key::I},
    {"O", Key::O},
    {"P", Key::P},
    {"LeftBracket", Key::LeftBracket},
    {"[", Key::LeftBracket},
    {"RightBracket", Key::RightBracket},
    {"]", Key::RightBracket},
    {"Return", Key::Return},
    {"A", Key::A},
    {"S", Key::S},
    {"D", Key::D},
    {"F", Key::F},
    {"G", Key::G},
    {"H", Key::H},
    {"J", Key::J},
    {"K", Key::K},
    {"L", Key::L},
    {"Semicolon", Key::Semicolon},
    {";", Key::Semicolon},
    {"Apostrophe", Key::Apostrophe},
    {"'", Key::Apostrophe},
    {"Grave", Key::Grave},
    {"`", Key::Grave},
    {"Shift", Key::Shift},
    {"Backslash", Key::Backslash},
    {"\\", Key::Backslash},
    {"Z", Key::Z},
    {"X", Key::X},
    {"C", Key::C},
    {"V", Key::V},
    {"B", Key::B},
    {"N", Key::N},
    {"M", Key::M},
    {"Comma", Key::Comma},
    {",", Key::Comma},
    {"Period", Key::Period},
    {".", Key::Period},
    {"Slash", Key::Slash},
    {"/", Key::Slash},
    {"NumpadMultiply", Key::NumpadMultiply},
    {"Alt", Key::Alt},
    {"Space", Key::Space},
    {"CapsLock", Key::CapsLock},
    {"F1", Key::F1},
    {"F2", Key::F2},
    {"F3", Key::F3},
    {"F4", Key::F4},
    {"F5", Key::F5},
    {"F6", Key::F6},
    {"F7", Key::F7},
    {"F8", Key::F8},
    {"F9", Key::F9},
    {"F10", Key::F10},
    {"NumLock", Key::NumLock},
    {"ScrollLock", Key::ScrollLock},
    {"Numpad7", Key::Numpad7},
    {"Numpad8", Key::Numpad8},
    {"Numpad9", Key::Numpad9},
    {"NumpadMinus", Key::NumpadMinus},
    {"Numpad4", Key::Numpad4},
    {"Numpad5", Key::Numpad5},
    {"Numpad6", Key::Numpad6},
    {"NumpadPlus", Key::NumpadPlus},
    {"Numpad1", Key::Numpad1},
    {"Numpad2", Key::Numpad2},
    {"Numpad3", Key::Numpad3},
    {"Numpad0", Key::Numpad0},
    {"NumpadPeriod", Key::NumpadPeriod},
    {"F11", Key::F11},
    {"F12", Key::F12},
    {"F13", Key::F13},
    {"F14", Key::F14},
    {"F15", Key::F15},
    {"NumpadEqual", Key::NumpadEqual},
    {"At", Key::At},
    {"@", Key::At},
    {"Colon", Key::Colon},
    {":", Key::Colon},
    {"Underline", Key::Underline},
    {"_", Key::Underline},
    {"NumpadEnter", Key::NumpadEnter},
    {"NumpadComma", Key::NumpadComma},
    {"NumpadDivide", Key::NumpadDivide},
    {"Home", Key::Home},
    {"UpArrow", Key::UpArrow},
    {"PageUp", Key::PageUp},
    {"LeftArrow", Key::LeftArrow},
    {"RightArrow", Key::RightArrow},
    {"End", Key::End},
    {"DownArrow", Key::DownArrow},
    {"PageDown", Key::PageDown},
    {"Insert", Key::Insert},
    {"Delete", Key::Delete},
    // The Command key (Ctrl on Linux), which menu shortcuts use; the
    // keyboard's Control key (Key::Command) has no name.
    {"Command", Key::MacCommand},
};

} // namespace

// Forces construction during static initialisation, before any thread runs.
const StringToKey& StringToKey::builtAtStart = StringToKey::Get();

// Orders names by their text, not by pointer address; otherwise a name read from a layout would
// not match the literal in the list. Names that differ only in case are one entry, so "shift"
// finds "Shift".
bool StringToKey::Pred::operator()(const char* a, const char* b) const
{
    return StrICmp(a, b) < 0;
}

StringToKey::StringToKey()
{
    // Assigning through the index means that a name listed twice, even in different case, ends up
    // with the key of its last entry.
    for (const KeyName& entry : kKeyNames)
        nameToKey[entry.name] = entry.key;
    // The longest name is canonical; of names of one length, the last in
    // the map's order.
    for (const auto& [name, key] : nameToKey)
    {
        // Minus has the names "-" and "Minus". If "-" is met first, 1 <= 5 replaces it; if "Minus"
        // is met first, 5 <= 1 fails and it stays. The result is "Minus" in either order.
        const char** canonical = keyToName.Lookup(key);
        if (canonical == nullptr)
            keyToName.Insert(key, name);
        else if (StrLen(*canonical) <= StrLen(name))
            *canonical = name;
    }
}

const StringToKey& StringToKey::Get()
{
    // Built on the first call, exactly once even with several threads. Static initialisers
    // elsewhere may therefore call in early, as the list it reads is a compile-time constant.
    static const StringToKey table;
    return table;
}

// Undefined is the answer for null, for an unknown name and for the name "Undefined" itself, so
// callers cannot tell these apart.
Key StringToKey::NameToKey(const char* name)
{
    // Null must be caught here, since the lookup would pass it to the string comparison.
    if (name == nullptr)
        return Key::Undefined;
    const StringToKey& table = Get();
    const Key* key = table.nameToKey.Lookup(name);
    return key != nullptr ? *key : Key::Undefined;
}

// Returns null for a key that has no entry in the list. Key::Undefined has one and yields
// "Undefined", so a non-null result does not prove a real key.
const char* StringToKey::KeyToName(Key key)
{
    const char* const* name = Get().keyToName.Lookup(key);
    return name != nullptr ? *name : nullptr;
}

} // namespace VARO
