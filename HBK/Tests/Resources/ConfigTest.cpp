/*
 * Pins down the INI-style text rules of Config: how bytes become sections and keys, how these are
 * written back, and how files are loaded, saved and held open. The ConfigTest cases work in memory
 * through ParseBytes and ToBytes, while the ConfigFileTest cases go through Load and Save in a
 * temporary folder. Names of sections and keys match without regard to case, and keys placed
 * before any header belong to the section with the empty name. Small helpers turn a lookup into a
 * plain string or count, so that an expectation fits on one line.
 */
#include "Resources/Config.h"

#include "Base/TextEncoding.h"
#include "Storage/ReadFileToAString.h"
#include "Support/TraceLines.h"
#include "TemporaryFolder.h"
#include "Support/TestText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace VARO {
namespace {

String Utf8(const char* text)
{
    return DecodeString(TextEncoding::UTF8, text, static_cast<u32>(std::strlen(text)));
}

// Keeps three outcomes apart: "<missing>" for an absent key, an empty string for a key without a
// value, and "unset" if GetValue reports success without writing the value.
std::string Value(const Config& config, const char* section, const char* key)
{
    String value("unset");
    if (!config.GetValue(String(section), String(key), value))
        return "<missing>";
    return ToStd(value);
}

// A missing section counts as 0, the same as one without keys.
u32 KeyCount(const Config& config, const char* section)
{
    const Config::Section* found = config.FindSection(String(section));
    return found != nullptr ? found->GetKeys().GetSize() : 0;
}

// The length comes from the string, not from a terminator, so the zero bytes of UTF-16 text get
// through.
void Parse(Config& config, const std::string& text)
{
    config.ParseBytes(text.data(), static_cast<u32>(text.size()));
}

TEST(ConfigTest, CommentStyles)
{
    Config config;
    // The block comment spans two lines, and REM counts as a comment when a space follows it.
    // "rem: x" is therefore no comment but a key without '=', stored whole with an empty value,
    // and it is the only key left.
    Parse(config, "; note\r\n// note\r\n/* a,\r\n b */\r\nREM note\r\nrem: x\r\n");
    EXPECT_EQ(KeyCount(config, ""), 1u);
    EXPECT_EQ(Value(config, "", "rem: x"), "");
}

// A comment is dropped only where the value would begin. Once the value has started, "; tail" is
// part of it.
TEST(ConfigTest, ValuesKeepInnerCommentsAndLoseLeadingOnes)
{
    Config config;
    Parse(config, "key = value ; tail\nother = /* lead */ v\nempty= ;x\nnext=1\n");
    EXPECT_EQ(Value(config, "", "key"), "value ; tail");
    EXPECT_EQ(Value(config, "", "other"), "v");
    // A comment right after '=' leaves the value empty; the next line is its own key.
    EXPECT_EQ(Value(config, "", "empty"), "");
    EXPECT_EQ(Value(config, "", "next"), "1");
}

TEST(ConfigTest, SectionsAndKeysMatchWithoutCase)
{
    Config config;
    // The later A=2 overwrites a=1, and [main] reopens [ Main ] instead of starting a section.
    // Main thus holds a, flag and c, three keys, and keeps its first spelling without the padding.
    Parse(config, "top=1\n[ Main ]\na=1\nA=2\nflag\n[Other]\nb=3\n[main]\nc=4\n");
    EXPECT_EQ(Value(config, "", "top"), "1");
    EXPECT_EQ(Value(config, "MAIN", "a"), "2");
    EXPECT_EQ(KeyCount(config, "Main"), 3u);
    EXPECT_EQ(Value(config, "main", "flag"), "");
    EXPECT_EQ(Value(config, "main", "C"), "4");
    EXPECT_EQ(ToStd(config.GetSections().GetFirst()->GetName()), "");
    EXPECT_EQ(ToStd((*std::next(config.GetSections().begin()))->GetName()), "Main");
}

TEST(ConfigTest, MalformedLinesAreSkippedAlone)
{
    Config config;
    // A header without its closing bracket does not change the current section, so "after" lands
    // in the unnamed one. The two lines with an empty key name are dropped, which leaves two keys
    // there. The last line needs no line break.
    Parse(config, "[broken\nafter=1\n=novalue\n  = x\nlast=2\n[ok]\nk=v");
    EXPECT_EQ(Value(config, "", "after"), "1");
    EXPECT_EQ(Value(config, "", "last"), "2");
    EXPECT_EQ(KeyCount(config, ""), 2u);
    EXPECT_EQ(Value(config, "ok", "k"), "v");
}

// Quotes go only when they enclose the whole value, which also protects the inner space of " x". A
// lone opening quote and quotes after other text stay.
TEST(ConfigTest, QuotedValuesLoseTheirQuotes)
{
    Config config;
    Parse(config, "a=\" x\"\nb=\"plain\"\nc=\"half\nd=say \"hi\"\n");
    EXPECT_EQ(Value(config, "", "a"), " x");
    EXPECT_EQ(Value(config, "", "b"), "plain");
    EXPECT_EQ(Value(config, "", "c"), "\"half");
    EXPECT_EQ(Value(config, "", "d"), "say \"hi\"");
}

TEST(ConfigTest, ByteOrderMarks)
{
    const std::u16string text = u"[S]\r\nkey=v\u00E9\r\n";
    std::string little("\xFF\xFE", 2);
    std::string big("\xFE\xFF", 2);
    // Writes each unit in both byte orders: 0x00E9 becomes E9 00 in the little-endian text and 00
    // E9 in the big-endian one. Both must read back as the UTF-8 bytes C3 A9.
    for (char16_t unit : text)
    {
        little += static_cast<char>(unit & 0xFF);
        little += static_cast<char>(unit >> 8);
        big += static_cast<char>(unit >> 8);
        big += static_cast<char>(unit & 0xFF);
    }
    for (const std::string& bytes : {little, big})
    {
        Config config;
        Parse(config, bytes);
        EXPECT_EQ(Value(config, "S", "key"), "v\xC3\xA9");
    }
}

TEST(ConfigTest, WriterLayout)
{
    Config config;
    config.SetValue(String(), String("a"), String("1"));
    config.SetValue(String(), String("b"), String("two words"));
    config.SetValue(String("View"), String("Zoom"), String("2"));
    // The unnamed section comes without a header, and a blank line closes each section.
    EXPECT_EQ(ToStd(config.ToBytes()), "a=1\r\nb=two words\r\n\r\n[View]\r\nZoom=2\r\n\r\n");

    config.SetValue(String("View"), String("Name"), Utf8("caf\xC3\xA9"));
    const AString bytes = config.ToBytes();
    ASSERT_GE(bytes.GetLength(), 4u);
    // The accented value switches the output to little-endian UTF-16, so the file starts with FF
    // FE 61 00. The literal is split because "\xFEa" would be read as one escape, and its length
    // is given because it contains a NUL.
    EXPECT_EQ(ToStd(bytes).substr(0, 4), std::string("\xFF\xFE"
                                                     "a\0",
                                                     4));
}

TEST(ConfigTest, AwkwardValuesSurviveWritingAndReading)
{
    // Written bare, these would be trimmed, cut at a line break, stripped of quotes or taken for
    // comments. The path checks the reverse danger: its "\n" is a backslash and a letter, and must
    // not come back as a line break.
    const char* const values[] = {" x",           "x ",        "\tboth\t", "line\r\nbreak", "lf\nonly",
                                  "\"quoted\"",   "; comment", "// c",     "rem x",         "back\\slash \\n",
                                  "C:\\dir\\new", "",          "a = b"};
    Config config;
    for (u32 i = 0; i < std::size(values); ++i)
        config.SetValue(String("S"), String(("k" + std::to_string(i)).c_str()), String(values[i]));
    config.SetValue(String("S"), String(" spaced key "), String("v"));
    const AString bytes = config.ToBytes();
    Config reread;
    reread.ParseBytes(bytes.GetData(), bytes.GetLength());
    for (u32 i = 0; i < std::size(values); ++i)
        EXPECT_EQ(Value(reread, "S", ("k" + std::to_string(i)).c_str()), values[i]) << i;
    EXPECT_EQ(Value(reread, "S", " spaced key "), "v");
}

// Takes the length from the string, so embedded NULs and unpaired surrogates reach the String.
String Units(const std::u16string& units)
{
    return String(units.data(), static_cast<u32>(units.size()));
}

// Every name and value that can be set comes back from the saved bytes.
TEST(ConfigTest, EverySettableTextSurvivesARoundTrip)
{
    using namespace std::string_literals;
    // The s suffix keeps the text after an embedded NUL; without it the string would end there.
    // The last row ends in an unpaired surrogate, which must survive as well.
    const struct
    {
        std::u16string section;
        std::u16string key;
        std::u16string value;
    } cases[] = {
        {u"", u"nul in value", u"a\0b"s},
        {u"", u"nul\0key"s, u"v"},
        {u"nul\0section"s, u"k", u"v"},
        {u"", u"trailing nul", u"end\0"s},
        {u"line\r\nbreak", u"k", u"v"},
        {u"lf\nonly", u"k", u"v"},
        {u" spaced ", u"k", u"v"},
        {u"\"quoted\"", u"k", u"v"},
        {u"; not a comment", u"k", u"v"},
        {u"close]bracket", u"k", u"v"},
        {u"S", u"[bracket", u"v"},
        {u"S", u"a=b", u"c=d"},
        {u"S", u"\"=\"", u"\""},
        {u"S", u"x\\\"=y", u"\\"},
        {u"S", u"=", u"="},
        {u"S", u"key\r\nbreak", u"value\rbreak"},
        {u"S", u"rem x", u"/* open"},
        {u"S", u"caf\u00E9", u"\U0001F600 \xD800"},
    };
    Config config;
    for (const auto& c : cases)
        ASSERT_TRUE(config.SetValue(Units(c.section), Units(c.key), Units(c.value)));
    // The unnamed section made last must still own its keys.
    config.SetValue(String(), String("made last"), String("1"));
    const AString bytes = config.ToBytes();
    Config reread;
    reread.ParseBytes(bytes.GetData(), bytes.GetLength());
    for (const auto& c : cases)
    {
        String value;
        EXPECT_TRUE(reread.GetValue(Units(c.section), Units(c.key), value))
            << ToStd(Units(c.section)) << " / " << ToStd(Units(c.key));
        EXPECT_TRUE(value == Units(c.value)) << ToStd(Units(c.key)) << " gave " << ToStd(value);
    }
    EXPECT_EQ(Value(reread, "", "made last"), "1");
    // Nothing more came back than went in.
    EXPECT_EQ(reread.GetSections().GetSize(), config.GetSections().GetSize());
    // Key counts catch what the lookups above cannot, such as a line break written raw that leaves
    // a stray extra key behind.
    EXPECT_EQ(KeyCount(reread, "S"), KeyCount(config, "S"));
    EXPECT_EQ(KeyCount(reread, ""), KeyCount(config, ""));
}

TEST(ConfigTest, KeyOperations)
{
    Config config;
    EXPECT_FALSE(config.SetValue(String("S"), String(), String("x")));
    EXPECT_TRUE(config.SetValue(String("S"), String("a"), String("1")));
    EXPECT_EQ(config.AddSection(String("s")), nullptr);
    Config::Section* section = config.FindSection(String("S"));
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->AddKey(String(), String("x")), nullptr);
    // AddKey appends even when the name exists, whereas SetValue overwrites. RemoveKey then takes
    // away just the first match, so two removals succeed and the third finds nothing.
    section->AddKey(String("A"), String("second"));
    EXPECT_TRUE(config.RemoveKey(String("s"), String("a")));
    // The second key of the name takes over.
    EXPECT_EQ(Value(config, "S", "a"), "second");
    EXPECT_TRUE(config.RemoveKey(String("S"), String("A")));
    EXPECT_FALSE(config.RemoveKey(String("S"), String("a")));
    EXPECT_FALSE(config.RemoveKey(String("missing"), String("a")));

