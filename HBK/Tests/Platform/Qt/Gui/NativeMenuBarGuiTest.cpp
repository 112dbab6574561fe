/*
 * Builds real QMenuBar contents from Menu objects and compares them as text. Most tests share a
 * fixture: FileMenu() puts three counting commands into a menu, SetMenu() turns it into actions,
 * and Describe() flattens the bar into one string. Changes to a command show on its actions
 * without a further call, while the blocked flag and the preferences permission are looked at
 * after Refresh(). Triggering an action leads the other way, to the command or the application.
 * The modal test runs a whole Application loop instead, whose ticks keep the bar current.
 */
#include "Platform/Qt/NativeMenuBar.h"

#include "Base/Command.h"
#include "Base/Menu.h"
#include "Base/MenuItem.h"
#include "Platform/Qt/Application.h"
#include "Platform/Qt/ModalUpdateReciever.h"
#include "Platform/Qt/ModalWindow.h"
#include "Platform/Qt/PlatformTestApplication.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace VARO {
namespace {

constexpr u32 kS = 31;
constexpr u32 kO = 24;
constexpr u32 kCommandModifier = 1;
constexpr u32 kShiftModifier = 2;

// Gives the bar one lookup for lower-case and one for upper-case letters. With base 'A', kS yields
// 's' - 'a' + 'A' = 83, which is 'S'. A key outside the table returns false and leaves the
// character untouched.
NativeMenuKeyCharacters TestCharacters()
{
    auto lookup = [](char16_t base) {
        return [base](u32 key, char16_t& character) {
            static const std::map<u32, char16_t> letters{{kS, u's'}, {kO, u'o'}};
            const auto found = letters.find(key);
            if (found == letters.end())
                return false;
            character = static_cast<char16_t>(found->second - u'a' + base);
            return true;
        };
    };
    return {lookup(u'a'), lookup(u'A')};
}

// Do() counts the run first and then calls onDo if one is set. It leaves the toggled state alone,
// so a check mark changes in these tests only through an explicit SetToggled().
class CountingCommand : public Command
{
public:
    CountingCommand(bool startEnabled, bool isToggleable) : Command(startEnabled, isToggleable) {}
    void Do() override
    {
        ++runs;
        if (onDo)
            onDo();
    }
    int runs = 0;
    std::function<void()> onDo;
};

// What the bar shows, as "text[shortcut]{flags}" per action, menus in
// parentheses; "-" is a separator. Flags: d disabled, c checkable, x checked.
std::string Describe(const QList<QAction*>& actions)
{
    std::string text;
    for (QAction* action : actions)
    {
        if (!text.empty())
            text += " ";
        if (action->isSeparator())
        {
            text += "-";
            // A separator is finished here, so it carries no flags and stays a bare "-" even in a
            // disabled bar.
            continue;
        }
        text += action->text().toStdString();
        const QString shortcut = action->shortcut().toString(QKeySequence::PortableText);
        if (!shortcut.isEmpty())
            text += "[" + shortcut.toStdString() + "]";
        std::string flags;
        if (!action->isEnabled())
            flags += "d";
        if (action->isCheckable())
            flags += "c";
        if (action->isChecked())
            flags += "x";
        if (!flags.empty())
            text += "{" + flags + "}";
        // Submenus are described by the same function; one without actions shows as an empty pair
        // of parentheses, as in "Recent()".
        if (action->menu())
            text += "(" + Describe(action->menu()->actions()) + ")";
    }
    return text;
}

// The members are built before the constructor body runs, so the query may capture this and read
// blocked afresh on each call. A test blocks the bar by setting the flag and calling Refresh().
class NativeMenuBarGuiTest : public ::testing::Test
{
protected:
    NativeMenuBarGuiTest()
    {
        nativeMenuBar.SetKeyCharacters(TestCharacters());
        nativeMenuBar.SetBlockedQuery([this] { return blocked; });
    }

