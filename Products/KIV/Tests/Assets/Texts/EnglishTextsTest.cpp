#include "ShippedTexts.h"

#include "Base/Platform.h"
#include "Resources/TextLocale.h"
#include "Storage/Directory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/SpecialFolderScope.h"
#include "Support/TestText.h"

#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>

namespace VARO::TextsTest {
namespace {

// The placeholders each caller fills in; every other text has none.
const std::map<std::string, std::set<std::string>> FilledPlaceholders = {
    {"MISSINGBRICKSONLOAD", {"%s"}},          // the number of bricks
    {"UNPLACEABLEBRICKSONLOAD", {"%s"}},      // the number of bricks
    {"LEFTOUTPARTSONLOAD", {"%s"}},           // the number of parts
    {"ASSEMBLYONLYPARTSONLOAD", {"%s"}},      // the number of parts
    {"MISPLACEDBRICKSONLOAD", {"%s"}},        // the number of bricks
    {"REPOSEDPARTSONLOAD", {"%s"}},           // the number of parts
    {"PRINTEDPARTSONLOAD", {"%s"}},           // the number of parts
    {"DEFAULTCOLOURPARTSONLOAD", {"%s"}},     // the number of parts
    {"FALLBACKCOLOURPARTSONEXPORT", {"%s"}},  // the number of parts
    {"LEFTOUTPARTSONEXPORT", {"%s"}},         // the number of parts
    {"RESTSHAPEPARTSONEXPORT", {"%s"}},       // the number of parts
    {"DOPATCH", {"%s"}},                      // the version offered
    {"BYTESRECEIVED", {"%s1", "%s2", "%s3"}}, // megabytes received, of all, extra text
    {"UPDATEDFILES", {"%s1", "%s2", "%s3"}},  // files done, of all, extra text
    {"TOTAL BRICKS INFO", {"%s"}},            // the number of bricks in the model
    {"SELECTED BRICKS INFO", {"%s"}},         // the number of bricks selected
    {"SELECTED BRICK ID INFO", {"%s"}},       // the design ID
    {"SELECTED BRICK NAME INFO", {"%s"}},     // the design name
    {"SELECTED BRICK COLOR INFO", {"%s"}},    // the list of colours
    {"UNTITLED", {"%s"}},                     // nothing, then the untitled model's number
    {"SAVECHANGESTO", {"%s"}},                // the model's file name
    {"UNABLETOSAVEMODELTO", {"%s"}},          // the file's path
    {"UNABLETOSAVELIBRARYGROUP", {"%s"}},     // the file's path
    {"UNABLETOSAVEPALETTES", {"%s"}},         // the palettes' names
    {"UNABLETOEXPORTMODELTO", {"%s"}},        // the file's path
};

std::set<std::string> PlaceholdersOf(const std::string& text)
{
    // Any '%' directive counts, so that a "%d" or a "%s4" shows up as well.
    static const std::regex directive(R"(%[A-Za-z0-9]*)");
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), directive); it != std::sregex_iterator();
         ++it)
        found.insert(it->str());
    return found;
}

class EnglishTextsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ParseTexts(ReadNativeFile(EnglishSourcePath()), source, error)) << error;
    }

    ShippedTextMap source;
    std::string error;
};

TEST_F(EnglishTextsTest, EveryTextIsThereAndNotEmpty)
{
    ASSERT_FALSE(source.empty());
    // An empty text shows as missing ("??KEY??").
    for (const auto& [folded, entry] : source)
        EXPECT_FALSE(entry.text.empty()) << entry.key;
}

TEST_F(EnglishTextsTest, PlaceholdersAreThoseTheCallersFillIn)
{
    for (const auto& [key, placeholders] : FilledPlaceholders)
        EXPECT_EQ(source.count(FoldKey(key)), 1u) << "no text for " << key;
    for (const auto& [folded, entry] : source)
    {
        const auto filled = FilledPlaceholders.find(folded);
        const std::set<std::string> expected =
            filled != FilledPlaceholders.end() ? filled->second : std::set<std::string>();
        EXPECT_EQ(PlaceholdersOf(entry.text), expected) << entry.key << ": " << entry.text;
    }
}

TEST_F(EnglishTextsTest, BuiltTableDumpsBackToTheSource)
{
    QProcess tool;
    tool.start(KIVMAKER_LOCTOOL,
               {QStringLiteral("dump"), QString(KIVMAKER_ASSETS "/en/localizedStrings.loc")});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
    const QByteArray dumped = tool.readAllStandardOutput();

    ShippedTextMap table;
    ASSERT_TRUE(ParseTexts(std::string(dumped.constData(), dumped.size()), table, error)) << error;
    ASSERT_EQ(table.size(), source.size());
    for (const auto& [folded, entry] : source)
    {
        const auto built = table.find(folded);
        ASSERT_NE(built, table.end()) << entry.key;
        EXPECT_EQ(built->second.key, entry.key);
        EXPECT_EQ(built->second.text, entry.text) << entry.key;
    }
}

// The program finds the built table where it looks for the language "en", and compares
// keys without case.
TEST_F(EnglishTextsTest, ProgramLooksTheShippedTextsUp)
{
    ASSERT_TRUE(RegisterStorageFactories());
    const RefPointer<Directory> assets =
        RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(KIVMAKER_ASSETS)), false);
    ASSERT_TRUE(assets);
    const Testing::SpecialFolderScope folders([assets](u32 id, bool) {
        return id == TextLocale::AssetFolderId ? assets : RefPointer<Directory>();
    });
    RefPointer<TextLocale> locale = Make<TextLocale>();
    locale->SetLanguage(String("en"));
    for (const char* key : {"SETUPERRORTITLE", "could not create window", "ok"})
    {
        String text;
        EXPECT_TRUE(locale->Lookup(locale->GetTablePath(), String(key), text)) << key;
        EXPECT_EQ(ToStd(text), source[FoldKey(key)].text) << key;
    }
}

} // namespace
} // namespace VARO::TextsTest