    struct Collector : Config::KeyEnumerator
    {
        std::string seen;
        bool OnKey(const String& name, const String& value) override
        {
            seen += ToStd(name) + "=" + ToStd(value) + ";";
            // Returning false ends the enumeration. "x=1;" has 4 characters and goes on,
            // "x=1;y=2;" has 8 and stops, so z is not visited.
            return seen.size() < 8;
        }
    } collector;
    config.SetValue(String("E"), String("x"), String("1"));
    config.SetValue(String("E"), String("y"), String("2"));
    config.SetValue(String("E"), String("z"), String("3"));
    // Stopping early still counts as success; false is the answer for a section that does not
    // exist.
    EXPECT_TRUE(config.EnumerateKeys(String("e"), collector));
    EXPECT_EQ(collector.seen, "x=1;y=2;");
    EXPECT_FALSE(config.EnumerateKeys(String("none"), collector));
}

class ConfigFileTest : public ::testing::Test
{
protected:
    // Binary mode keeps CR LF as given. The stream closes on return, so the file is complete
    // before Config opens it.
    void WriteNative(const char* name, const std::string& bytes)
    {
        std::ofstream file(folder.NativePath(name), std::ios::binary);
        file << bytes;
    }

    std::string ReadNative(const char* name)
    {
        AString bytes;
        EXPECT_TRUE(ReadFileToAString(folder.PathOf(name), bytes));
        return ToStd(bytes);
    }

