/*
 * Checks the way of a localized text from a language's localizedStrings.loc to what the user sees.
 * LocalizedTextTable parses and writes the bytes, TextLocale finds the table of the current
 * language and looks keys up in it, and LocalizedString marks keys that give no text. The fixture
 * offers a temporary folder as the asset folder, so a test writes a table, sets the language and
 * then looks up keys. Tests of LocalizedString go through the shared TextLocale; the others make
 * their own, so that a table already read by one does not affect the next.
 */
#include "Resources/LocalizedString.h"

#include "Base/Preferences.h"
#include "Resources/LocalizedTextTable.h"
#include "Resources/TextLocale.h"
#include "Support/MemoryPreferencesScope.h"
#include "Support/TestText.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace VARO {
namespace {

using namespace std::string_literals;

class LocalizedStringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(assets.Get(), nullptr);
        RefPointer<Directory> folder(assets.Get());
        // The lambda holds its own reference, so the Directory lives as long as the provider is
        // installed. Other folder ids get a null pointer.
        Platform::Get().SetSpecialDirectoryProvider([folder](u32 id, bool) {
            return id == TextLocale::AssetFolderId ? folder : RefPointer<Directory>();
        });
    }

    // Runs before the members are destroyed, so the provider is gone before the temporary folder
    // it refers to.
    void TearDown() override { Platform::Get().SetSpecialDirectoryProvider(nullptr); }

    // The root is a parameter so that AddTables can be given tables from a second folder. Writing
    // again replaces the former file, and binary mode keeps the bytes as given.
    void WriteTable(const std::string& language, const std::string& bytes, const TemporaryFolder& root)
    {
        std::filesystem::create_directories(root.NativePath(language));
        std::ofstream file(root.NativePath(language + "/localizedStrings.loc"), std::ios::binary);
        file << bytes;
    }

    void WriteTable(const std::string& language, const std::string& bytes)
    {
        WriteTable(language, bytes, assets);
    }

    // A new locale on the current language, apart from the singleton.
    RefPointer<TextLocale> LocaleFor(const char* language)
    {
        RefPointer<TextLocale> locale = Make<TextLocale>();
        locale->SetLanguage(String(language));
        return locale;
    }

    std::string Lookup(TextLocale& locale, const char* key)
    {
        String text;
        if (!locale.Lookup(locale.GetTablePath(), String(key), text))
            return "<none>";
        return ToStd(text);
    }

    Testing::MemoryPreferencesScope preferences;
    TemporaryFolder assets;
};

TEST_F(LocalizedStringTest, FormatTwoDecodesUTF8AndFirstDuplicateWins)
{
    // The file is a format number and then key and text in turn, each ended by a NUL; the s suffix
    // keeps these NULs in the string. "OK" and "ok" are one key because case is ignored, so "Okay"
    // stays and "other" is dropped.
    WriteTable("en", "2\0OK\0Okay\0ok\0other\0CAFE\0caf\xC3\xA9\0"s);
    RefPointer<TextLocale> locale = LocaleFor("en");
    EXPECT_EQ(Lookup(*locale, "Ok"), "Okay");
    EXPECT_EQ(Lookup(*locale, "cafe"), "caf\xC3\xA9");
}

TEST_F(LocalizedStringTest, FormatOneWithHeaderWhitespaceAndTrailer)
{
    // The format number may have spaces before it and words after it; the records start behind the
    // first NUL.
    WriteTable("en", " 1 trailing words\0KEY\0value\0"s);
    RefPointer<TextLocale> locale = LocaleFor("en");
    EXPECT_EQ(Lookup(*locale, "KEY"), "value");
}

TEST_F(LocalizedStringTest, PlainKeyFirstThenTheMacKey)
{
    // CLOSE_MAC stands first in the file, yet CLOSE wins: the choice depends on the key, not on
    // the order of records.
    WriteTable("en", "2\0CLOSE_MAC\0Close (Mac)\0CLOSE\0Close\0QUIT_MAC\0Quit\0"s);
    RefPointer<TextLocale> locale = LocaleFor("en");
    EXPECT_EQ(Lookup(*locale, "CLOSE"), "Close");
    EXPECT_EQ(Lookup(*locale, "quit"), "Quit");
    EXPECT_EQ(Lookup(*locale, "NOSUCHKEY"), "<none>");
}

