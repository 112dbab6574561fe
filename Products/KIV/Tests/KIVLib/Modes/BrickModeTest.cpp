/*
 * Checks how brick modes share one view and how each mode reaches its own script object. The view
 * belongs to the shared global object and is moved into a mode's client control when that mode is
 * entered, where it takes the width the side control leaves. The binding tests add a Lua state in
 * which every bound mode is a global table, and handlers on that table append to one string that
 * the tests compare. Modes have to be left before the shared objects or the Lua state go away.
 */
#include "KIVLib/Modes/BrickMode.h"

#include "BrickDatabase/BrickDatabase.h"
#include "KIVLib/Core/LuaBrickDatabase.h"
#include "KIVLib/Modes/LuaBrickMode.h"
#include "KIVLib/Modes/BrickModeGlobalObject.h"
#include "Resources/XMLDOM.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaControl.h"
#include "Script/LuaLayout.h"
#include "Script/LuaProtectedCall.h"
#include "Script/LuaState.h"
#include "Script/LuaStateSetup.h"
#include "UI/ControlManager.h"
#include "UI/ControlTestSupport.h"

#include "../Palettes/PaletteTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO {
namespace {

using Testing::FakeWindow;

// A brick mode whose side control the test sets, as the edit mode sets its palette.
class SideBrickMode : public BrickMode
{
public:
    using BrickMode::BrickMode;
    using BrickMode::SetSideControl;
};

// Brick modes 1000 wide under the background, sharing a building-view stand-in.
class BrickModeTest : public ::testing::Test
{
protected:
    BrickModeTest()
    {
        manager->Initialize();
        manager->SetSize(Vector2(1000, 600));
    }
    // Modes are left and dropped before the shared objects are shut down, since an entered mode
    // has the shared view among its client control's children. The manager they were all built on
    // goes last.
    ~BrickModeTest() override
    {
        for (const RefPointer<SideBrickMode>& mode : modes)
            if (mode->IsCurrent())
                mode->Exit();
        modes.clear();
        BrickModeGlobalObject::ShutdownShared();
        manager->Shutdown();
    }

    // The list owns the mode, and the returned pointer stays valid when the list grows, because
    // only the references move. Tests fetch the shared control after the first call, as the modes'
    // initialization provides it.
    SideBrickMode* MakeMode()
    {
        modes.push_back(Make<SideBrickMode>(manager.Get(), window.Get(), nullptr));
        SideBrickMode* mode = modes.back().Get();
        EXPECT_TRUE(mode->Initialize(manager->GetBackground(), nullptr));
        return mode;
    }

