/*
 * Provides the fixture for tests of Lua-bound controls, with factories that stand in for real
 * textures and fonts. The fixture builds a control manager over a fake window, points the asset
 * folder at a temporary directory, parses the layouts of the derived test and registers the script
 * classes. Controls made by scripts then load their images and fonts through the manager's object
 * factory, where the fakes record what was asked for. Scripts reach the control tree through the
 * global `root`, and tests look controls up again by their path in the globals.
 */
#pragma once

#include "Base/ObjectFactory.h"
#include "Base/SpecificObjectFactory.h"
#include "Base/TraceHook.h"
#include "LuaTestSupport.h"
#include "Platform/Qt/Font.h"
#include "Resources/TemporaryFolder.h"
#include "Resources/TextLocale.h"
#include "Resources/XMLDOM.h"
#include "Script/LuaArrayLayoutControl.h"
#include "Script/LuaBinding.h"
#include "Script/LuaButtonControl.h"
#include "Script/LuaClasses.h"
#include "Script/LuaCommand.h"
#include "Script/LuaCommandAdapter.h"
#include "Script/LuaControl.h"
#include "Script/LuaControlAugmentation.h"
#include "Script/LuaControlManagerObserver.h"
#include "Script/LuaDragAugmentation.h"
#include "Script/LuaKitBindings.h"
#include "Script/LuaLayout.h"
#include "Script/LuaMatrixLayoutControl.h"
#include "Script/LuaPopupAugmentation.h"
#include "Script/LuaSaveRectAugmentation.h"
#include "Script/LuaStandardTextTooltipAugmentation.h"
#include "Script/LuaTooltipAugmentation.h"
#include "Script/LuaValueConversions.h"
#include "UI/RenderControl.h"
#include "UI/RenderControlTestSupport.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace VARO::LuaTest {

// Textures of existing asset files, all 64 x 32, and the paths asked for.
class FakeTextureFactory : public SpecificObjectFactory
{
public:
    RefPointer<Object> MakeObject(ObjectFactoryArgs* args) override
    {
        auto* load = dynamic_cast<Texture::LoadArgs2D*>(args);
        if (load == nullptr)
            return nullptr;
        // Recorded before the file check, so `requested` also lists paths that led to no texture,
        // while `made` holds just those that did, in load order.
        requested.push_back(load->path.GetString(true).ToUTF8().GetData());
        if (!load->path.FileExists())
            return nullptr;
        made.push_back(requested.back());
        return Make<Testing::FakeImage>(64.0f, 32.0f);
    }

    std::vector<std::string> requested;
    std::vector<std::string> made;
};

// A font that only keeps what it was made from.
class RecordedFont : public Font
{
public:
    explicit RecordedFont(const Color& textColor) : color(textColor) {}
    const Color& GetColor() const override { return color; }

    Color color;
    String name;
    // Stays 0 for a font made by name; only a request by system font type sets it.
    u32 kind = 0;
    u32 size = 0;
    bool bold = false;
    bool italic = false;
};

// Turns either kind of font request into a RecordedFont, so a test can compare the parsed values
// without a real font. Other arguments give null.
class FakeFontFactory : public SpecificObjectFactory
{
public:
    RefPointer<Object> MakeObject(ObjectFactoryArgs* args) override
    {
        if (auto* named = dynamic_cast<Font::SystemFontArgs*>(args))
        {
            RefPointer<RecordedFont> font = Make<RecordedFont>(named->color);
            font->name = named->name;
            font->size = named->size;
            font->bold = named->bold;
            font->italic = named->italic;
            return font;
        }
        if (auto* typed = dynamic_cast<Font::SystemTypeFontArgs*>(args))
        {
            RefPointer<RecordedFont> font = Make<RecordedFont>(typed->color);
            font->kind = typed->type;
            font->size = typed->size;
            return font;
        }
        return nullptr;
    }
};

// A control manager whose textures and fonts come from the fakes.
class FakeResourcesManager : public ControlManager
{
public:
    using ControlManager::ControlManager;

    bool Initialize() override
    {
        // The fakes go in after the base class has initialised, and before a control can ask for a
        // texture or font. If the base fails, nothing is registered.
        if (!ControlManager::Initialize())
            return false;
        GetObjectFactory()->RegisterSpecific(typeid(Texture), textures.Get());
        GetObjectFactory()->RegisterSpecific(typeid(Font), fonts.Get());
        return true;
    }

    RefPointer<FakeTextureFactory> textures = Make<FakeTextureFactory>();
    RefPointer<FakeFontFactory> fonts = Make<FakeFontFactory>();
};