    TemporaryFolder folder;
};

TEST_F(ConfigFileTest, EmptyFileLoadsWithTheUnnamedSection)
{
    WriteNative("empty.ini", "");
    Config config;
    ASSERT_TRUE(config.Load(folder.PathOf("empty.ini"), false));
    ASSERT_EQ(config.GetSections().GetSize(), 1u);
    EXPECT_TRUE(config.GetSections().GetFirst()->GetName().IsEmpty());
}

// A load that finds no file also discards the earlier values, down to having no sections at all,
// not even the unnamed one.
TEST_F(ConfigFileTest, MissingFileOrBadPathFails)
{
    Config config;
    config.SetValue(String(), String("a"), String("1"));
    EXPECT_FALSE(config.Load(folder.PathOf("missing.ini"), false));
    EXPECT_TRUE(config.GetSections().IsEmpty());
    EXPECT_FALSE(config.Load(Path(), false));
}

TEST_F(ConfigFileTest, RefusedLoadsSayWhyInOneTraceLine)
{
    WriteNative("held.ini", "a=1\r\n");
    Config holder;
    ASSERT_TRUE(holder.Load(folder.PathOf("held.ini"), true));
    Config fresh;
    const struct
    {
        Config* config;
        Path path;
        const char* reason;
    } cases[] = {
        {&fresh, folder.PathOf("missing.ini"), "there is no such file"},
        {&fresh, Path(), "there is no such file"},
        {&holder, folder.PathOf("held.ini"), "still held open"},
    };
    for (const auto& test : cases)
    {
        // Made anew for each case, so that only the lines of this one Load are counted.
        Testing::TraceLines trace;
        EXPECT_FALSE(test.config->Load(test.path, false));
        const std::vector<std::string> lines = trace.Lines();
        ASSERT_EQ(lines.size(), 1u) << trace.Text();
        // rfind with position 0 can match only at the start, which makes this a test for the
        // prefix.
        EXPECT_EQ(lines[0].rfind("Config: Could not read \"" + ToStd(test.path.GetString(true)) + "\": ", 0),
                  0u)
            << lines[0];
        EXPECT_NE(lines[0].find(test.reason), std::string::npos) << lines[0];
    }
}

