/*
 * Runs Lua scripts against a shown window and checks what the script bindings do to it: menus
 * built from an XML layout, key state queries, and modal runs. The fixture creates the Lua state,
 * parses the layouts and registers the script classes, then defines two commands that count their
 * calls in Lua globals. Tests act through Run() or Qt key events and read results back as strings
 * through Global(). Window, manager and state depend on one another, so the order of setup and
 * teardown matters.
 */
#include "Script/LuaWindow.h"

#include "Base/Key.h"
#include "Platform/Qt/Application.h"
#include "Platform/Qt/PlatformTestApplication.h"
#include "Platform/Qt/VAROMacContentView.h"
#include "Platform/Qt/VAROMacDrawingView.h"
#include "Platform/Qt/VAROMacWindow.h"
#include "Resources/XMLDOM.h"
#include "Script/LuaButtonControl.h"
#include "Script/LuaClasses.h"
#include "Script/LuaCommand.h"
#include "Script/LuaCommandAdapter.h"
#include "Script/LuaControl.h"
#include "Script/LuaControlAugmentation.h"
#include "Script/LuaKitBindings.h"
#include "Script/LuaLayout.h"
#include "Script/LuaProtectedCall.h"
#include "Script/LuaState.h"
#include "Script/LuaStateSetup.h"
#include "UI/ControlManager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

namespace VARO {
namespace {

// Covers the menu cases in one layout: an item without attributes is a separator, an Access script
// returning false leaves out its content, and a key may be written with spaces or commas. The
// commands .save and .quit lead to the globals that SetUp defines.
constexpr const char* kGuiLayouts = R"xml(<Layouts>
  <Main>
    <Menu>
      <MenuItem text="File">
        <MenuItem text="Save" command=".save" key="Command S"/>
        <MenuItem/>
        <Access script="return false"><MenuItem text="Hidden" command=".save"/></Access>
        <MenuItem text="Quit" command=".quit"/>
      </MenuItem>
      <MenuItem text="Edit"><MenuItem text="Undo" command=".quit" key="Command,Shift,Z"/></MenuItem>
    </Menu>
  </Main>
</Layouts>)xml";

// A shown, active window with its control manager and a script state in
// which KIV.window and KIV.controlManager stand for them.
class LuaWindowGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        state = CreateLuaState();
        ASSERT_NE(state, nullptr);
        ASSERT_TRUE(layouts->Parse(AString(kGuiLayouts)));
        window = Make<Window>();
        WindowStyle style;
        style.title = String("Script Window Gui Test");
        style.position = Vector2(10, 10);
        style.size = Vector2(320, 240);
        ASSERT_TRUE(window->SetStyle(style));
        manager = Make<ControlManager>(window.Get());
        ASSERT_TRUE(manager->Initialize());
        VAROMacWindow* native = window->GetNativeWindow();
        QApplication::setActiveWindow(native);
        ASSERT_TRUE(QTest::qWaitForWindowActive(native, PlatformTest::kPatienceMilliseconds));
        window->Update();

        // The classes are registered once the manager is initialized, and before the script below,
        // which already needs Command:New.
        LuaLayout::RegisterLuaClass(state, *layouts);
        LuaControl::RegisterLuaClass(state, manager.Get());
        LuaButtonControl::RegisterLuaClass(state, manager.Get());
        LuaControlAugmentation::RegisterLuaClass(state);
        LuaCommand::RegisterLuaClass(state);
        LuaCommandAdapter::RegisterLuaClass(state);
        RegisterLuaKitBindings(state, manager.Get(), *layouts);
        Run("saves = 0; quits = 0\n"
            "save = Command:New(true); function save:Do() saves = saves + 1 end\n"
            "quit = Command:New(true); function quit:Do() quits = quits + 1 end");
    }

    void TearDown() override
    {
        // The state goes first because its bindings were given the manager, which must still exist
        // while the state is torn down.
        LuaPlus::LuaState::Destroy(state);
        manager->Shutdown();
        manager = nullptr;
        window->Destroy();
        window = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Puts the stack back to its former height, so that values left by a script do not pile up. A
    // failing script is reported with its text, but the test goes on.
    void Run(const char* text)
    {
        const int top = state->GetTop();
        EXPECT_TRUE(LuaDoString(state, text)) << text;
        state->SetTop(top);
    }

    // Takes any Lua expression, not just a name, and passes it through tostring, so the number 1
    // reads as "1" and a boolean as "true". The fallback is for a global that was never set to a
    // string.
    std::string Global(const char* name)
    {
        Run((std::string("global_text = tostring(") + name + ")").c_str());
        const LuaPlus::LuaObject value = state->GetGlobal("global_text");
        return value.IsString() ? value.GetString() : "<nil>";
    }

    QWidget* DrawingView() const { return window->GetNativeWindow()->GetContentView()->GetDrawingView(); }

    // Delivers the event straight to the drawing view and returns once it has been handled. This
    // bypasses the window system, so the modifiers are exactly those the caller passes.
    void SendKey(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent event(type, key, modifiers);
        QCoreApplication::sendEvent(DrawingView(), &event);
    }

    // Writes a menu as one line, calling itself for submenus: entries are parted by spaces, a
    // separator is a dash, a shortcut stands in brackets and a submenu in parentheses. The File
    // menu becomes File(Save[Ctrl+S] - Quit).
    static std::string Describe(const QList<QAction*>& actions)
    {
        std::string text;
        for (QAction* action : actions)
        {
            if (!text.empty())
                text += " ";
            if (action->isSeparator())
            {
                text += "-";
                continue;
            }
            text += action->text().toStdString();
            // The portable form is spelled alike on all platforms, whereas the native form may use
            // symbols.
            const QString shortcut = action->shortcut().toString(QKeySequence::PortableText);
            if (!shortcut.isEmpty())
                text += "[" + shortcut.toStdString() + "]";
            if (action->menu() != nullptr)
                text += "(" + Describe(action->menu()->actions()) + ")";
        }
        return text;
    }

    LuaPlus::LuaState* state = nullptr;
    // Passed by reference to the bindings, and as a member it outlives the state that TearDown
    // destroys.
    RefPointer<XMLDOM> layouts = Make<XMLDOM>();
    RefPointer<Window> window;
    RefPointer<ControlManager> manager;
};