// What the user sees: the plain key first, the "_MAC" key only when the
// plain one is absent, and a marked key when neither gives a text.
TEST_F(LocalizedStringTest, UserTextsFallBackToTheMacKey)
{
    WriteTable("en", "2\0CLOSE_MAC\0Close (Mac)\0CLOSE\0Close\0QUIT_MAC\0Quit\0"
                     "EMPTY\0\0EMPTY_MAC\0Not used\0ONLY_MAC_MAC\0Twice\0"s);
    RefPointer<TextLocale> locale = TextLocale::Get();
    ASSERT_TRUE(locale);
    locale->SetLanguage(String("en"));
    // "_MAC" is appended once to the key as given. ONLY_MAC therefore finds ONLY_MAC_MAC, but ONLY
    // looks for ONLY_MAC, which is not in the table, and stays missing. QUIT_ and QUITMAC would
    // need QUIT__MAC and QUITMAC_MAC.
    const struct
    {
        const char* key;
        const char* shown;
        bool found;
    } cases[] = {
        {"CLOSE", "Close", true},
        {"close", "Close", true},
        {"QUIT", "Quit", true},
        {"Quit", "Quit", true},
        {"QUIT_MAC", "Quit", true},
        // An empty plain text hides the "_MAC" text and shows as missing.
        {"EMPTY", "??EMPTY??", false},
        {"ONLY_MAC", "Twice", true},
        {"ONLY", "??ONLY??", false},
        {"QUIT_", "??QUIT_??", false},
        {"QUITMAC", "??QUITMAC??", false},
        {"NOSUCHKEY", "??NOSUCHKEY??", false},
    };
    for (const auto& c : cases)
    {
        LocalizedString text;
        EXPECT_EQ(text.Load(String(c.key)), c.found) << c.key;
        EXPECT_EQ(ToStd(text.GetText()), c.shown) << c.key;
    }
}

TEST_F(LocalizedStringTest, RecordsNeedFourBytes)
{
    // The last record starts three bytes before the end: A, NUL, b, without
    // its last NUL.
    WriteTable("en", "2\0KEY\0v\0A\0b"s);
    RefPointer<TextLocale> locale = LocaleFor("en");
    EXPECT_EQ(Lookup(*locale, "KEY"), "v");
    EXPECT_EQ(Lookup(*locale, "A"), "<none>");
    for (const std::string& tail : {"A"s, "A\0"s, "AB"s})
    {
        LocalizedTextMap table;
        const std::string bytes = "2\0"s + tail;
        // A tail of one or two bytes is too short for a record. It is ignored without making Parse
        // fail.
        ASSERT_TRUE(LocalizedTextTable::Parse(bytes.data(), static_cast<u32>(bytes.size()), table));
        EXPECT_EQ(table.GetSize(), 0u) << tail;
    }

    // Bytes after the last NUL read as if a NUL followed them.
    LocalizedTextMap table;
    const std::string bytes = "2\0KEY\0value"s;
    ASSERT_TRUE(LocalizedTextTable::Parse(bytes.data(), static_cast<u32>(bytes.size()), table));
    ASSERT_NE(table.Lookup(String("key")), nullptr);
    EXPECT_EQ(ToStd(*table.Lookup(String("key"))), "value");
}

// An unknown format number counts as a table that was read and is empty, unlike a missing file,
// which is looked for again.
TEST_F(LocalizedStringTest, UnknownFormatIsAnEmptyTableReadOnce)
{
    WriteTable("en", "3\0KEY\0value\0"s);
    RefPointer<TextLocale> locale = LocaleFor("en");
    EXPECT_EQ(Lookup(*locale, "KEY"), "<none>");
    // Replacing the file changes nothing: the table is not read again.
    WriteTable("en", "2\0KEY\0value\0"s);
    EXPECT_EQ(Lookup(*locale, "KEY"), "<none>");
}

