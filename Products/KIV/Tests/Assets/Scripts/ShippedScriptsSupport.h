#pragma once

#include "Base/Menu.h"
#include "Base/MenuItem.h"
#include "Base/Platform.h"
#include "Base/TraceHook.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlTool.h"
#include "KIVLib/Application/KIVScriptClasses.h"
#include "KIVLib/Tools/LuaTool.h"
#include "KIVLib/Tools/LuaToolButtonControl.h"
#include "Resources/TextLocale.h"
#include "Resources/XMLDOM.h"
#include "Script/LuaControl.h"
#include "Script/LuaControlTestSupport.h"
#include "Script/LuaProtectedCall.h"
#include "Script/LuaScriptManager.h"
#include "Script/LuaState.h"
#include "Script/LuaValueConversions.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "UI/ControlManager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace VARO::ScriptsTest {

// The built asset folder with the interface's scripts.
inline const std::string kAssets = KIVMAKER_ASSETS;

// A script state set up as the start-up sets it up before it loads the interface: the script
// manager over the built asset folder, every script class built so far, and the table "KIV"
// with a stand-in "quit" command that counts its runs and a developer-mode switch.
class ShippedScriptState
{
public:
    explicit ShippedScriptState(ControlManager* manager) : controlManager(manager)
    {
        RegisterStorageFactories();
        assets =
            RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(kAssets.c_str())), false);
        previousProvider = Platform::Get().GetSpecialDirectoryProvider();
        RefPointer<Directory> folder = assets;
        Platform::Get().SetSpecialDirectoryProvider(
            [folder](u32 id, bool) { return id == 9 ? folder : RefPointer<Directory>(); });
        // The texts of the built asset folder, read anew from it.
        TextLocale::Get()->SetLanguage(String("en"));
        scripts = Make<LuaScriptManager>(nullptr, nullptr, false, assets.Get());
        state = scripts->GetLuaState();
        RegisterKIVScriptClasses(state, manager, *scripts->GetLayouts(), nullptr);
        Run("quits = 0\n"
            "developerMode = false\n"
            "KIV.commands = { common = {} }\n"
            "KIV.commands.common.quit = Command:New(true)\n"
            "function KIV.commands.common.quit:Do() quits = quits + 1 end\n"
            "function KIV.GetDeveloperMode() return developerMode end\n");
    }

    ~ShippedScriptState()
    {
        scripts->StopLoading();
        scripts = nullptr;
        Platform::Get().SetSpecialDirectoryProvider(previousProvider);
    }

    ShippedScriptState(const ShippedScriptState&) = delete;
    ShippedScriptState& operator=(const ShippedScriptState&) = delete;

    // Loads "Scripts/KIV.xml" and everything it includes; false when the load failed.
    bool LoadInterface()
    {
        RefPointer<Object> request = scripts->QueueScript(String("Scripts/KIV.xml"), nullptr, true);
        return request && !scripts->HasLoadFailed(request.Get());
    }

    // kiv:Create() as the start-up calls it: true only when it ran and answered true.
    bool CreateInterface()
    {
        LuaPlus::LuaObject kiv = state->GetGlobal("kiv");
        if (!kiv.IsTable())
            return false;
        const int top = state->GetTop();
        const bool ran = Run("created = kiv:Create()");
        state->SetTop(top);
        return ran && state->GetGlobal("created").IsBoolean() && state->GetGlobal("created").GetBoolean();
    }

    bool Run(const char* text)
    {
        const int top = state->GetTop();
        const bool succeeded = LuaDoString(state, text);
        state->SetTop(top);
        return succeeded;
    }

    Control* ControlAt(const char* path) const
    {
        return LuaControl::ControlOfValue(LuaLookup(state->GetGlobals(), String(path)));
    }

    ControlManager* controlManager;
    RefPointer<Directory> assets;
    Platform::SpecialDirectoryProvider previousProvider;
    RefPointer<LuaScriptManager> scripts;
    LuaPlus::LuaState* state = nullptr;
};

// Every entry of a menu, by the texts of the menus above it and its own ("File/Save").
inline void CollectMenuEntries(const Menu& menu, const std::string& prefix,
                               std::map<std::string, const MenuItem*>& entries)
{
    for (const RefPointer<MenuItem>& item : menu.GetItems())
    {
        const std::string path = prefix + item->GetText().ToUTF8().GetData();
        entries[path] = item.Get();
        if (item->GetSubMenu() != nullptr)
            CollectMenuEntries(*item->GetSubMenu(), path + "/", entries);
    }
}

