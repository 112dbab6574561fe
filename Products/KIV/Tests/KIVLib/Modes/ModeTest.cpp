/*
 * Runs real modes and a real control manager over a fake window and checks what entering, leaving,
 * menus and shortcut keys do. The fixture makes the modes and sends keystrokes through the window,
 * from where they reach a mode's shortcut observer. Mode observers and commands append to one
 * shared list of lines, so comparing that list checks both what happened and in which order. The
 * current mode is static state shared by the modes, which is why several tests enter two of them.
 */
#include "KIVLib/Modes/Mode.h"

#include "Base/Command.h"
#include "Base/Key.h"
#include "Base/Menu.h"
#include "Base/MenuItem.h"
#include "KIVLib/Modes/ControlManagerWindowObserver.h"
#include "UI/ControlManager.h"
#include "UI/ControlTestSupport.h"
#include "UI/FakeNativeTextField.h"
#include "UI/TextInputControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO {
namespace {

using Testing::FakeWindow;

// Writes "entered:<name>" and "exited:<name>" for the modes it hears.
class ModeTestLog : public ModeObserver
{
public:
    // Keeps a reference to the caller's list, so the list must outlive the log. The fixture's list
    // does, because the logs are locals of the test bodies.
    ModeTestLog(std::vector<std::string>& target, std::string modeName)
        : lines(target), name(std::move(modeName))
    {
    }
    void OnModeEntered(Mode*) override { lines.push_back("entered:" + name); }
    void OnModeExited(Mode*) override
    {
        // The suffix notes whether a mode was current during the call itself. That is the only way
        // a test can tell afterwards that observers were told before the current mode was cleared.
        lines.push_back("exited:" + name + (Mode::GetCurrentMode() ? ":current" : ":none"));
    }

    std::vector<std::string>& lines;
    std::string name;
};

// Counts its runs into a shared log under its name.
class ModeTestCommand : public Command
{
public:
    ModeTestCommand(std::vector<std::string>& target, std::string commandName)
        : Command(true, false), lines(target), name(std::move(commandName))
    {
    }
    // Appends at run time, so the list gives the order in which the commands ran, not the order in
    // which they were added.
    void Do() override { lines.push_back(name); }

    std::vector<std::string>& lines;
    std::string name;
};

class ModeTest : public ::testing::Test
{
protected:
    // Initialises the manager before a test can ask it for the background that serves as the
    // modes' parent.
    ModeTest() { manager->Initialize(); }
    ~ModeTest() override
    {
        // The last reference runs each mode's final release.
        modes.clear();
        // Comes after the modes are dropped, because they were built on this manager and its
        // background.
        manager->Shutdown();
    }

    // The vector owns the mode and the caller gets a plain pointer, valid until the fixture is
    // destroyed. A second call may move the references inside the vector, but not the modes they
    // point to.
    Mode* MakeMode()
    {
        modes.push_back(Make<Mode>(manager.Get(), window.Get()));
        EXPECT_TRUE(modes.back()->Initialize(manager->GetBackground(), nullptr));
        return modes.back().Get();
    }

    RefPointer<ModeTestCommand> MakeCommand(const std::string& name)
    {
        return Make<ModeTestCommand>(lines, name);
    }

    // Sends one whole keystroke, down and up, and then updates the window, so a test checks the
    // state after all three.
    void PressKey(Key key, u32 modifiers)
    {
        window->OnKeyDown(key, modifiers, false);
        window->OnKeyUp(key, modifiers);
        window->Update();
    }

    // Tells a listening mode by the subject of its shortcut observer, which is this window only
    // between Enter and Exit.
    bool Listens(const Mode* mode) const { return mode->GetShortcutObserver()->GetSubject() == window.Get(); }