TEST_F(LuaWindowGuiTest, AMenuLayoutFillsTheMenuBarAndItsShortcutRunsTheCommand)
{
    Run("KIV.window:Layout('Main')");
    QMenuBar* bar = window->GetNativeWindow()->menuBar();
    const std::string shown = Describe(bar->actions());
    // Searches for a part of the text, so further menus in the bar do not matter. Hidden must not
    // appear between the dash and Quit.
    EXPECT_NE(shown.find("File(Save[Ctrl+S] - Quit) Edit(Undo[Ctrl+Shift+Z])"), std::string::npos) << shown;

    // Through the window system, as a real key press comes, so that the
    // menu bar's shortcut map sees it.
    QTest::keyClick(window->GetNativeWindow()->windowHandle(), Qt::Key_S, Qt::ControlModifier);
    window->Update();
    EXPECT_EQ(Global("saves"), "1");
    // Shows that the shortcut reached its own command and no other.
    EXPECT_EQ(Global("quits"), "0");
}

TEST_F(LuaWindowGuiTest, TheManagerKnowsWhichKeysAndModifiersAreHeld)
{
    SendKey(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // The lower-case name finds the same key as the upper-case one used after the release.
    EXPECT_EQ(Global("KIV.controlManager:IsKeyPressed('a')"), "true");
    EXPECT_EQ(Global("KIV.controlManager:IsKeyPressed('B')"), "false");
    SendKey(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    EXPECT_EQ(Global("KIV.controlManager:IsKeyPressed('A')"), "false");

    SendKey(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    // The modifiers include the key being pressed, so Shift arrives with both flags set; on
    // release, the key's own flag is already gone.
    SendKey(QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    window->Update();
    // Qt's Control key goes by the name Command in scripts, as it does in the layout's shortcuts.
    EXPECT_EQ(Global("KIV.controlManager:IsKeyPressed('Command')"), "true");
    Run("a, b, c = KIV.controlManager:GetModifiers(); held = tostring(a) .. tostring(b) .. tostring(c)");
    // The three results are joined without a gap: Command and Shift are held, the third modifier
    // is not.
    EXPECT_EQ(Global("held"), "truetruefalse");
    SendKey(QEvent::KeyRelease, Qt::Key_Shift, Qt::ControlModifier);
    SendKey(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    window->Update();
    Run("a, b, c = KIV.controlManager:GetModifiers(); held = tostring(a) .. tostring(b) .. tostring(c)");
    EXPECT_EQ(Global("held"), "falsefalsefalse");
}

TEST_F(LuaWindowGuiTest, AModalRunEndsFromItsOwnCallbackAndNests)
{
    Application application(String("Script Window Gui Test"), PlatformTest::TestArguments(), nullptr);
    // Run() below blocks, so the script is scheduled beforehand and starts inside the running
    // event loop.
    PlatformTest::After(20, [&] {
        // Tick 2 starts a nested run that ends on its third call, tick 3 raises an error that must
        // not end the outer run, and tick 4 stops it. The last line executes only when the outer
        // ModalRun returns, so after becomes 4.
        Run("ticks = 0; inner = 0\n"
            "KIV.window:ModalRun(function()\n"
            "    ticks = ticks + 1\n"
            "    if ticks == 2 then\n"
            "        KIV.window:ModalRun(function() inner = inner + 1; if inner == 3 then "
            "KIV.window:ModalStop() end end)\n"
            "    elseif ticks == 4 then\n"
            "        KIV.window:ModalStop()\n"
            "    elseif ticks == 3 then\n"
            "        error('reported, and the run goes on')\n"
            "    end\n"
            "end)\n"
            "after = ticks");
        // Reached only after both modal runs have ended, so getting 3 from Run() also shows that
        // control came back to the application's loop.
        application.Quit(3);
    });
    EXPECT_EQ(application.Run(), 3);
    EXPECT_EQ(Global("after"), "4");
    EXPECT_EQ(Global("inner"), "3");
}

} // namespace
} // namespace VARO