// A file of zero bytes has not even a format number, but is kept as an empty table just the same.
TEST_F(LocalizedStringTest, EmptyFileIsAnEmptyTable)
{
    WriteTable("en", "");
    RefPointer<TextLocale> locale = LocaleFor("en");
    EXPECT_EQ(Lookup(*locale, "KEY"), "<none>");
    WriteTable("en", "2\0KEY\0value\0"s);
    EXPECT_EQ(Lookup(*locale, "KEY"), "<none>");
}

TEST_F(LocalizedStringTest, MissingFileIsTriedAgain)
{
    // The language folder exists before the language is set, so only the file itself is missing at
    // the first lookup.
    std::filesystem::create_directories(assets.NativePath("en"));
    RefPointer<TextLocale> locale = LocaleFor("en");
    EXPECT_EQ(Lookup(*locale, "KEY"), "<none>");
    WriteTable("en", "2\0KEY\0value\0"s);
    EXPECT_EQ(Lookup(*locale, "KEY"), "value");
}

TEST_F(LocalizedStringTest, LocalizedStringMarksMissingTexts)
{
    WriteTable("en", "2\0SAVE\0Save\0EMPTY\0\0PAD\0x\0"s);
    RefPointer<TextLocale> locale = TextLocale::Get();
    ASSERT_TRUE(locale);
    locale->SetLanguage(String("en"));

    // Without a key the marks enclose nothing, which leaves four question marks.
    EXPECT_EQ(ToStd(LocalizedString().GetText()), "????");
    LocalizedString save(String("SAVE"));
    EXPECT_EQ(ToStd(save.GetText()), "Save");
    LocalizedString missing;
    // Load returns false but still sets the marked key as the text, so there is something to show.
    EXPECT_FALSE(missing.Load(String("NOSUCHKEY")));
    EXPECT_EQ(ToStd(missing.GetText()), "??NOSUCHKEY??");
    EXPECT_EQ(ToStd(LocalizedString(String("EMPTY")).GetText()), "??EMPTY??");
}

TEST_F(LocalizedStringTest, LanguageFolderDecidesTheTablePath)
{
    RefPointer<TextLocale> locale = LocaleFor("xx");
    EXPECT_FALSE(locale->HasTablePath());
    // The language is stored in the preferences even though it has no folder.
    EXPECT_EQ(ToStd(preferences->values["language"]), "xx");
    // Used as folder names, these would lead out of the asset folder, so they must give no table
    // path.
    for (const char* hostile : {"../en", "en/../..", ".."})
    {
        locale->SetLanguage(String(hostile));
        EXPECT_FALSE(locale->HasTablePath()) << hostile;
    }

    std::filesystem::create_directories(assets.NativePath("fr"));
    preferences->values["language"] = String("fr");
    // A new locale takes its language from the preferences, without a call to SetLanguage.
    RefPointer<TextLocale> fromPreferences = Make<TextLocale>();
    EXPECT_EQ(ToStd(fromPreferences->GetLanguage()), "fr");
    EXPECT_TRUE(fromPreferences->HasTablePath());
    EXPECT_EQ(ToStd(fromPreferences->GetTablePath().GetName()), "localizedStrings.loc");
}

// With no folder for the language there is no table to read, and the marked key is still shown.
TEST_F(LocalizedStringTest, NoLanguageFolderShowsEveryKeyAsMissing)
{
    RefPointer<TextLocale> locale = TextLocale::Get();
    locale->SetLanguage(String("none"));
    LocalizedString text(String("SAVE"));
    EXPECT_EQ(ToStd(text.GetText()), "??SAVE??");
}