// The script classes of the controls and augmentations over a control manager
// of an 800 x 600 window, with an asset folder of the test's own.
// The global "root" is the background layer's table.
class LuaControlTest : public LuaStateTest
{
protected:
    // Only the pointer is kept until SetUp parses the text, so the source must live that long; a
    // string literal does.
    explicit LuaControlTest(const char* layoutSource) : layoutText(layoutSource) {}

    void SetUp() override
    {
        LuaStateTest::SetUp();
        manager = Make<FakeResourcesManager>(window.Get());
        ASSERT_TRUE(manager->Initialize());

        RefPointer<Directory> folder(assets.Get());
        // The lambda holds its own reference to the folder and answers for the asset folder alone;
        // other ids get an empty pointer. Platform outlives the fixture, so TearDown has to take
        // the provider out again.
        Platform::Get().SetSpecialDirectoryProvider([folder](u32 id, bool) {
            return id == TextLocale::AssetFolderId ? folder : RefPointer<Directory>();
        });
        // Fixes the language, so that images below a `de` folder count as translations on whatever
        // machine the tests run.
        TextLocale::Get()->SetLanguage(String("de"));

        layouts = Make<XMLDOM>();
        ASSERT_TRUE(layouts->Parse(AString(layoutText)));
        // The bindings take the state, the manager and the layouts, so all three must exist by
        // now. The table for `root` comes after, once the Control class is registered.
        RegisterClasses();
        LuaPlus::LuaObject rootTable = LuaControl::CreateLuaObjectForControl(state, manager->GetBackground());
        state->GetGlobals().SetObject("root", rootTable);
        RecordReports();
    }

    void TearDown() override
    {
        // The Lua state goes first, while the manager that its bound controls belong to is still
        // there. Shutdown and the release of the manager come last.
        LuaStateTest::TearDown();
        Platform::Get().SetSpecialDirectoryProvider(nullptr);
        manager->Shutdown();
        manager = nullptr;
    }

    void RegisterClasses()
    {
        LuaLayout::RegisterLuaClass(state, *layouts);
        LuaControl::RegisterLuaClass(state, manager.Get());
        LuaButtonControl::RegisterLuaClass(state, manager.Get());
        LuaMatrixLayoutControl::RegisterLuaClass(state, manager.Get());
        LuaArrayLayoutControl::RegisterLuaClass(state, manager.Get());
        LuaControlManagerObserver::RegisterLuaClass(state, manager.Get());
        LuaControlAugmentation::RegisterLuaClass(state);
        LuaDragAugmentation::RegisterLuaClass(state);
        LuaSaveRectAugmentation::RegisterLuaClass(state);
        LuaPopupAugmentation::RegisterLuaClass(state);
        LuaTooltipAugmentation::RegisterLuaClass(state);
        LuaStandardTextTooltipAugmentation::RegisterLuaClass(state);
        LuaCommand::RegisterLuaClass(state);
        LuaCommandAdapter::RegisterLuaClass(state);
        RegisterLuaKitBindings(state, manager.Get(), *layouts);
    }

    // Runs script text; a failure is reported to the test.
    void Script(const char* text) { ASSERT_TRUE(Run(text)) << text; }

    // The control of a global control object, or of a path below the globals.
    Control* ControlOf(const char* path)
    {
        return LuaControl::ControlOfValue(LuaLookup(state->GetGlobals(), String(path)));
    }
    // Null when the path leads to no control, and also when the control is of another kind.
    RenderControl* RenderControlOf(const char* path) { return dynamic_cast<RenderControl*>(ControlOf(path)); }

    // The message of the last error report, or "<none>".
    std::string LastReport()
    {
        const std::vector<Report> found = Reports();
        return found.empty() || !found.back().message ? std::string("<none>") : *found.back().message;
    }

    // Writes an asset file below the test's asset folder.
    void WriteAsset(const std::string& relative, const std::string& bytes = "asset")
    {
        const std::filesystem::path path = assets.NativePath(relative);
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of the statement, so the bytes are on file before
        // a control looks for it. The content need not be an image, as the texture factory only
        // asks whether the file exists.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    FakeResourcesManager& Manager() const { return *manager; }

    const char* layoutText;
    Testing::PreferencesScope preferences;
    RefPointer<Testing::FakeWindow> window = Make<Testing::FakeWindow>();
    RefPointer<FakeResourcesManager> manager;
    TemporaryFolder assets;
    RefPointer<XMLDOM> layouts;
};

} // namespace VARO::LuaTest
