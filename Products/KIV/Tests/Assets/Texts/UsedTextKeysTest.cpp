/*
 * Checks that the keys named as literals in the program have an entry in the English table. The
 * first test runs the key finders on small snippets with known results, since the second can only
 * report keys that those finders see. The second parses the table, collects the uses from the
 * source tree and lists the keys that are absent, with their files.
 */
#include "ShippedTexts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace VARO::TextsTest {
namespace {

// One snippet, the finder to run on it and the keys it must return; an empty list means the finder
// must not take anything from the snippet.
struct CollectorCase
{
    const char* name;
    std::vector<std::string> (*keysOf)(const std::string&);
    const char* text;
    std::vector<std::string> keys;
};

// The ways the program names a key; a form the collector misses would let a key
// without English text through.
const CollectorCase CollectorCases[] = {
    {"plain look-up",
     &KeysOfCppSource,
     R"(LocalizedString(String("SETUPERRORTITLE")).GetText();)",
     {"SETUPERRORTITLE"}},
    {"look-up of a literal", &KeysOfCppSource, R"(const LocalizedString title("OK");)", {"OK"}},
    {"sentence key",
     &KeysOfCppSource,
     R"(return Fail(17, "Could not open Assets directory");)",
     {"Could not open Assets directory"}},
    {"helper that localises",
     &KeysOfCppSource,
     R"(Fill(localize(String("TOTAL BRICKS INFO")), n); LocalizedText("AND"); Localized("OK");)",
     {"TOTAL BRICKS INFO", "AND", "OK"}},
    {"key made at run time", &KeysOfCppSource, R"(LocalizedString(key); LocalizedString(String(name));)", {}},
    {"other literals", &KeysOfCppSource, R"(String localisedKey("designname_"); Failed(1, "x");)", {}},
    {"layout attribute",
     &KeysOfLayout,
     R"(<Button locText="OK"/><Text name="a" locText = 'PREFERENCES' />)",
     {"OK", "PREFERENCES"}},
    {"script call",
     &KeysOfScript,
     R"(local a = base.GetLocText("YES") .. GetLocText('NO') .. GetLocText "RETRY")",
     {"YES", "NO", "RETRY"}},
    {"script key made at run time", &KeysOfScript, R"(base.GetLocText(name))", {}},
};

TEST(UsedTextKeysTest, CollectorFindsEveryWayOfNamingAKey)
{
    for (const CollectorCase& c : CollectorCases)
    {
        const std::vector<std::string> found = c.keysOf(c.text);
        // Multisets ignore the order, which for C++ sources follows the forms rather than the
        // text, but still count a key found twice.
        EXPECT_EQ(std::multiset<std::string>(found.begin(), found.end()),
                  std::multiset<std::string>(c.keys.begin(), c.keys.end()))
            << c.name;
    }
}

TEST(UsedTextKeysTest, EveryKeyUsedHasAnEnglishText)
{
    ShippedTextMap texts;
    std::string error;
    ASSERT_TRUE(ParseTexts(ReadNativeFile(EnglishSourcePath()), texts, error)) << error;

    const std::vector<KeyUse> uses = CollectUsedKeys();
    // Without any uses the loop below would find nothing missing and the test would pass without
    // checking a key.
    ASSERT_FALSE(uses.empty()) << "no look-up found: the collector no longer sees the sources";
    // The set sorts the report and drops repeats within a file; a key missing in two files still
    // gives two lines.
    std::set<std::string> missing;
    for (const KeyUse& use : uses)
    {
        // Both sides are folded, so "Could not open Assets directory" is sought as "COULD NOT OPEN
        // ASSETS DIRECTORY".
        if (texts.count(FoldKey(use.key)) == 0)
            missing.insert("\"" + use.key + "\" (" + use.file + ")");
    }
    std::string list;
    for (const std::string& entry : missing)
        list += "\n  " + entry;
    EXPECT_TRUE(missing.empty()) << "keys without English text in " << EnglishSourcePath() << ":" << list;
}

} // namespace
} // namespace VARO::TextsTest
