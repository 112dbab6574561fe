/*
 * Tests the interface scripts in two ways. The plain tests read the Lua and XML sources as text
 * and search them with regular expressions, so no script runs there. The fixture tests load the
 * scripts into an interface, then question the Lua globals, the controls found by their Lua path,
 * the window's menu shortcuts and the trace log. In those, LoadAndCreate has to come before any
 * lookup of a control, and a stub the scripts should meet while loading has to be run before
 * LoadAndCreate.
 */
#include "ShippedScriptsSupport.h"

#include "Base/Key.h"
#include "Base/Menu.h"
#include "Base/MenuItem.h"
#include "Platform/Qt/KeyShortcuts.h"
#include "Resources/XMLDOM.h"
#include "Script/LuaControlTestSupport.h"
#include "UI/StandardTextTooltipAugmentation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace VARO::ScriptsTest {
namespace {

const std::filesystem::path kScriptSources =
    std::filesystem::path(KIVMAKER_SOURCE_ROOT) / "Products/KIV/Assets/Scripts";

// Binary mode keeps the bytes unchanged, which the search for a leading escape character relies
// on. A file that cannot be opened gives an empty string and no error.
std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The extension is compared with its leading dot, as in ".lua". A folder that does not exist makes
// the iterator throw; the order of the result is unspecified.
std::vector<std::filesystem::path> ScriptSources(const char* extension)
{
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kScriptSources))
        if (entry.path().extension() == extension)
            found.push_back(entry.path());
    return found;
}

// Every Lua text of the scripts: the Lua files and the layouts' Script elements.
std::vector<std::string> LuaTexts()
{
    std::vector<std::string> texts;
    for (const auto& path : ScriptSources(".lua"))
        texts.push_back(ReadWhole(path));
    // [\s\S] also matches line breaks, which a dot would not, and the lazy *? stops at the first
    // closing tag, so two Script elements in one layout give two texts.
    static const std::regex scriptElement(R"(<Script>([\s\S]*?)</Script>)");
    for (const auto& path : ScriptSources(".xml"))
    {
        const std::string layout = ReadWhole(path);
        // The iterators and matches point into layout, so it has to be a named string that
        // outlives the loop.
        for (auto it = std::sregex_iterator(layout.begin(), layout.end(), scriptElement);
             it != std::sregex_iterator(); ++it)
            texts.push_back((*it)[1].str());
    }
    return texts;
}