    RefPointer<FakeWindow> window = Make<FakeWindow>();
    RefPointer<ControlManager> manager = Make<ControlManager>(window.Get());
    std::vector<RefPointer<SideBrickMode>> modes;
};

TEST_F(BrickModeTest, TheViewTakesTheClientAreaBesideTheSideControl)
{
    SideBrickMode* mode = MakeMode();
    Control* shared = BrickModeGlobalObject::GetSharedControl();
    ASSERT_NE(shared, nullptr);
    shared->SetMinSize(Vector2(350, 0));
    RefPointer<Control> side = Make<Control>(manager.Get());
    ASSERT_TRUE(side->Create(nullptr, nullptr, 7, Rect(Vector2(0, 0), Vector2(200, 400)), 0, true));
    side->SetMinSize(Vector2(150, 0));
    mode->SetSideControl(side.Get());
    mode->Enter();
    ASSERT_EQ(mode->GetClientControl()->GetSize().x, 1000.0f);
    EXPECT_EQ(shared->GetParent(), mode->GetClientControl());
    EXPECT_EQ(mode->GetClientControl()->GetFirstChild(), shared) << "the view lies beneath the side control";
    EXPECT_EQ(mode->GetClientControl()->GetLastChild(), side.Get());

    // The view starts at the side control's right edge and takes the rest of the 1000: 0 + 200 =
    // 200 leaves 800, and -120 + 200 = 80 leaves 920.
    struct Case
    {
        float sideX;
        float viewX;
        float viewWidth;
    };
    // Wholly inside, then slid 120 out to the left: the side control keeps its width.
    for (const Case& c : {Case{0, 200, 800}, Case{-120, 80, 920}})
    {
        // Moving the side control alone has to lay out the view again; the mode is not re-entered
        // between the cases.
        side->SetPosition(Vector2(c.sideX, 0));
        EXPECT_EQ(shared->GetPosition().x, c.viewX) << c.sideX;
        EXPECT_EQ(shared->GetSize().x, c.viewWidth) << c.sideX;
        EXPECT_EQ(side->GetSize().x, 200.0f) << c.sideX;
    }
    mode->Exit();
}

TEST_F(BrickModeTest, WithoutASideControlTheViewFillsTheAreaButNotBelowItsMinimum)
{
    SideBrickMode* mode = MakeMode();
    Control* shared = BrickModeGlobalObject::GetSharedControl();
    shared->SetMinSize(Vector2(350, 0));
    mode->Enter();
    EXPECT_EQ(shared->GetRect().min.x, 0.0f);
    EXPECT_EQ(shared->GetSize().x, 1000.0f);
    // A window narrower than the view's minimum leaves the view reaching past the area.
    manager->SetSize(Vector2(300, 600));
    EXPECT_EQ(shared->GetSize().x, 350.0f);
    mode->Exit();
}

// Initializing the second mode must not replace the shared objects, nor take the view: the first
// mode still gets it on entry. The parent changes with Enter.
TEST_F(BrickModeTest, TheSharedObjectsAreMadeOnceAndTheViewMovesToTheEnteredMode)
{
    SideBrickMode* first = MakeMode();
    Control* shared = BrickModeGlobalObject::GetSharedControl();
    BrickConnectSceneControlTool* none = BrickModeGlobalObject::GetNoneTool();
    ASSERT_NE(none, nullptr);
    SideBrickMode* second = MakeMode();
    EXPECT_EQ(BrickModeGlobalObject::GetSharedControl(), shared);
    EXPECT_EQ(BrickModeGlobalObject::GetNoneTool(), none);

    first->Enter();
    EXPECT_EQ(shared->GetParent(), first->GetClientControl());
    first->Exit();
    second->Enter();
    EXPECT_EQ(shared->GetParent(), second->GetClientControl());
    second->Exit();
}

// Two brick modes, each with its own script object of the class "BrickMode".
class BrickModeBindingTest : public BrickModeTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(layouts->Parse(AString("<Layouts/>")));
        state = CreateLuaState();
        ASSERT_NE(state, nullptr);
        LuaLayout::RegisterLuaClass(state, *layouts);
        LuaControl::RegisterLuaClass(state, manager.Get());
        LuaMode::RegisterLuaClass(state);
        LuaBrickMode::RegisterLuaClass(state);
        LuaBrickDatabase::RegisterLuaClass(state);
        // The log starts as an empty string because Lua raises an error when nil is concatenated.
        // Each call adds one entry, such as "first:enter;".
        ASSERT_TRUE(Run("heard = ''\n"
                        "function Log(self, what) heard = heard .. self.name .. ':' .. what .. ';' end"));
    }

    // Leaving a bound mode runs its OnExit handler, so it must happen while the Lua state still
    // exists. The fixture's destructor also leaves the current mode, but it runs after TearDown,
    // when the state is already destroyed.
    void TearDown() override
    {
        for (const RefPointer<SideBrickMode>& mode : modes)
            if (mode->IsCurrent())
                mode->Exit();
        LuaPlus::LuaState::Destroy(state);
        state = nullptr;
    }

    // The mode's table as a global of that name, bound as the modes bind their own.
    void Bind(Mode* mode, const char* name, bool withHandlers)
    {
        LuaPlus::LuaObject table = state->GetGlobals().CreateTable(name);
        // Log reads this field through self, so entries of different modes can be told apart.
        table.SetString("name", name);
        SetLuaBaseClass(table, "BrickMode");
        const RefPointer<LuaBrickMode> binding = Make<LuaBrickMode>();
        ASSERT_TRUE(LuaControl::BindToControl(binding.Get(), mode, table));
        if (!withHandlers)
            return;
        // For "first" this yields "function first:OnEnter() Log(self, 'enter') end". The colon
        // form passes the mode's table as self.
        const std::string handlers = std::string("function ") + name + ":OnEnter() Log(self, 'enter') end\n" +
                                     "function " + name + ":OnExit() Log(self, 'exit') end";
        ASSERT_TRUE(Run(handlers.c_str()));
    }

    // False means the script failed, which one test expects and the others treat as an error.
    bool Run(const char* text) { return LuaDoString(state, text); }

    std::string Heard() { return state->GetGlobal("heard").GetString(); }

    RefPointer<XMLDOM> layouts = Make<XMLDOM>();
    LuaPlus::LuaState* state = nullptr;
};