TEST_F(ConfigFileTest, SaveReplacesTheFileAndReloadsTheSameValues)
{
    // Much longer than the new text, so old bytes left behind by an overwrite in place would show
    // up in the comparison below.
    WriteNative("preferences.ini", std::string(4096, ';'));
    Config config;
    config.SetValue(String(), String("language"), String("en"));
    config.SetValue(String(), String("padded"), String("  both ends  "));
    config.SetValue(String(), String("multi"), String("one\r\ntwo"));
    const Path path = folder.PathOf("preferences.ini");
    ASSERT_TRUE(config.Save(path, false));
    EXPECT_EQ(ReadNative("preferences.ini"),
              "language=en\r\npadded=\"  both ends  \"\r\nmulti=\"one\\r\\ntwo\"\r\n\r\n");
    EXPECT_FALSE(std::filesystem::exists(folder.NativePath("preferences.ini.saving~")));
    EXPECT_FALSE(std::filesystem::exists(folder.NativePath("preferences.ini.replaced~")));

    Config reloaded;
    ASSERT_TRUE(reloaded.Load(path, false));
    EXPECT_EQ(Value(reloaded, "", "padded"), "  both ends  ");
    EXPECT_EQ(Value(reloaded, "", "multi"), "one\r\ntwo");

    // A Config without sections writes no bytes at all, so the file shrinks to zero length.
    Config emptyConfig;
    ASSERT_TRUE(emptyConfig.Save(path, false));
    EXPECT_EQ(std::filesystem::file_size(folder.NativePath("preferences.ini")), 0u);
}

// Save writes to a ".saving~" file beside the target first, so a failure at that step leaves the
// target as it was.
TEST_F(ConfigFileTest, FailedSaveKeepsTheOldFile)
{
    WriteNative("keep.ini", "old=1\r\n");
    // A folder where the temporary file would go makes the write fail.
    std::filesystem::create_directories(folder.NativePath("keep.ini.saving~/blocker"));
    Config config;
    config.SetValue(String(), String("new"), String("2"));
    EXPECT_FALSE(config.Save(folder.PathOf("keep.ini"), false));
    EXPECT_EQ(ReadNative("keep.ini"), "old=1\r\n");
}

// Loading with true keeps the file open. Another Load on the same Config is then refused without
// touching its values, and Save writes to the held file whatever path it is given, so
// elsewhere.ini never appears.
TEST_F(ConfigFileTest, HeldFileRefusesLoadAndTakesSaves)
{
    WriteNative("held.ini", "a=1\r\n");
    Config config;
    const Path path = folder.PathOf("held.ini");
    ASSERT_TRUE(config.Load(path, true));
    EXPECT_FALSE(config.Load(path, false));
    EXPECT_EQ(Value(config, "", "a"), "1");
    config.SetValue(String(), String("a"), String("2"));
    ASSERT_TRUE(config.Save(folder.PathOf("elsewhere.ini"), false));
    EXPECT_EQ(ReadNative("held.ini"), "a=2\r\n\r\n");
    EXPECT_FALSE(std::filesystem::exists(folder.NativePath("elsewhere.ini")));
}

} // namespace
} // namespace VARO
