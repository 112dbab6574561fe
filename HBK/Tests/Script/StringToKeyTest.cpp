/*
 * Checks the table that links key names and key codes, in both directions and in size. Two small
 * helpers turn keys into plain integers and missing names into a marker text, so the cases are
 * tables of literals and a mismatch prints readably. The last test derives the size from the
 * lookups alone, by probing a range of codes and then single characters.
 */
#include "Script/StringToKey.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

namespace VARO {
namespace {

s32 CodeOf(const char* name)
{
    return static_cast<s32>(StringToKey::NameToKey(name));
}

std::string NameOf(s32 code)
{
    const char* name = StringToKey::KeyToName(static_cast<Key>(code));
    return name != nullptr ? name : "<none>";
}

TEST(StringToKeyTest, NamesMapToCodesWithoutCase)
{
    struct Case
    {
        const char* name;
        s32 code;
    };
    // Unknown, partial and overlong names give 0, which is also the code of "Undefined", so a
    // result of 0 does not tell the two apart.
    const Case cases[] = {
        {"Escape", 1},    {"escape", 1}, {"ESCAPE", 1},    {"eScApE", 1},    {"numpadenter", 156},
        {"1", 2},         {"0", 11},     {"-", 12},        {"Minus", 12},    {"\\", 43},
        {"@", 145},       {"`", 41},     {"'", 40},        {"Alt", 56},      {"Command", 221},
        {"command", 221}, {"F15", 102},  {"Delete", 211},  {"Undefined", 0}, {"", 0},
        {"Control", 0},   {"Ctrl", 0},   {"Command+S", 0}, {"Minu", 0},      {"Minuss", 0},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(CodeOf(testCase.name), testCase.code);
    }
    EXPECT_EQ(StringToKey::NameToKey(nullptr), Key::Undefined);
}

TEST(StringToKeyTest, TheLongestNameIsCanonical)
{
    struct Case
    {
        s32 code;
        const char* name;
    };
    // Several names may share a code: 12 is reached by "-" and "Minus", and the longer one comes
    // back.
    const Case cases[] = {
        {0, "Undefined"}, {12, "Minus"},   {43, "Backslash"}, {145, "At"},     {41, "Grave"},
        {11, "0"},        {30, "A"},       {221, "Command"},  {29, "<none>"},  {54, "<none>"},
        {84, "<none>"},   {212, "<none>"}, {-1, "<none>"},    {144, "<none>"}, {56, "Alt"},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.code);
        EXPECT_EQ(NameOf(testCase.code), testCase.name);
    }
}

TEST(StringToKeyTest, HoldsOneHundredNineteenNamesForOneHundredFiveCodes)
{
    std::set<s32> codes;
    for (s32 code = -1; code <= 300; ++code)
    {
        if (StringToKey::KeyToName(static_cast<Key>(code)) != nullptr)
            codes.insert(code);
    }
    EXPECT_EQ(codes.size(), 105u);

    // The canonical names, and the punctuation characters that are second
    // names of keys with a word for a name.
    std::set<std::string> names;
    for (s32 code : codes)
    {
        const char* name = StringToKey::KeyToName(static_cast<Key>(code));
        EXPECT_EQ(CodeOf(name), code) << name;
        names.insert(name);
    }
    // Letters and digits are skipped because lookup ignores case: "a" would join "A" as a second
    // spelling of one name. The set drops repeats, so 14 characters must add something new to the
    // 105 canonical names.
    for (char character = 0x21; character < 0x7F; ++character)
    {
        const char text[] = {character, 0};
        if (std::isalnum(static_cast<unsigned char>(character)) == 0 && CodeOf(text) != 0)
            names.insert(text);
    }
    EXPECT_EQ(names.size(), 119u);
}

} // namespace
} // namespace VARO