TEST_F(BrickModeBindingTest, OnlyTheEnteredModesObjectHearsItsEntryAndExit)
{
    SideBrickMode* first = MakeMode();
    SideBrickMode* second = MakeMode();
    SideBrickMode* silent = MakeMode();
    Bind(first, "first", true);
    Bind(second, "second", true);
    Bind(silent, "silent", false);
    first->Enter();
    first->Exit();
    second->Enter();
    EXPECT_EQ(Heard(), "first:enter;first:exit;second:enter;");
    // The four answers are joined without separators: first is no longer current, second is, and
    // second may be both entered and left, giving "falsetruetruetrue".
    ASSERT_TRUE(Run("answers = tostring(first:IsCurrent()) .. tostring(second:IsCurrent()) .. "
                    "tostring(second:CanEnter()) .. tostring(second:CanExit())"));
    EXPECT_STREQ(state->GetGlobal("answers").GetString(), "falsetruetruetrue");
    second->Exit();
    // A mode object without handlers: entering works and nothing is told.
    silent->Enter();
    silent->Exit();
    EXPECT_EQ(Heard(), "first:enter;first:exit;second:enter;second:exit;");
}

TEST_F(BrickModeBindingTest, TheClientAndToolbarControlsKeepTheirObjects)
{
    SideBrickMode* mode = MakeMode();
    Bind(mode, "brickMode", false);
    // The function rawequal ignores metamethods, so it is true only if both calls return the very
    // same table and not merely an equal one.
    ASSERT_TRUE(Run("client = brickMode:GetClientControl()\n"
                    "same = rawequal(client, brickMode:GetClientControl())\n"
                    "toolbar = brickMode:GetToolbarControl()"));
    EXPECT_TRUE(state->GetGlobal("same").GetBoolean());
    EXPECT_EQ(LuaControl::ControlOfValue(state->GetGlobal("client")), mode->GetClientControl());
    EXPECT_EQ(LuaControl::ControlOfValue(state->GetGlobal("toolbar")), mode->GetToolbarControl());
}

// The table has the class "BrickMode" but is bound to a plain Mode. IsCurrent works because a Mode
// has it, while GetClientControl has to fail as a script error instead of treating the object as a
// brick mode.
TEST_F(BrickModeBindingTest, BrickModeMethodsRefuseAPlainMode)
{
    RefPointer<Mode> plain = Make<Mode>(manager.Get(), window.Get());
    ASSERT_TRUE(plain->Initialize(manager->GetBackground(), nullptr));
    LuaPlus::LuaObject table = state->GetGlobals().CreateTable("plain");
    SetLuaBaseClass(table, "BrickMode");
    const RefPointer<LuaBrickMode> binding = Make<LuaBrickMode>();
    ASSERT_TRUE(LuaControl::BindToControl(binding.Get(), plain.Get(), table));
    EXPECT_TRUE(Run("current = plain:IsCurrent()"));
    EXPECT_FALSE(Run("plain:GetClientControl()"));
}

TEST_F(BrickModeBindingTest, TheBrickSetVersionIsShortenedText)
{
    PaletteTest::PaletteFolder folder;
    struct Case
    {
        const char* version;
        const char* text;
    };
    for (const Case& c : {Case{"1.0.0.0", "1"}, Case{"2.3.0.1", "2.3.0.1"}, Case{"4.0.1.0", "4.0.1"},
                          Case{"0.0.0.0", "0"}})
    {
        folder.Write("db/info.xml", std::string("<Info><Bricks version=\"") + c.version + "\"/></Info>");
        RefPointer<BrickDatabase> database = Make<BrickDatabase>(folder.Open("db").Get());
        ASSERT_TRUE(database->Load(false, false));
        state->GetGlobals().SetObject("database", LuaBrickDatabase::GetLuaObject(state, database.Get()));
        ASSERT_TRUE(Run("version = database:GetBrickSetVersion()"));
        EXPECT_STREQ(state->GetGlobal("version").GetString(), c.text) << c.version;
        // Clears the script's reference and collects it while the database still exists, so that
        // the next case starts with a new database and a new script object.
        ASSERT_TRUE(Run("database = nil collectgarbage()"));
    }
}

} // namespace
} // namespace VARO