// Script errors reach the trace log through the interface's own reporter.
inline bool TraceHasScriptErrors()
{
    return GetTraceLog().Find(String("<Lua error>")) != String::npos;
}

// What the edit mode publishes before it calls editMode:Create, in part: a few tools (one that
// no script knows yet among them), some of the commands and stand-ins for its controls.
inline const char* const kPublishedTools[] = {"singleSelectionTool", "hingeTool", "materialTool", "paintBucketTool",
                                       "aToolOfALaterRelease"};

inline const char* const kPublishedByTheMode = R"lua(
local background = KIV.controlManager:GetBackground()
KIV.commands.editMode = {}
for _, name in ipairs({ "new", "open", "save", "undo", "cut", "singleSelectionTool", "hingeTool",
                        "removeMaterialFilterCommand" }) do
    KIV.commands.editMode[name] = Command:New(true)
end
KIV.controls.editMode = {}
for _, name in ipairs({ "filterControlBox", "materialGridControl", "infoControlContainer", "infoControl" }) do
    KIV.controls.editMode[name] = Control:New(background)
end
-- The lists of the start help are grids.
for _, name in ipairs({ "recentModelsControl", "templatePaletteControl" }) do
    KIV.controls.editMode[name] = MatrixControl:New(background)
end
bags = 0
cleared = 0
KIV.brickPaletteControl = Control:New(background)
function KIV.brickPaletteControl:GetNumberOfBags() return bags end
function KIV.brickPaletteControl:ClearFilter() cleared = cleared + 1 end
function KIV.brickPaletteControl:SetBrickFilterDescription(text) searched = text end
)lua";

// Stand-ins for what the native edit mode publishes, and its call of editMode:Create.
class EditModeStandIns
{
public:
    // The tool classes exist once the scene manager does.
    static void RegisterClasses(LuaPlus::LuaState* state, ControlManager* manager)
    {
        LuaTool::RegisterLuaClass(state);
        LuaToolButtonControl::RegisterLuaClass(state, manager, nullptr);
    }

    bool Publish(ShippedScriptState& interface)
    {
        LuaPlus::LuaState* state = interface.state;
        LuaPlus::LuaObject table = state->GetGlobal("KIV").GetByName("tools");
        if (!table.IsTable())
            table = state->GetGlobal("KIV").CreateTable("tools");
        for (const char* name : kPublishedTools)
        {
            tools[name] = new BrickConnectSceneControlTool();
            table.SetObject(name, LuaTool::GetLuaObject(state, tools[name].Get()));
        }
        return interface.Run(kPublishedByTheMode);
    }

    // True only when it ran and answered true.
    static bool CreateEditMode(ShippedScriptState& interface)
    {
        const bool ran = interface.Run("editModeCreated = editMode:Create()");
        const LuaPlus::LuaObject result = interface.state->GetGlobal("editModeCreated");
        return ran && result.IsBoolean() && result.GetBoolean();
    }

private:
    std::map<std::string, RefPointer<BrickConnectSceneControlTool>> tools;
};

// The shipped interface loaded over a fake window and a control manager without pictures.
class ShippedScriptsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetTraceFlags(kTraceKeepLines);
        traceStart = GetTraceLog().GetLength();
        manager = Make<LuaTest::FakeResourcesManager>(window.Get());
        ASSERT_TRUE(manager->Initialize());
        interface = std::make_unique<ShippedScriptState>(manager.Get());
    }

    void TearDown() override
    {
        interface = nullptr;
        manager->Shutdown();
        manager = nullptr;
        SetTraceFlags(kTraceToConsole);
    }

    bool ScriptErrorsTraced() const
    {
        return GetTraceLog().SubString(traceStart).Find(String("<Lua error>")) != String::npos;
    }

    void LoadAndCreate(bool developerMode)
    {
        interface->Run(developerMode ? "developerMode = true" : "developerMode = false");
        ASSERT_TRUE(interface->LoadInterface());
        ASSERT_TRUE(interface->CreateInterface());
        EXPECT_FALSE(ScriptErrorsTraced()) << GetTraceLog().SubString(traceStart).ToUTF8().GetData();
    }

    Testing::PreferencesScope preferences;
    RefPointer<Testing::FakeWindow> window = Make<Testing::FakeWindow>();
    RefPointer<LuaTest::FakeResourcesManager> manager;
    std::unique_ptr<ShippedScriptState> interface;
    u32 traceStart = 0;
};

} // namespace VARO::ScriptsTest