TEST_F(LocalizedStringTest, AddTablesMergesWithoutReplacing)
{
    WriteTable("en", "2\0SAVE\0Save\0"s);
    TemporaryFolder other;
    ASSERT_NE(other.Get(), nullptr);
    WriteTable("en", "2\0SAVE\0Other save\0RED\0Red\0"s, other);
    RefPointer<TextLocale> locale = LocaleFor("en");
    EXPECT_EQ(Lookup(*locale, "SAVE"), "Save");
    EXPECT_TRUE(locale->AddTables(other.Get()));
    // The language's own text stays and only new keys such as RED are added.
    EXPECT_EQ(Lookup(*locale, "SAVE"), "Save");
    EXPECT_EQ(Lookup(*locale, "RED"), "Red");

    RefPointer<TextLocale> noLanguage = Make<TextLocale>();
    noLanguage->SetLanguage(String("none"));
    // Without a folder for the language, AddTables refuses.
    EXPECT_FALSE(noLanguage->AddTables(other.Get()));

    // Tables added before the first lookup join the language's own, which is still read.
    RefPointer<TextLocale> early = LocaleFor("en");
    EXPECT_TRUE(early->AddTables(other.Get()));
    // The own text wins even though the other table was added before it was read.
    EXPECT_EQ(Lookup(*early, "SAVE"), "Save");
    EXPECT_EQ(Lookup(*early, "RED"), "Red");
}

TEST(LocalizedTextTableTest, WriteThenParseRoundTrips)
{
    BasicArray<Pair<String, String>> entries;
    entries.Append(Pair<String, String>{String("HELLO"), String(u"Gr\u00FC\u00DFe\nzwei")});
    entries.Append(Pair<String, String>{String("BYE"), String("Bye")});
    AString bytes;
    ASSERT_TRUE(LocalizedTextTable::Write(entries, bytes));
    // Write puts out format 2, whose texts are UTF-8, so the umlaut and the line break can come
    // back.
    EXPECT_EQ(std::string(bytes.GetData(), 2), "2\0"s);
    LocalizedTextMap table;
    ASSERT_TRUE(LocalizedTextTable::Parse(bytes.GetData(), bytes.GetLength(), table));
    ASSERT_EQ(table.GetSize(), 2u);
    EXPECT_TRUE(*table.Lookup(String("hello")) == String(u"Gr\u00FC\u00DFe\nzwei"));

    BasicArray<Pair<String, String>> bad;
    bad.Append(Pair<String, String>{String(u"K\u00C9Y"), String("x")});
    // Texts may hold characters beyond ASCII but keys may not; one such key makes the whole Write
    // fail.
    EXPECT_FALSE(LocalizedTextTable::Write(bad, bytes));
}

// Whatever the writer accepts, the reader gives back, the shortest record
// last included.
TEST(LocalizedTextTableTest, EveryWrittenRecordIsRead)
{
    // "K" with an empty text takes three bytes, K NUL NUL, one fewer than the reader asks of a
    // record, yet it must come back even when it is last. Null pairs fill the rows up to three and
    // are skipped below.
    const struct
    {
        const char* key;
        const char* text;
    } tables[][3] = {
        {{"K", ""}, {nullptr, nullptr}, {nullptr, nullptr}},
        {{"LONGER", "text"}, {"K", ""}, {nullptr, nullptr}},
        {{"A", ""}, {"B", "b"}, {"C", ""}},
        {{"A", "a"}, {"BC", ""}, {"D", "d"}},
    };
    for (const auto& records : tables)
    {
        BasicArray<Pair<String, String>> entries;
        for (const auto& record : records)
        {
            if (record.key != nullptr)
                entries.Append(Pair<String, String>{String(record.key), String(record.text)});
        }
        AString bytes;
        ASSERT_TRUE(LocalizedTextTable::Write(entries, bytes));
        LocalizedTextMap table;
        ASSERT_TRUE(LocalizedTextTable::Parse(bytes.GetData(), bytes.GetLength(), table));
        // The keys within a row differ, so equal sizes mean that no record was lost or added.
        EXPECT_EQ(table.GetSize(), entries.GetSize()) << entries.GetLast().first.ToAString().GetData();
        for (const auto& entry : entries)
        {
            const String* text = table.Lookup(entry.first);
            ASSERT_NE(text, nullptr) << entry.first.ToAString().GetData();
            EXPECT_TRUE(*text == entry.second);
        }
    }
}

} // namespace
} // namespace VARO