// The picture files that the built image descriptions list.
std::set<std::string> DescribedImageFiles()
{
    const std::string descriptions = ReadWhole(kAssets + "/Graphics/imagedescriptions.xml");
    // The \b keeps a longer attribute name ending in "file" from matching, and the + keeps empty
    // names out of the set.
    static const std::regex file(R"re(\bfile="([^"]+)")re");
    std::set<std::string> files;
    for (auto it = std::sregex_iterator(descriptions.begin(), descriptions.end(), file);
         it != std::sregex_iterator(); ++it)
        files.insert((*it)[1].str());
    return files;
}

TEST(ShippedScriptSourcesTest, HoldNoContinueAndNoBytecode)
{
    // With no Lua files found, the loop below would have little or nothing to check and could
    // pass.
    ASSERT_FALSE(ScriptSources(".lua").empty());
    // Lua has no continue statement. The search covers the raw text, comments and strings
    // included, while \b lets words such as "continued" pass.
    static const std::regex continueWord(R"(\bcontinue\b)");
    for (const std::string& text : LuaTexts())
    {
        EXPECT_FALSE(std::regex_search(text, continueWord)) << text;
        // A precompiled chunk starts with the escape character and "Lua".
        EXPECT_NE(text.rfind("\x1bLua", 0), 0u);
    }
}

TEST(ShippedScriptSourcesTest, NameOnlyDescribedPicturesInsideTheAssetFolder)
{
    const std::set<std::string> described = DescribedImageFiles();
    // An unreadable description file also ends up as an empty set, and is reported here once
    // instead of once per picture.
    ASSERT_FALSE(described.empty());
    // The * admits image="" on purpose of the check: the described set holds no empty name, so
    // such an attribute fails.
    static const std::regex image(R"re(\bimage="([^"]*)")re");
    static const std::regex include(R"re(\bfile="([^"]*)")re");
    for (const auto& path : ScriptSources(".xml"))
    {
        const std::string layout = ReadWhole(path);
        for (auto it = std::sregex_iterator(layout.begin(), layout.end(), image);
             it != std::sregex_iterator(); ++it)
            EXPECT_TRUE(described.count((*it)[1].str())) << path << ": " << (*it)[1].str();
        for (auto it = std::sregex_iterator(layout.begin(), layout.end(), include);
             it != std::sregex_iterator(); ++it)
        {
            const std::string named = (*it)[1].str();
            // The test for an empty name is needed because appending "" to the folder gives the
            // folder itself, which would pass the existence check.
            EXPECT_FALSE(named.empty() || named.front() == '/' || named.find("..") != std::string::npos)
                << path << ": " << named;
            EXPECT_TRUE(std::filesystem::exists(path.parent_path() / named)) << path << ": " << named;
        }
    }
}

TEST_F(ShippedScriptsTest, LoadsWithoutErrorsAndCreatesTheToolbarWithTheQuitButton)
{
    LoadAndCreate(false);
    EXPECT_TRUE(interface->Run("assert(kiv == KIV)"));
    Control* toolbar = interface->ControlAt("KIV.controls.common.toolbar");
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->GetParent(), manager->GetBackground());
    Control* quit = interface->ControlAt("KIV.controls.common.toolbar.quitButton");
    ASSERT_NE(quit, nullptr);
    EXPECT_TRUE(quit->IsVisible());
    RefPointer<ControlAugmentation> tooltip;
    ASSERT_TRUE(quit->GetAugmentation(String("tooltip"), tooltip));
    auto* text = dynamic_cast<StandardTextTooltipAugmentation*>(tooltip.Get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText().ToUTF8(), AString("Quit Kivmaker"));

    // The toolbar keeps to the top right corner, clear of the rest of the window.
    const Rect bounds = toolbar->GetRect();
    // In a window 800 wide the right edge is expected at 788, the top edge at 12.
    EXPECT_NEAR(bounds.max.x, 800.0f - 12.0f, 0.5f);
    EXPECT_NEAR(bounds.min.y, 12.0f, 0.5f);
    const Vector2 size = bounds.max - bounds.min;
    // One percent of 800 by 600 is 4800, so 60 by 60 passes and 80 by 80 does not.
    EXPECT_LT(size.x * size.y, 0.01f * 800.0f * 600.0f);
}

TEST_F(ShippedScriptsTest, TheQuitButtonRunsTheQuitCommand)
{
    LoadAndCreate(false);
    Control* quit = interface->ControlAt("KIV.controls.common.toolbar.quitButton");
    ASSERT_NE(quit, nullptr);
    // The click goes through the manager at a window position, so the button must really be the
    // control found there. Exactly 1 also rules out a command that runs on both press and release.
    const Vector2 centre = quit->GetAbsolutePosition() + quit->GetSize() * 0.5f;
    manager->OnMouseMove(centre);
    manager->OnMouseDown(centre, 0);
    manager->OnMouseUp(centre, 0);
    EXPECT_EQ(interface->state->GetGlobal("quits").GetNumber(), 1.0);
}

TEST_F(ShippedScriptsTest, OffersTheConsoleOnlyInDeveloperMode)
{
    struct Case
    {
        bool developerMode;
        bool offered;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}})
    {
        SCOPED_TRACE(c.developerMode ? "developer mode" : "normal mode");
        // The framework has already called SetUp once, so even the first case begins by tearing
        // down. The new window keeps the previous case's menu and shortcuts out of this one, and
        // the framework's own TearDown matches the last SetUp.
        TearDown();
        window = Make<Testing::FakeWindow>();
        SetUp();
        interface->Run("toggles = 0\n"
                       "consoleToggle = Command:New(true)\n"
                       "function consoleToggle:Do() toggles = toggles + 1 end\n");
        LoadAndCreate(c.developerMode);
        Control* consoleButton = interface->ControlAt("KIV.controls.common.toolbar.consoleButton");
        ASSERT_NE(consoleButton, nullptr);
        EXPECT_EQ(consoleButton->IsVisible(), c.offered);
        ASSERT_NE(window->GetMenu(), nullptr);

        // The search the native menu bar runs a key through.
        KeyShortcuts* shortcuts = window->GetKeyShortcuts();
        ASSERT_NE(shortcuts, nullptr);
        // Finding the shortcut also runs its command: the next check expects one toggle with no
        // other call in between.
        EXPECT_EQ(shortcuts->FindShortcut(Key::L, KeyModifierCommand | KeyModifierShift, true), c.offered);
        EXPECT_EQ(interface->state->GetGlobal("toggles").GetNumber(), c.offered ? 1.0 : 0.0);
    }
}

TEST_F(ShippedScriptsTest, TheErrorReporterTracesAndInDeveloperModeShowsTheConsole)
{
    LoadAndCreate(true);
    // The stub console is put in place after the load, so the reporter has to look the global up
    // at the time of the call.
    ASSERT_TRUE(interface->Run("printed = {}\n"
                               "console = { visible = false }\n"
                               "function console:Print(text) printed[#printed + 1] = text end\n"
                               "function console:SetVisible(visible) self.visible = visible end\n"
                               "_ERRORREPORTER('boom', 'Toolbar.xml', 7)"));
    const String expected("<Lua error> source: 'Toolbar.xml', line: 7, caused: boom");
    // Only the log from traceStart on is searched, so earlier output cannot satisfy the check.
    EXPECT_NE(GetTraceLog().SubString(traceStart).Find(expected), String::npos);
    EXPECT_TRUE(
        interface->Run("assert(printed[1] == \"<Lua error> source: 'Toolbar.xml', line: 7, caused: boom\")\n"
                       "assert(console.visible)"));

    // The same script state goes on with the mode switched off; printed starts empty again, so any
    // entry would come from this call.
    interface->Run("developerMode = false; printed = {}; _ERRORREPORTER('quiet', 'x', 1)");
    EXPECT_TRUE(interface->Run("assert(#printed == 0)"));
}

} // namespace
} // namespace VARO::ScriptsTest
