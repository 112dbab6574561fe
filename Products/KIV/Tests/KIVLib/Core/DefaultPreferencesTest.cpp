/*
 * Checks the built-in preference defaults, first as a bare map and then beneath a preferences
 * store that also reads a file. Special folders come from a provider installed on the shared
 * Platform, which serves one folder out of a temporary folder or none. Setup and teardown both
 * clear that provider, so no test sees the folder of another. Two of the defaults exist only while
 * a Documents folder is served.
 */
#include "KIVLib/Core/DefaultPreferences.h"
#include "KIVLib/Core/PreferencesStore.h"

#include "Base/Platform.h"
#include "Resources/TemporaryFolder.h"
#include "Support/TestText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace VARO;

namespace {

// Gives "<missing>" for an absent key, so a key whose default is empty, such as ThemeAccess, can
// be told from one that is not there.
std::string Value(PreferenceValueMap& map, const char* key)
{
    const auto found = map.Find(String(key));
    return found == map.end() ? "<missing>" : ToStd(found->second);
}

class DefaultPreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(root.Get(), nullptr);
        // No special folders but those a test serves, whatever an earlier test left installed.
        Platform::Get().SetSpecialDirectoryProvider(nullptr);
    }
    void TearDown() override { Platform::Get().SetSpecialDirectoryProvider(nullptr); }

    // Serves the native folder "<root>/<name>" as the special folder `id`.
    void Serve(u32 id, const char* name)
    {
        std::filesystem::create_directories(root.NativePath(name));
        RefPointer<Directory> folder = root.Get()->OpenDirectory(String(name), false);
        // The lambda keeps its own reference to the folder, which therefore lives until the
        // provider is replaced. A second call to Serve replaces the first provider, so one folder
        // is served at a time.
        Platform::Get().SetSpecialDirectoryProvider(
            [id, folder](u32 wanted, bool) { return wanted == id ? folder : RefPointer<Directory>(); });
    }

    VARO::TemporaryFolder root;
};

TEST_F(DefaultPreferencesTest, EveryKeyOnceWithItsDefault)
{
    PreferenceValueMap defaults;
    SetDefaultPreferences(defaults);
    EXPECT_EQ(defaults.GetSize(), 43u); // the two folder keys need a Documents folder

    // PLAYSOUND and playsound both reach the single entry spelled PlaySound, as lookups ignore
    // case.
    const std::pair<const char*, const char*> expected[] = {
        {"mainWindowSize", "1024 768"},
        {"mainWindowMinSize", "1024 768"},
        {"mainWindowOrigin", "0 0"},
        {"language", "en"},
        {"userBrickDBDirName", "db"},
        {"PLAYSOUND", "1"},
        {"playsound", "1"},
        {"ThemeAccess", ""},
        {"SubstitutionTransparency", "0.5"},
        {"ShowHideSlideDuration", "500"},
        {"LDrawMapFile", "ldraw.xml"},
        {"DoServerCall", "0"},
        {"DoStartupChecks", "1"},
        {"UserPalettesPath", "UserPalettes"},
        {"verbose", "0"},
        {"UserModelDirectory", "<missing>"},
        {"UserBIDirectory", "<missing>"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(Value(defaults, key), value) << key;
    // No host is built in: the user or a developer names one.
    EXPECT_EQ(Value(defaults, "initialiseFabrikorURL"), "");
    // One spelling each: the one written here.
    EXPECT_EQ(ToStd(defaults.Find(String("playsound"))->first), "PlaySound");
}

TEST_F(DefaultPreferencesTest, TheDocumentsFoldersAreMadeAndBecomeDefaults)
{
    // SetDefaultPreferences asks for the Documents folder under id 3. Just that folder exists
    // beforehand; the call makes the two below it and adds their keys, so 43 defaults become 45.
    Serve(3, "Documents");
    PreferenceValueMap defaults;
    SetDefaultPreferences(defaults);
    EXPECT_EQ(defaults.GetSize(), 45u);
    EXPECT_TRUE(std::filesystem::is_directory(root.NativePath("Documents/VARO Creations/Models")));
    EXPECT_TRUE(std::filesystem::is_directory(root.NativePath("Documents/VARO Creations/Building Instructions")));
    // The values are kept in the program's form of a path, so they are compared with ProgramPath,
    // while the checks on disk above use NativePath.
    EXPECT_EQ(Value(defaults, "UserModelDirectory"), ToStd(root.ProgramPath("Documents/VARO Creations/Models")));
    EXPECT_EQ(Value(defaults, "userbidirectory"),
              ToStd(root.ProgramPath("Documents/VARO Creations/Building Instructions")));
}

// The store looks keys up one by one: a file that sets one size keeps the
// default of the other.
TEST_F(DefaultPreferencesTest, AFileReplacesOnlyTheKeysItHolds)
{
    Serve(PreferencesStore::kApplicationSupportFolder, "support");
    std::filesystem::create_directories(root.NativePath("support/VARO Company/App"));
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // store starts.
    std::ofstream(root.NativePath("support/VARO Company/App/preferences.ini")) << "mainWindowSize=800 600\n";
    PreferenceValueMap defaults;
    SetDefaultPreferences(defaults);
    RefPointer<PreferencesStore> store = Make<PreferencesStore>();
    BasicArray<String> arguments;
    store->Initialize(String("App"), arguments, defaults);
    String value;
    ASSERT_TRUE(store->GetPreference(String("MAINWINDOWSIZE"), value));
    EXPECT_EQ(ToStd(value), "800 600");
    ASSERT_TRUE(store->GetPreference(String("mainWindowMinSize"), value));
    EXPECT_EQ(ToStd(value), "1024 768");
    EXPECT_FALSE(store->GetPreference(String("UserModelDirectory"), value));
    // The default "0" is found and read as false, so the caller's true is not used.
    EXPECT_FALSE(store->GetPreferenceAsBool(String("DoServerCall"), true));
}

} // namespace
