/*
 * Checks the lookups between typed UTF-16 units and Key values in both directions. Typed units go
 * through the English, numpad and function key tables, and the way back goes from a Key to the
 * character a menu shows, plain or shifted. Each lookup reports success as a bool and hands its
 * result out through a reference. The tests therefore seed that variable first, to tell a written
 * result from a leftover one.
 */
#include "Platform/Qt/KeyboardMapping.h"

#include <gtest/gtest.h>

namespace VARO {
namespace {

// The other tests only sample the tables, so these totals are what notices an entry lost or added
// elsewhere. A deliberate change to a table needs its number changed here too.
TEST(KeyboardMappingTest, TablesHoldTheirFullSets)
{
    EXPECT_EQ(KeyboardMapping::GetFunctionKeyCount(), 73u);
    EXPECT_EQ(KeyboardMapping::GetEnglishCharCount(), 58u);
    EXPECT_EQ(KeyboardMapping::GetNumpadCharCount(), 58u);
    EXPECT_EQ(KeyboardMapping::GetKeyCharacterCount(), 99u);
    EXPECT_EQ(KeyboardMapping::GetShiftedKeyCharacterCount(), 45u);
}

TEST(KeyboardMappingTest, TypedCharactersFindTheirKeys)
{
    // Both tables know the same units here but may name different keys: '1' is Digit1 in the
    // English table and Numpad1 in the numpad table, while '+' gives NumpadPlus in both.
    const struct
    {
        u16 unit;
        Key english;
        Key numpad;
    } cases[] = {
        {u'A', Key::A, Key::A},
        {u'B', Key::B, Key::B},
        {u'1', Key::Digit1, Key::Numpad1},
        {u'0', Key::Digit0, Key::Numpad0},
        {u'@', Key::At, Key::At}, // Shift+2 on a US layout
        {u':', Key::Colon, Key::Colon},
        {u'_', Key::Underline, Key::Underline},
        {u'+', Key::NumpadPlus, Key::NumpadPlus},
        {u'*', Key::NumpadMultiply, Key::NumpadMultiply},
        {u'-', Key::Minus, Key::NumpadMinus},
        {u'=', Key::Equal, Key::NumpadEqual},
        {u',', Key::Comma, Key::NumpadComma},
        {u'.', Key::Period, Key::NumpadPeriod},
        {u'/', Key::Slash, Key::NumpadDivide},
        {0x0003, Key::NumpadEnter, Key::NumpadEnter},
        {0x000D, Key::Return, Key::Return},
        {0xF73E, Key::Backspace, Key::Backspace},
    };
    for (const auto& testCase : cases)
    {
        // No case expects Undefined, so a lookup that returned true without writing its key would
        // fail below.
        Key english = Key::Undefined;
        Key numpad = Key::Undefined;
        ASSERT_TRUE(KeyboardMapping::FindEnglishCharKey(testCase.unit, english)) << testCase.unit;
        ASSERT_TRUE(KeyboardMapping::FindNumpadCharKey(testCase.unit, numpad)) << testCase.unit;
        EXPECT_EQ(english, testCase.english) << testCase.unit;
        EXPECT_EQ(numpad, testCase.numpad) << testCase.unit;
    }
    // A failed lookup must leave the caller's key alone, which the check after the loop proves.
    // Lower-case 'a' has no entry although 'A' has one.
    Key key = Key::Escape;
    for (const u16 untyped : {u16(u'!'), u16(u'a'), u16(0x00E9)})
        EXPECT_FALSE(KeyboardMapping::FindEnglishCharKey(untyped, key)) << untyped;
    EXPECT_EQ(key, Key::Escape);
}

TEST(KeyboardMappingTest, FunctionKeysIncludingThoseWithoutAProgramKey)
{
    // A unit can be known and still have no Key: 0xF713 is found and yields Undefined. That
    // differs from 0xF747 below, where the lookup itself returns false.
    const struct
    {
        u16 unit;
        Key key;
    } cases[] = {
        {0xF700, Key::UpArrow},    {0xF701, Key::DownArrow}, {0xF703, Key::RightArrow}, {0xF704, Key::F1},
        {0xF70D, Key::F10},        {0xF70E, Key::F11},       {0xF712, Key::F15},        {0xF713, Key::Undefined},
        {0xF726, Key::Undefined},  {0xF728, Key::Delete},    {0xF72A, Key::Undefined},  {0xF72D, Key::PageDown},
        {0xF72F, Key::ScrollLock}, {0xF731, Key::SysRq},     {0xF734, Key::Stop},       {0xF746, Key::Undefined},
        {0x001B, Key::Escape},     {0x007F, Key::Backspace},
    };
    for (const auto& testCase : cases)
    {
        // Seeded with a key that no case expects, so that Undefined has to be written by the
        // lookup.
        Key key = Key::A;
        ASSERT_TRUE(KeyboardMapping::FindFunctionKey(testCase.unit, key)) << testCase.unit;
        EXPECT_EQ(key, testCase.key) << testCase.unit;
    }
    Key key = Key::A;
    EXPECT_FALSE(KeyboardMapping::FindFunctionKey(0xF747, key));
    EXPECT_FALSE(KeyboardMapping::FindFunctionKey(u'A', key));
}

TEST(KeyboardMappingTest, MenusShowKeysAsCharacters)
{
    const struct
    {
        Key key;
        // An int holds every u16 unit and -1 besides, so the mark for a missing entry can't
        // collide with a real character.
        int plain;   // -1: no entry
        int shifted; // -1: no entry
    } cases[] = {
        {Key::S, u's', u'S'},          {Key::Digit2, u'2', u'@'},        {Key::Digit0, u'0', u')'},
        {Key::Minus, u'-', -1},        {Key::Equal, u'=', -1},           {Key::Apostrophe, u'\'', u'"'},
        {Key::F5, 0xF708, -1},         {Key::F13, 0xF710, -1},           {Key::Numpad7, u'7', -1},
        {Key::NumpadEnter, 0x0003, -1}, {Key::Backspace, 0xF73E, -1},    {Key::Escape, 0x001B, -1},
        {Key::PageUp, 0xF72C, -1},     {Key::ScrollLock, -1, -1},        {Key::SysRq, -1, -1},
        {Key::Stop, -1, -1},           {Key::Undefined, -1, -1},         {Key::MacCommand, -1, -1},
    };
    for (const auto& testCase : cases)
    {
        // Both lookups share this variable, so its value is compared only where an entry is
        // expected. Digit2 first gives '2' and then '@'; Minus gives '-' and then fails the
        // shifted lookup.
        u16 unit = 0;
        EXPECT_EQ(KeyboardMapping::FindKeyCharacter(testCase.key, unit), testCase.plain >= 0)
            << static_cast<int>(testCase.key);
        if (testCase.plain >= 0)
        {
            EXPECT_EQ(unit, testCase.plain) << static_cast<int>(testCase.key);
        }
        EXPECT_EQ(KeyboardMapping::FindShiftedKeyCharacter(testCase.key, unit), testCase.shifted >= 0)
            << static_cast<int>(testCase.key);
        if (testCase.shifted >= 0)
        {
            EXPECT_EQ(unit, testCase.shifted) << static_cast<int>(testCase.key);
        }
    }
}

TEST(KeyboardMappingTest, OnlyF1ToF15AreMenuFunctionKeys)
{
    for (const Key key : {Key::F1, Key::F10, Key::F11, Key::F12, Key::F13, Key::F15})
        EXPECT_TRUE(KeyboardMapping::IsMenuFunctionKey(key)) << static_cast<int>(key);
    for (const Key key : {Key::Escape, Key::NumLock, Key::Numpad7, Key::S, Key::Undefined})
        EXPECT_FALSE(KeyboardMapping::IsMenuFunctionKey(key)) << static_cast<int>(key);
}

} // namespace
} // namespace VARO
