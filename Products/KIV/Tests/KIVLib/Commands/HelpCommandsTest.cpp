/*
 * Checks how the manual of a language is found and how the help commands and the default privacy
 * address lead to it. The fixture builds a resources folder in a temporary place and makes the
 * platform serve it, together with a desktop that only records what it is asked to open. Path
 * lookup, Lua commands and default preferences are each compared with the same folder. Platform
 * providers and text language are global state, so they are put back after use.
 */
#include "KIVLib/Commands/HelpCommands.h"

#include "Base/Platform.h"
#include "KIVLib/Core/DefaultPreferences.h"
#include "Resources/TemporaryFolder.h"
#include "Resources/TextLocale.h"
#include "Script/LuaCommandAdapter.h"
#include "Script/LuaProtectedCall.h"
#include "Script/LuaState.h"
#include "Script/LuaStateSetup.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"
#include "Support/TestText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace VARO {
namespace {

// Answers like a desktop that accepts everything and remembers what it was asked to open.
class RecordingDesktop : public DesktopProvider
{
public:
    bool OpenURL(const String& url) override
    {
        opened.push_back(ToStd(url));
        return true;
    }
    bool OpenPathAsURL(const Path& path) override
    {
        opened.push_back(ToStd(Platform::PathToNativePath(path.GetString(true))));
        return true;
    }
    // Refuses and records nothing, so a manual opened this way would be missing from the list.
    bool OpenFile(const Path&, bool) override { return false; }

    std::vector<std::string> opened;
};

class HelpCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(root.Get(), nullptr);
        // Only the folder is created and no page in it, so the lookups below succeed on the
        // folder's presence alone.
        std::filesystem::create_directories(root.NativePath("Resources/Help/en-manual"));
        RefPointer<Directory> resources = root.Get()->OpenDirectory(String("Resources"), false);
        ASSERT_TRUE(resources);
        // The function keeps its own reference to the folder until the provider is cleared, and
        // answers every id but 8 with none.
        Platform::Get().SetSpecialDirectoryProvider(
            [resources](u32 id, bool) { return id == 8 ? resources : RefPointer<Directory>(); });
        Platform::Get().SetDesktopProvider(&desktop);
        // Normalized so that it can be compared as text with the native paths the code returns.
        manual = std::filesystem::path(root.NativePath("Resources/Help/en-manual/en-manual.html")).lexically_normal();
    }

    void TearDown() override
    {
        // The platform was given the address of a fixture member, which must not outlive the test.
        Platform::Get().SetDesktopProvider(nullptr);
        Platform::Get().SetSpecialDirectoryProvider(nullptr);
    }

    VARO::TemporaryFolder root;
    RecordingDesktop desktop;
    std::string manual;
};

TEST_F(HelpCommandsTest, TheManualOfALanguageLiesInItsOwnFolderAndOnlyPlainCodesNameOne)
{
    // Folders for the refused codes too, so that only the code check refuses them.
    for (const char* folder : {"FR-manual", "e-manual", "engl-manual", "e1-manual", "-manual"})
        std::filesystem::create_directories(root.NativePath((std::string("Resources/Help/") + folder).c_str()));
    // A null file means that the lookup must fail. Accepted codes keep their case: "FR" leads to
    // FR-manual and is not lowered.
    const struct
    {
        const char* language;
        const char* file;
    } cases[] = {
        {"en", "Help/en-manual/en-manual.html"},
        {"deu", nullptr}, // no such folder
        {"FR", "Help/FR-manual/FR-manual.html"},
        {"", nullptr},
        {"e", nullptr},
        {"engl", nullptr},
        {"..", nullptr},
        {"e/", nullptr},
        {"e1", nullptr},
    };
    for (const auto& c : cases)
    {
        Path path;
        const bool found = GetManualPath(String(c.language), path);
        EXPECT_EQ(found, c.file != nullptr) << c.language;
        if (found && c.file)
        {
            // The table's paths start below the resources folder, so the prefix is added before
            // comparing.
            const std::string expected =
                std::filesystem::path(root.NativePath((std::string("Resources/") + c.file).c_str())).lexically_normal();
            EXPECT_EQ(ToStd(Platform::PathToNativePath(path.GetString(true))), expected) << c.language;
        }
    }
}

TEST_F(HelpCommandsTest, OpenManualAsksTheDesktopForTheShippedPageOfTheLanguageChosenAtStart)
{
    TextLocale::Get()->SetLanguage(String("en"));
    LuaPlus::LuaState* state = CreateLuaState();
    ASSERT_NE(state, nullptr);
    LuaCommandAdapter::RegisterLuaClass(state);
    RegisterHelpCommands(state);
    // Switched after registration: the command must still open the English manual, because the
    // language was taken when the commands were registered.
    TextLocale::Get()->SetLanguage(String("de"));
    EXPECT_TRUE(LuaDoString(state, "KIV.commands.common.openManual:Do()\n"
                                   "enabled = KIV.commands.common.openPrivacyPolicyCommand:GetEnable()"));
    EXPECT_TRUE(state->GetGlobal("enabled").GetBoolean());
    LuaPlus::LuaState::Destroy(state);
    // The locale is shared by the whole process, so English is set again for the tests that
    // follow.
    TextLocale::Get()->SetLanguage(String("en"));
    // Exactly one entry, which also shows that asking for the privacy command's state opens
    // nothing.
    EXPECT_EQ(desktop.opened, std::vector<std::string>{manual});
}

TEST_F(HelpCommandsTest, ThePrivacyAddressDefaultsToTheManualsPrivacySection)
{
    PreferenceValueMap defaults;
    SetDefaultPreferences(defaults);
    const auto found = defaults.Find(String("PrivacyPolicyURL"));
    ASSERT_NE(found, defaults.end());
    // The default is the native manual path as a file address, with the section name appended as
    // its fragment.
    EXPECT_EQ(ToStd(found->second), "file://" + manual + "#privacy");
}

} // namespace
} // namespace VARO
