/*
 * Checks MatchWildcard against a table of patterns and names, with the expected answer beside each
 * pair, and prints the pair that fails.
 */
#include "Storage/MatchWildcard.h"

#include <gtest/gtest.h>

namespace VARO {
namespace {

struct WildcardCase
{
    const char* pattern;
    const char* name;
    bool matches;
};

TEST(MatchWildcardTest, FollowsTheFirstOccurrenceRule)
{
    // A star stops at the first place the text after it fits: *a meets the first a of banana, nana
    // is left over, and the match fails.
    const WildcardCase cases[] = {
        {"", "", true},           {"", "a", false},
        {"*", "", true},          {"*", "anything", true},
        {"abc", "ABC", true},     {"abc", "abcd", false},
        {"a*", "a", true},        {"*a", "ba", true},
        {"*a", "banana", false},  {"a*c", "abc", true},
        {"a*c", "ac", true},      {"a*c", "acb", false},
        {"*.b", "a.b.b", false},  {"*.xml", "Materials.xml", true},
        {"*.xml", "a.XML", true}, {"B*", "brick", true},
        {"b*", "a", false},       {"ab*", "a", false},
    };
    for (const WildcardCase& c : cases)
        EXPECT_EQ(MatchWildcard(String(c.name), String(c.pattern)), c.matches)
            << "pattern '" << c.pattern << "' name '" << c.name << "'";
}

} // namespace
} // namespace VARO