    // Must stay above the manager, whose initialiser uses this pointer. Members are initialised in
    // the order they are declared.
    RefPointer<FakeWindow> window = Make<FakeWindow>();
    RefPointer<ControlManager> manager = Make<ControlManager>(window.Get());
    std::vector<RefPointer<Mode>> modes;
    std::vector<std::string> lines;
};

TEST_F(ModeTest, EnteringShowsListensAndTellsTheObserversLeavingUndoesIt)
{
    Mode* mode = MakeMode();
    RefPointer<ModeTestLog> log = Make<ModeTestLog>(lines, "a");
    log->Connect(mode);
    EXPECT_EQ(mode->GetRect(), manager->GetBackground()->GetRect());

    mode->Enter();
    EXPECT_TRUE(mode->IsCurrent());
    EXPECT_TRUE(mode->IsVisible());
    EXPECT_TRUE(mode->IsEnabled());
    EXPECT_TRUE(Listens(mode));
    EXPECT_EQ(window->GetMenu(), mode->GetMenu());

    mode->Exit();
    EXPECT_EQ(Mode::GetCurrentMode(), nullptr);
    EXPECT_FALSE(mode->IsVisible());
    EXPECT_FALSE(Listens(mode));
    // The window keeps the last menu until the next mode brings its own.
    EXPECT_EQ(window->GetMenu(), mode->GetMenu());
    // Observers hear the exit while the mode is still the current one.
    EXPECT_EQ(lines, (std::vector<std::string>{"entered:a", "exited:a:current"}));
}

TEST_F(ModeTest, EnteringTwiceListensOnceButTellsTheObserversTwice)
{
    Mode* mode = MakeMode();
    RefPointer<ModeTestLog> log = Make<ModeTestLog>(lines, "a");
    log->Connect(mode);
    // Counted before the first Enter, so the difference of one below is the shortcut observer,
    // added once for two calls.
    const u32 windowObservers = window->GetObserverCount();
    mode->Enter();
    mode->Enter();
    EXPECT_EQ(window->GetObserverCount(), windowObservers + 1);
    EXPECT_EQ(lines, (std::vector<std::string>{"entered:a", "entered:a"}));
}

TEST_F(ModeTest, EnteringDoesNotLeaveTheFormerModeAndAnyExitLeavesNoModeCurrent)
{
    Mode* first = MakeMode();
    Mode* second = MakeMode();
    first->Enter();
    second->Enter();
    EXPECT_TRUE(first->IsVisible());
    EXPECT_TRUE(second->IsCurrent());
    EXPECT_TRUE(Listens(first));
    EXPECT_TRUE(Listens(second));

    // The first mode is no longer the current one, yet its exit still clears the current mode. The
    // second mode stays visible without being current.
    first->Exit();
    EXPECT_EQ(Mode::GetCurrentMode(), nullptr);
    EXPECT_TRUE(second->IsVisible());
}

TEST_F(ModeTest, AMenuSetWhileTheModeIsNotCurrentWaitsForEnter)
{
    Mode* shown = MakeMode();
    Mode* waiting = MakeMode();
    shown->Enter();
    RefPointer<Menu> later = Make<Menu>();
    // Only stored for now: the window must still show the menu of the current mode.
    waiting->SetMenu(later.Get());
    EXPECT_EQ(window->GetMenu(), shown->GetMenu());
    shown->Exit();
    waiting->Enter();
    EXPECT_EQ(window->GetMenu(), later.Get());

    RefPointer<Menu> now = Make<Menu>();
    // The waiting mode is current by now, so its new menu reaches the window without another
    // Enter.
    waiting->SetMenu(now.Get());
    EXPECT_EQ(window->GetMenu(), now.Get());
}

TEST_F(ModeTest, ShortcutsFireOnTheirKeyWithExactlyTheirModifiersAllInOrder)
{
    Mode* mode = MakeMode();
    RefPointer<ModeTestCommand> plain = MakeCommand("plain");
    RefPointer<ModeTestCommand> shifted = MakeCommand("shifted");
    RefPointer<ModeTestCommand> alsoPlain = MakeCommand("alsoPlain");
    RefPointer<ModeTestCommand> disabled = MakeCommand("disabled");
    disabled->SetEnable(false);
    ControlManagerWindowObserver* keys = mode->GetShortcutObserver();
    // Three commands share W without modifiers and one needs Shift. A plain W gives "plain" and
    // then "alsoPlain", in the order they were added, and passes over the disabled one. Shift with
    // Command gives nothing, because an extra modifier already breaks the match.
    keys->AddKeyboardShortCut(plain.Get(), static_cast<u32>(Key::W), 0);
    keys->AddKeyboardShortCut(shifted.Get(), static_cast<u32>(Key::W), KeyModifierShift);
    keys->AddKeyboardShortCut(alsoPlain.Get(), static_cast<u32>(Key::W), 0);
    keys->AddKeyboardShortCut(disabled.Get(), static_cast<u32>(Key::W), 0);
    mode->Enter();

    struct Case
    {
        u32 modifiers;
        std::vector<std::string> fired;
    };
    const Case cases[] = {
        {0, {"plain", "alsoPlain"}},
        {KeyModifierShift, {"shifted"}},
        {KeyModifierShift | KeyModifierCommand, {}},
        {KeyModifierCommand, {}},
    };
    for (const Case& c : cases)
    {
        lines.clear();
        PressKey(Key::W, c.modifiers);
        EXPECT_EQ(lines, c.fired) << "modifiers " << c.modifiers;
    }

    lines.clear();
    mode->Exit();
    PressKey(Key::W, 0);
    EXPECT_TRUE(lines.empty()) << "a mode that was left hears no keys";
}

TEST_F(ModeTest, AShortcutWhoseCommandIsGoneIsSkipped)
{
    Mode* mode = MakeMode();
    RefPointer<ModeTestCommand> gone = MakeCommand("gone");
    RefPointer<ModeTestCommand> kept = MakeCommand("kept");
    // Added ahead of the kept command on the same key, so the dead entry has to be passed over
    // before the live one is reached.
    mode->GetShortcutObserver()->AddKeyboardShortCut(gone.Get(), static_cast<u32>(Key::A), 0);
    mode->GetShortcutObserver()->AddKeyboardShortCut(kept.Get(), static_cast<u32>(Key::A), 0);
    mode->Enter();
    gone->FinalRelease();
    gone = nullptr;
    PressKey(Key::A, 0);
    EXPECT_EQ(lines, std::vector<std::string>{"kept"});
}

TEST_F(ModeTest, UnderAModalControlNeitherShortcutsNorMenuKeysFire)
{
    Mode* mode = MakeMode();
    RefPointer<ModeTestCommand> command = MakeCommand("run");
    mode->GetShortcutObserver()->AddKeyboardShortCut(command.Get(), static_cast<u32>(Key::D), 0);
    mode->Enter();
    EXPECT_TRUE(mode->GetShortcutObserver()->AllowMenuShortcut());

    RefPointer<Control> dialog = Make<Control>(manager.Get());
    ASSERT_TRUE(dialog->Create(manager->GetBackground(), nullptr, 7, Rect(10, 10, 100, 100), 0, true));
    // The same key is pressed under the modal control and again after it. Only the second press
    // may add a line, so the list ends with a single "run".
    manager->SetModal(true, dialog.Get());
    PressKey(Key::D, 0);
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(mode->GetShortcutObserver()->AllowMenuShortcut());

    manager->SetModal(false, dialog.Get());
    PressKey(Key::D, 0);
    EXPECT_EQ(lines, std::vector<std::string>{"run"});
}

TEST_F(ModeTest, EscapeInAFocusedTextFieldEmptiesItThenTheNextEscapeReachesTheShortcuts)
{
    // Set up before the control so that the fake is in place when the native text field is
    // created.
    Testing::FakeNativeTextFieldScope fields;
    Mode* mode = MakeMode();
    RefPointer<ModeTestCommand> escape = MakeCommand("escape");
    RefPointer<ModeTestCommand> typed = MakeCommand("typed");
    mode->GetShortcutObserver()->AddKeyboardShortCut(escape.Get(), static_cast<u32>(Key::Escape), 0);
    mode->GetShortcutObserver()->AddKeyboardShortCut(typed.Get(), static_cast<u32>(Key::S), 0);
    mode->Enter();

    RefPointer<TextInputControl> field = Make<TextInputControl>(manager.Get());
    ASSERT_TRUE(field->Create(mode, nullptr, 7, Rect(10, 10, 100, 30), 0, true));
    ASSERT_TRUE(field->CreateNativeTextField());
    field->SetText(String("12"));
    ASSERT_TRUE(manager->SetFocus(field.Get()));
    EXPECT_FALSE(mode->GetShortcutObserver()->AllowMenuShortcut());

    PressKey(Key::S, 0);
    EXPECT_TRUE(lines.empty()) << "a key typed into a field is no shortcut";
    // The field takes this Escape for itself: the text "12" goes, the keyboard focus goes, and no
    // command runs. With nothing focused, the next Escape is free to run the shortcut.
    PressKey(Key::Escape, 0);
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(field->GetText().IsEmpty());
    EXPECT_EQ(manager->GetKeyboardFocus(), nullptr);

    PressKey(Key::Escape, 0);
    EXPECT_EQ(lines, std::vector<std::string>{"escape"});
}

} // namespace
} // namespace VARO