    // Mixes ordinary items with the special ones: a separator, an item without a command, items
    // without a title and an empty submenu. Grid stands both in File and at the top level, so one
    // command has two actions to keep in step.
    RefPointer<Menu> FileMenu()
    {
        RefPointer<Menu> empty = Make<Menu>();
        RefPointer<Menu> file = Make<Menu>();
        file->AppendItem(new MenuItem("Open", open.Get(), kO, kCommandModifier, nullptr));
        file->AppendItem(new MenuItem("Save As", save.Get(), kS, kCommandModifier | kShiftModifier, nullptr));
        file->AppendItem(new MenuItem());
        file->AppendItem(new MenuItem("Nothing to run", static_cast<Command*>(nullptr)));
        file->AppendItem(new MenuItem("", save.Get()));
        file->AppendItem(new MenuItem("Recent", empty.Get()));
        file->AppendItem(new MenuItem("Grid", grid.Get()));
        RefPointer<Menu> top = Make<Menu>();
        top->AppendItem(new MenuItem("File", file.Get()));
        top->AppendItem(new MenuItem("Grid", grid.Get()));
        top->AppendItem(new MenuItem("", file.Get()));
        return top;
    }

    // Declared before nativeMenuBar, which is given its address, so the bar is built first and
    // destroyed last.
    QMenuBar bar;
    NativeMenuBar nativeMenuBar{&bar};
    bool blocked = false;
    RefPointer<CountingCommand> open = Make<CountingCommand>(true, false);
    RefPointer<CountingCommand> save = Make<CountingCommand>(false, false);
    RefPointer<CountingCommand> grid = Make<CountingCommand>(true, true);
};

TEST_F(NativeMenuBarGuiTest, TheBarIsBuiltFromTheMenuWithItsShortcutsAndSeparators)
{
    grid->SetToggled(true);
    // The three dashes in File are the real separator, the item without a command and the item
    // with an empty title. The last dash at the top level is an untitled item too, although it has
    // a submenu.
    nativeMenuBar.SetMenu(FileMenu().Get());
    // Check marks start from the toggled state.
    EXPECT_EQ(Describe(bar.actions()),
              "File(Open[Ctrl+O] Save As[Ctrl+Shift+S]{d} - - - Recent() Grid{cx}) Grid{cx} -");
}

TEST_F(NativeMenuBarGuiTest, ItemsFollowTheirCommands)
{
    nativeMenuBar.SetMenu(FileMenu().Get());
    QMenu* file = bar.actions()[0]->menu();
    ASSERT_NE(file, nullptr);
    // These pointers stay good for the whole test because the menu is not set again; SetMenu()
    // would replace the actions.
    QAction* openItem = file->actions()[0];
    QAction* saveItem = file->actions()[1];

    openItem->trigger();
    EXPECT_EQ(open->runs, 1);
    // Qt ignores trigger() on a disabled action, so the count stays at 0 until the command is
    // enabled.
    saveItem->trigger();
    EXPECT_EQ(save->runs, 0);

    save->SetEnable(true);
    EXPECT_TRUE(saveItem->isEnabled());
    saveItem->trigger();
    EXPECT_EQ(save->runs, 1);

    // Toggling flips the check of every item that runs the command; a click
    // leaves the check to the command.
    grid->SetToggled(true);
    EXPECT_EQ(Describe(bar.actions()),
              "File(Open[Ctrl+O] Save As[Ctrl+Shift+S] - - - Recent() Grid{cx}) Grid{cx} -");
    // Qt flips a checkable action by itself when it is triggered. The command did not change its
    // state here, so the mark must be back to checked afterwards.
    bar.actions()[1]->trigger();
    EXPECT_EQ(grid->runs, 1);
    EXPECT_TRUE(bar.actions()[1]->isChecked());
    grid->SetToggled(false);
    EXPECT_EQ(Describe(bar.actions()), "File(Open[Ctrl+O] Save As[Ctrl+Shift+S] - - - Recent() Grid{c}) Grid{c} -");
}

TEST_F(NativeMenuBarGuiTest, SettingAMenuRebuildsAndAnEmptyMenuClears)
{
    RefPointer<Menu> top = FileMenu();
    nativeMenuBar.SetMenu(top.Get());
    QMenu* firstBuild = bar.actions()[0]->menu();
    nativeMenuBar.SetMenu(top.Get());
    EXPECT_NE(bar.actions()[0]->menu(), firstBuild);
    // Open stands in the menu once. A rebuild that kept the observer of the first build would make
    // this 2.
    EXPECT_EQ(open->GetObserverCount(), 1u);

    RefPointer<Menu> empty = Make<Menu>();
    nativeMenuBar.SetMenu(empty.Get());
    EXPECT_TRUE(bar.actions().isEmpty());
    // Clearing the bar must also let go of the commands, or they would go on notifying items that
    // are no longer there.
    EXPECT_EQ(open->GetObserverCount(), 0u);
    EXPECT_EQ(grid->GetObserverCount(), 0u);
}

// A command may replace the menu bar from inside its own run.
TEST_F(NativeMenuBarGuiTest, ACommandMayReplaceTheMenuWhileItRuns)
{
    RefPointer<Menu> top = FileMenu();
    nativeMenuBar.SetMenu(top.Get());
    RefPointer<Menu> other = Make<Menu>();
    other->AppendItem(new MenuItem("Open", open.Get()));
    // The running action belongs to the menu that this call replaces, so the bar has to survive
    // losing it in the middle of its own trigger.
    grid->onDo = [&] { nativeMenuBar.SetMenu(other.Get()); };
    top = nullptr;
    bar.actions()[1]->trigger();
    // No event loop runs in this test, so deletions put off with deleteLater() are carried out
    // here, while the results can still be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(grid->runs, 1);
    EXPECT_EQ(Describe(bar.actions()), "Open");
    EXPECT_EQ(grid->GetObserverCount(), 0u);
}

TEST_F(NativeMenuBarGuiTest, ABlockedBarDisablesEveryItem)
{
    nativeMenuBar.SetMenu(FileMenu().Get());
    blocked = true;
    // Save As is disabled by its own command already; the other items gain their "d" from the
    // block alone.
    nativeMenuBar.Refresh();
    EXPECT_FALSE(bar.isEnabled());
    EXPECT_EQ(Describe(bar.actions()),
              "File{d}(Open[Ctrl+O]{d} Save As[Ctrl+Shift+S]{d} - - - Recent{d}() Grid{dc}) Grid{dc} -");
    bar.actions()[1]->trigger();
    EXPECT_EQ(grid->runs, 0);
    blocked = false;
    nativeMenuBar.Refresh();
    EXPECT_TRUE(bar.isEnabled());
    EXPECT_TRUE(bar.actions()[1]->isEnabled());
}

// Does nothing on its own, so whatever happens during the modal run comes from the probe and the
// updater.
class StillWindow : public ModalWindow
{
public:
    void Invalidate() override {}
    void ModalUpdate() override {}
    void SetNativeModal(bool) override {}
};

class Probe : public ModalUpdateReciever
{
public:
    explicit Probe(std::function<void(int tick)> tickAction) : onTick(std::move(tickAction)) {}
    // The counter goes up before the call, so the first tick is number 1.
    void ModalUpdate() override { onTick(++ticks); }
    int ticks = 0;
    std::function<void(int tick)> onTick;
};

// By default the bar follows the application's modal runs.
TEST(NativeMenuBarModalGuiTest, TheBarIsDisabledWhileAModalRunIsActive)
{
    Application application(String("Menu Test"), PlatformTest::TestArguments(), nullptr);
    QMenuBar bar;
    NativeMenuBar nativeMenuBar(&bar);
    RefPointer<Command> command = Make<Command>(true, false);
    RefPointer<Menu> menu = Make<Menu>();
    menu->AppendItem(new MenuItem("Run", command.Get()));
    nativeMenuBar.SetMenu(menu.Get());

    std::vector<bool> barEnabled;
    std::vector<bool> itemEnabled;
    StillWindow window;
    // Notes the state of the bar on each of three modal ticks, then ends the run from the third.
    Probe probe([&](int tick) {
        barEnabled.push_back(bar.isEnabled());
        itemEnabled.push_back(bar.actions()[0]->isEnabled());
        if (tick == 3)
            application.ModalStop();
    });
    bool enabledBefore = false;
    bool enabledAfter = false;
    bool modalRunEnded = false;
    int ticksAfterTheRun = 0;
    // The bar follows on the system updater's tick; by the second after the run one has passed.
    const RefPointer<PlatformTest::TickObserver> afterTheRun =
        PlatformTest::ConnectTo(SystemUpdater::Get(), [&] {
            // The updater ticks before and during the modal run as well. The counter moves only
            // once the run has ended, and just its second tick takes the reading.
            if (!modalRunEnded || ++ticksAfterTheRun != 2)
                return;
            enabledAfter = bar.isEnabled() && bar.actions()[0]->isEnabled();
            application.Quit(0);
        });
    PlatformTest::After(20, [&] {
        enabledBefore = bar.isEnabled();
        // Blocks until the probe stops the run, so the flag below cannot be set too early.
        application.ModalRun(&window, &probe);
        modalRunEnded = true;
    });
    // Ends a stalled loop with 2, which the check on Run() tells apart from the regular 0.
    PlatformTest::Patience patience([&] { application.Quit(2); });
    EXPECT_EQ(application.Run(), 0) << "the ticks stopped";
    // The callback refers to locals of this test, so it is cut off once the loop is over.
    afterTheRun->Disconnect();
    EXPECT_TRUE(enabledBefore);
    // The first modal tick reaches the probe before the system updater.
    EXPECT_EQ(barEnabled, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(itemEnabled, (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(enabledAfter);
}

// Records what the application menu asks of the application.
class MenuActionApplication : public Application
{
public:
    MenuActionApplication() : Application(String("Menu Test"), PlatformTest::TestArguments(), nullptr) {}
    bool CanShowPreferences() override { return preferencesAllowed; }
    void ShowAboutBox() override { actions.push_back("about"); }
    void ShowPreferences() override { actions.push_back("preferences"); }
    // Only records the request, so triggering Quit does not end anything.
    void Terminate() override { actions.push_back("quit"); }

    bool preferencesAllowed = true;
    std::vector<std::string> actions;
};

TEST_F(NativeMenuBarGuiTest, TheApplicationMenuStandsFirstAndRunsThroughTheApplication)
{
    // Made before the menu is set; the name passed to its constructor becomes the title of the
    // first menu.
    MenuActionApplication application;
    nativeMenuBar.SetApplicationMenuShown(true);
    nativeMenuBar.SetMenu(FileMenu().Get());
    EXPECT_EQ(Describe(bar.actions()),
              "Menu Test(About Preferences\u2026 Quit[Ctrl+Q]) "
              "File(Open[Ctrl+O] Save As[Ctrl+Shift+S]{d} - - - Recent() Grid{c}) Grid{c} -");
    const QList<QAction*> items = bar.actions()[0]->menu()->actions();
    for (QAction* item : items)
        item->trigger();
    EXPECT_EQ(application.actions, (std::vector<std::string>{"about", "preferences", "quit"}));

    // A refused item is disabled, and neither it nor a blocked bar reaches the application.
    application.actions.clear();
    application.preferencesAllowed = false;
    nativeMenuBar.Refresh();
    EXPECT_FALSE(items[1]->isEnabled());
    // Preferences is refused by the application while the bar is still unblocked; Quit is tried
    // next, with the whole bar blocked.
    items[1]->trigger();
    blocked = true;
    nativeMenuBar.Refresh();
    items[2]->trigger();
    EXPECT_TRUE(application.actions.empty());

    // It stays with an empty menu.
    nativeMenuBar.SetMenu(Make<Menu>().Get());
    ASSERT_EQ(bar.actions().size(), 1);
    // The bar is still blocked at this point, hence the "d" on all three items.
    EXPECT_EQ(Describe(bar.actions()[0]->menu()->actions()), "About{d} Preferences\u2026{d} Quit[Ctrl+Q]{d}");
}

} // namespace
} // namespace VARO
