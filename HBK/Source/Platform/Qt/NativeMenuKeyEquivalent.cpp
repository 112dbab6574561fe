/*
 * Translates a menu item's key and modifiers into a Qt shortcut in two steps. The constructor
 * looks the key up in the keyboard mapping and stores a character with a modifier mask;
 * ToKeySequence then turns that pair into a Qt key. A key without a character, or a character
 * without a Qt key, ends as an empty sequence, which means no shortcut.
 */
#include "Platform/Qt/NativeMenuKeyEquivalent.h"

#include "Base/Key.h"

namespace VARO {

namespace {

// A mapping that was not set counts as not knowing the key.
bool Lookup(const std::function<bool(u32, char16_t&)>& map, u32 key, char16_t& character)
{
    return map && map(key, character);
}

struct SpecialCharacter
{
    char16_t character;
    int qtKey;
};

// The characters that stand for keys without a printable character.
constexpr SpecialCharacter kSpecialCharacters[] = {
    {0x001B, Qt::Key_Escape}, {0xF73E, Qt::Key_Backspace}, {0x0009, Qt::Key_Tab},
    {0x000D, Qt::Key_Return}, {0x0003, Qt::Key_Enter},     {0xF700, Qt::Key_Up},
    {0xF701, Qt::Key_Down},   {0xF702, Qt::Key_Left},      {0xF703, Qt::Key_Right},
    {0xF727, Qt::Key_Insert}, {0xF728, Qt::Key_Delete},    {0xF729, Qt::Key_Home},
    {0xF72B, Qt::Key_End},    {0xF72C, Qt::Key_PageUp},    {0xF72D, Qt::Key_PageDown},
};

constexpr char16_t kFirstFunctionKey = 0xF704; // F1
constexpr char16_t kLastFunctionKey = 0xF712;  // F15

// The Qt key of a character, and whether the character itself implies Shift
// (an upper-case letter: Qt names letters by one key whatever the case).
int QtKeyOf(char16_t character, bool& impliesShift)
{
    impliesShift = false;
    for (const SpecialCharacter& special : kSpecialCharacters)
    {
        if (special.character == character)
            return special.qtKey;
    }
    // Qt numbers its function keys in sequence, so the offset carries over: 0xF708 is 4 past the
    // first and gives Key_F1 + 4, which is F5.
    if (character >= kFirstFunctionKey && character <= kLastFunctionKey)
        return Qt::Key_F1 + (character - kFirstFunctionKey);
    if (character >= u'a' && character <= u'z')
        return Qt::Key_A + (character - u'a');
    if (character >= u'A' && character <= u'Z')
    {
        impliesShift = true;
        return Qt::Key_A + (character - u'A');
    }
    // Qt's keys for the other printable ASCII characters are their codes.
    if (character >= 0x20 && character < 0x7F)
        return character;
    // Zero tells ToKeySequence that there is no key, as for a character outside ASCII that the
    // table and the function key range do not cover.
    return 0;
}

} // namespace

NativeMenuKeyEquivalent::NativeMenuKeyEquivalent(u32 key, u32 keyModifiers, const NativeMenuKeyCharacters& characters)
{
    if ((keyModifiers & KeyModifierCommand) != 0)
        modifierMask |= kCommandMask;
    if ((keyModifiers & KeyModifierOption) != 0)
        modifierMask |= kOptionMask;
    char16_t found = 0;
    if ((keyModifiers & KeyModifierShift) != 0)
    {
        // A shifted character already carries Shift, so the mask leaves it out: "S" gets Shift
        // back through impliesShift, while "!" is named by its own key. Only when the mapping has
        // no shifted character is the plain one taken and Shift recorded in the mask.
        if (Lookup(characters.shifted, key, found))
            character = found;
        else if (Lookup(characters.unshifted, key, found))
        {
            character = found;
            modifierMask |= kShiftMask;
        }
    }
    else if (Lookup(characters.unshifted, key, found))
    {
        character = found;
    }
    // Keeps the rule that without a character there are no modifiers either.
    if (character == 0)
        modifierMask = 0;
}

QKeySequence NativeMenuKeyEquivalent::ToKeySequence() const
{
    bool impliesShift = false;
    const int qtKey = QtKeyOf(character, impliesShift);
    if (qtKey == 0)
        return QKeySequence();
    Qt::KeyboardModifiers modifiers;
    if ((modifierMask & kCommandMask) != 0)
        modifiers |= Qt::ControlModifier;
    if ((modifierMask & kOptionMask) != 0)
        modifiers |= Qt::AltModifier;
    // Shift comes from either source. The character "S" with the command mask gives Ctrl+Shift+S,
    // and "s" with the same mask gives Ctrl+S.
    if ((modifierMask & kShiftMask) != 0 || impliesShift)
        modifiers |= Qt::ShiftModifier;
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(qtKey)));
}

} // namespace VARO
