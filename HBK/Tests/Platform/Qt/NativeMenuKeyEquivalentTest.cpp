/*
 * Checks how a key and its modifiers become a menu shortcut: a character, a modifier mask and a Qt
 * key sequence. The characters come from two lookup functions handed to the constructor, so small
 * tables of the test's own replace the real keyboard mapping.
 */
#include "Platform/Qt/NativeMenuKeyEquivalent.h"

#include <gtest/gtest.h>

#include <map>

namespace VARO {
namespace {

// A few entries of the keyboard mapping's two tables.
constexpr u32 kDigit1 = 2;
constexpr u32 kMinus = 12;
constexpr u32 kS = 31;
constexpr u32 kF5 = 63;
constexpr u32 kScrollLock = 70;
constexpr u32 kUpArrow = 200;

NativeMenuKeyCharacters TestCharacters()
{
    // Static because the returned functions keep references to the two maps after this function
    // has ended.
    static const std::map<u32, char16_t> unshifted{
        {kDigit1, u'1'}, {kMinus, u'-'}, {kS, u's'}, {kF5, 0xF708}, {kUpArrow, 0xF700}};
    // Minus has no shifted character here, which sets up the fallback case below. ScrollLock is in
    // neither map.
    static const std::map<u32, char16_t> shifted{{kDigit1, u'!'}, {kS, u'S'}};
    auto lookup = [](const std::map<u32, char16_t>& map) {
        return [&map](u32 key, char16_t& character) {
            const auto found = map.find(key);
            if (found == map.end())
                return false;
            character = found->second;
            return true;
        };
    };
    return {lookup(unshifted), lookup(shifted)};
}

TEST(NativeMenuKeyEquivalentTest, CharacterMaskAndQtShortcut)
{
    constexpr u32 command = 1, shift = 2, option = 4;
    constexpr u32 commandMask = NativeMenuKeyEquivalent::kCommandMask;
    constexpr u32 optionMask = NativeMenuKeyEquivalent::kOptionMask;
    constexpr u32 shiftMask = NativeMenuKeyEquivalent::kShiftMask;
    struct Case
    {
        const char* name;
        u32 key;
        u32 modifiers;
        char16_t character;
        u32 mask;
        const char* shortcut;
    };
    // A shifted character already contains Shift: S with Shift becomes 'S' and the mask holds
    // Command alone. Minus finds no shifted character, so it stays '-' and the mask keeps Shift.
    // In the Qt text a letter still needs "Shift+" because "Ctrl+S" is the plain key, while '!'
    // speaks for itself.
    const Case cases[] = {
        {"Command+S", kS, command, u's', commandMask, "Ctrl+S"},
        {"Command+Shift+S: the shifted character", kS, command | shift, u'S', commandMask, "Ctrl+Shift+S"},
        {"Command+Shift+Minus: no shifted character", kMinus, command | shift, u'-', commandMask | shiftMask,
         "Ctrl+Shift+-"},
        {"Command+Shift+1", kDigit1, command | shift, u'!', commandMask, "Ctrl+!"},
        {"Option+Command+1", kDigit1, command | option, u'1', commandMask | optionMask, "Ctrl+Alt+1"},
        {"F5", kF5, 0, 0xF708, 0, "F5"},
        {"Up arrow", kUpArrow, command, 0xF700, commandMask, "Ctrl+Up"},
        {"ScrollLock has none", kScrollLock, command, 0, 0, ""},
        {"Undefined has none", 0, command | shift, 0, 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const NativeMenuKeyEquivalent equivalent(c.key, c.modifiers, TestCharacters());
        EXPECT_EQ(equivalent.GetCharacter(), c.character);
        EXPECT_EQ(equivalent.GetModifierMask(), c.mask);
        // PortableText doesn't depend on the user's language, so the expected texts hold on any
        // machine.
        EXPECT_EQ(equivalent.ToKeySequence().toString(QKeySequence::PortableText).toStdString(), c.shortcut);
    }
    // Without lookup functions even a key with a known character yields an empty equivalent.
    EXPECT_TRUE(NativeMenuKeyEquivalent(kS, command, NativeMenuKeyCharacters()).IsEmpty());
}

} // namespace
} // namespace VARO
