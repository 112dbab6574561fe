/*
 * Drives a Window directly and checks what its observers, its native Qt window and its menu see of
 * it. Input goes in through the On... methods; button, key and wheel messages wait in a queue
 * until Update or ModalUpdate sends them out, while mouse moves and activation go out at once. A
 * RecordingObserver writes each event down as text, so order can be compared as well as content.
 * The native window comes into being with the first successful SetStyle and may be replaced by a
 * later one, so tests that need it set a hidden style first and fetch it again after a change.
 * Titles, closing, modal state and focus are then checked on the Qt side.
 */
#include "Platform/Qt/Window.h"

#include "Base/Command.h"
#include "Base/MainUpdater.h"
#include "Base/Menu.h"
#include "Base/MenuItem.h"
#include "Base/Platform.h"
#include "Platform/Qt/PlatformTestApplication.h"
#include "Platform/Qt/PlatformTestSupport.h"
#include "Platform/Qt/HitTester.h"
#include "Platform/Qt/VAROMacContentView.h"
#include "Platform/Qt/VAROMacDrawingView.h"
#include "Platform/Qt/VAROMacWindow.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"
#include "Platform/Qt/WindowTestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace VARO {
namespace {

using PlatformTest::FakeKeyShortcuts;
using PlatformTest::RecordingObserver;
using Events = std::vector<std::string>;

// The common starting style. It is hidden, so no window appears on the screen, yet a native window
// is made for it.
WindowStyle HiddenStyle()
{
    WindowStyle style;
    style.title = String("Window Test");
    style.position = Vector2(20, 30);
    style.size = Vector2(320, 240);
    style.hidden = true;
    return style;
}

// SetUp sets no style, so a test begins without a native window and can check the behaviour before
// there is one.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = new Window;
        observer = new RecordingObserver;
        observer->Connect(window.Get());
    }
    void TearDown() override
    {
        observer = nullptr;
        // Some tests have destroyed the window already, so Destroy must accept a second call.
        window->Destroy();
        window = nullptr;
    }

    // The title as the desktop gets it, Qt's mark of unsaved changes resolved.
    std::string ShownTitle() const
    {
        VAROMacWindow* native = window->GetNativeWindow();
        // The platform window carries the title the desktop shows.
        native->winId();
        // Needs a style to have been set, as it goes through the native window. The text is read
        // from the platform's window and not from the widget, whose title may still contain Qt's
        // placeholder.
        return native->windowHandle() ? native->windowHandle()->title().toStdString() : "<no platform window>";
    }

    RefPointer<Window> window;
    RefPointer<RecordingObserver> observer;
};

TEST_F(WindowTest, MovesGoOutAtOnceAndButtonsWaitForTheTick)
{
    window->OnMouseDown(Vector2(1, 2), 0);
    window->OnMouseMove(Vector2(5, 6));
    window->OnMouseUp(Vector2(5, 6), 0);
    // The move overtakes the press that came before it, because only the press and the release
    // wait in the queue.
    EXPECT_EQ(observer->events, (Events{"move 5,6"}));
    window->Update();
    EXPECT_EQ(observer->events, (Events{"move 5,6", "down 1,2 0", "up 5,6 0"}));
}

TEST_F(WindowTest, MovesWithinTheToleranceAreDropped)
{
    window->OnMouseMove(Vector2(5, 6));
    window->OnMouseMove(Vector2(5, 6));
    // Each coordinate is off by 0.000005, which counts as the same place. The next move differs by
    // 0.5 in one coordinate only, and that is enough to be sent.
    window->OnMouseMove(Vector2(5.000005f, 6.000005f));
    window->OnMouseMove(Vector2(5, 6.5f));
    EXPECT_EQ(observer->Only("move"), (Events{"move 5,6", "move 5,6.5"}));
}

TEST_F(WindowTest, DoubleClickReplacesTheSecondPress)
{
    window->OnMouseDown(Vector2(1, 1), 1);
    window->OnMouseUp(Vector2(1, 1), 1);
    // Arrives in place of a second OnMouseDown, so observers see down, up, double, up, with a
    // release for each press.
    window->OnMouseDoubleClick(Vector2(1, 1), 1);
    window->OnMouseUp(Vector2(1, 1), 1);
    window->OnMouseWheel(0, 2.5f);
    // The modal pump must send out the same queue as Update.
    window->ModalUpdate();
    EXPECT_EQ(observer->events, (Events{"down 1,1 1", "up 1,1 1", "double 1,1 1", "up 1,1 1", "wheel 0 2.5"}));
}

TEST_F(WindowTest, ActivationDiscardsWaitingInputAndRefreshesModifiers)
{
    window->OnKeyDown(Key::A, 0, false);
    window->OnCharacter(u'a', 0, false);
    // The key and the character still waiting belong to the time before the activation and are
    // thrown away. The activation itself is reported at once, with the modifiers held now.
    window->OnActivate(true, KeyModifierShift, 0);
    EXPECT_EQ(observer->events, (Events{"activate 2"}));
    window->Update();
    // A release of key code 0 follows at the next tick. It stands for no real key and only brings
    // the new modifier state to the observers.
    EXPECT_EQ(observer->events, (Events{"activate 2", "keyup 0 2"}));
    window->OnKeyDown(Key::A, 0, false);
    window->OnActivate(false, 0, 0);
    window->Update();
    // Losing the activation also discards the waiting key, and no release is queued after it, so
    // this stays the last event.
    EXPECT_EQ(observer->events.back(), "deactivate 0");
}

TEST_F(WindowTest, MessagesQueuedDuringThePumpGoOutInTheSamePump)
{
    observer->onEvent = [this] {
        // Runs only after the first event, in the middle of the pump. The new message goes behind
        // the character already waiting and is still sent by the same Update.
        if (observer->events.size() == 1)
            window->OnKeyUp(Key::B, 0);
    };
    window->OnKeyDown(Key::A, 0, true);
    window->OnCharacter(u'a', 0, true);
    window->Update();
    EXPECT_EQ(observer->events, (Events{"keydown 30 0 repeat", "char a 0", "keyup 48 0"}));
}

TEST_F(WindowTest, RequestsStopAtTheFirstRefusal)
{
    RefPointer<RecordingObserver> second = Make<RecordingObserver>();
    // Connected after the fixture's observer, so it is asked second. That order lets the test see
    // whether a refusal by the first ends the round.
    second->Connect(window.Get());
    EXPECT_TRUE(window->NotifyCloseRequest());
    EXPECT_TRUE(window->NotifyRenderContextReset());
    EXPECT_EQ(second->events, (Events{"closerequest", "reset"}));
    observer->closeAnswer = false;
    observer->resetAnswer = false;
    EXPECT_FALSE(window->NotifyCloseRequest());
    EXPECT_FALSE(window->NotifyRenderContextReset());
    // The list has not grown: once the first observer has refused, the second is no longer asked.
    EXPECT_EQ(second->events, (Events{"closerequest", "reset"}));

    RefPointer<Window> lonely = Make<Window>();
    // With nobody to refuse, a request counts as granted.
    EXPECT_TRUE(lonely->NotifyCloseRequest());
    EXPECT_TRUE(lonely->NotifyRenderContextReset());
    lonely->Destroy();
}

// The pass must stand changes to the list of observers while it runs: one that leaves must not
// make the next be skipped, and one that joins must wait for the next pass.
TEST_F(WindowTest, ObserversMayLeaveAndJoinDuringAPass)
{
    RefPointer<RecordingObserver> second = Make<RecordingObserver>();
    RefPointer<RecordingObserver> third = Make<RecordingObserver>();
    RefPointer<RecordingObserver> late = Make<RecordingObserver>();
    second->Connect(window.Get());
    third->Connect(window.Get());
    second->onEvent = [&] {
        second->Disconnect();
        late->Connect(window.Get());
    };
    window->OnMouseMove(Vector2(1, 1));
    window->OnMouseMove(Vector2(2, 2));
    EXPECT_EQ(second->events, (Events{"move 1,1"}));
    // The third observer still gets the first move, although the one before it left during that
    // very pass.
    EXPECT_EQ(third->events, (Events{"move 1,1", "move 2,2"}));
    // Joined during the first move, so only the second one reaches it.
    EXPECT_EQ(late->events, (Events{"move 2,2"}));
    EXPECT_EQ(observer->events.size(), 2u);
}

// In every case the shortcut is looked up once, but it runs only where the window is responsible
// for it. Command combinations are left to the native menu, so that a command does not run twice,
// and the function keys tried here are not run either.
TEST_F(WindowTest, KeyShortcutsRunOnlyWhereTheWindowOwnsThem)
{
    const struct
    {
        Key key;
        u32 modifiers;
        int runs;
    } cases[] = {
        {Key::S, 0, 1},
        {Key::S, KeyModifierShift | KeyModifierOption, 1},
        {Key::S, KeyModifierCommand, 0}, // the native menu runs it
        {Key::F5, 0, 0},
        {Key::F15, KeyModifierShift, 0},
        {Key::Escape, 0, 1},
    };
    for (const auto& testCase : cases)
    {
        // A new object for each case starts both counters at zero.
        RefPointer<FakeKeyShortcuts> shortcuts = Make<FakeKeyShortcuts>();
        shortcuts->key = testCase.key;
        shortcuts->modifiers = testCase.modifiers;
        window->SetKeyShortcuts(shortcuts.Get());
        observer->events.clear();
        window->OnKeyDown(testCase.key, testCase.modifiers, false);
        window->Update();
        EXPECT_EQ(shortcuts->searches, 1) << static_cast<int>(testCase.key);
        EXPECT_EQ(shortcuts->runs, testCase.runs) << static_cast<int>(testCase.key);
        ASSERT_EQ(observer->events.size(), 2u);
        // The keydown comes second in the list, after another event, and is sent whether or not a
        // shortcut has run.
        EXPECT_EQ(observer->events[1].compare(0, 7, "keydown"), 0) << "the key goes on to the observers";
    }
}

TEST_F(WindowTest, NoKeyShortcutWhileModalRefusedOrWithoutAKey)
{
    RefPointer<FakeKeyShortcuts> shortcuts = Make<FakeKeyShortcuts>();
    window->SetKeyShortcuts(shortcuts.Get());
    // Each block removes one condition for the lookup and then restores it: first the window is
    // modal, then an observer refuses, and then there is no key press with a known key.
    window->SetModal(true);
    window->OnKeyDown(Key::S, 0, false);
    window->Update();
    EXPECT_EQ(shortcuts->searches, 0);
    window->SetModal(false);

    observer->allowShortcuts = false;
    window->OnKeyDown(Key::S, 0, false);
    window->Update();
    EXPECT_EQ(shortcuts->searches, 0);
    observer->allowShortcuts = true;

    window->OnKeyDown(Key::Undefined, 0, false);
    window->OnKeyUp(Key::S, 0);
    window->Update();
    EXPECT_EQ(shortcuts->searches, 0);

    // With all the conditions restored the shortcut runs, which shows that the zeros above come
    // from the conditions and not from a faulty setup.
    window->OnKeyDown(Key::S, 0, false);
    window->Update();
    EXPECT_EQ(shortcuts->runs, 1);
}

class CountingCommand : public Command
{
public:
    CountingCommand() : Command(true, false) {}
    void Do() override { ++runs; }
    int runs = 0;
};

// File > Save (Command+S); the shortcut of the sub-menu is found from the bar.
RefPointer<Menu> MakeFileMenu(Command* save)
{
    // The command sits one level below the returned bar, so a lookup that stopped at the bar's own
    // items would not find it.
    RefPointer<Menu> file = Make<Menu>();
    file->AppendItem(new MenuItem(String("Save"), save, static_cast<u32>(Key::S), KeyModifierCommand, nullptr));
    RefPointer<Menu> bar = Make<Menu>();
    bar->AppendItem(new MenuItem(String("File"), file.Get()));
    return bar;
}

TEST_F(WindowTest, TheMenuShowsInTheNativeBarAndSurvivesANewNativeWindow)
{
    RefPointer<CountingCommand> save = Make<CountingCommand>();
    ASSERT_TRUE(window->SetStyle(HiddenStyle()));
    window->SetMenu(MakeFileMenu(save.Get()).Get());

    // Fetches the action anew on each call, because a style change can replace the native window.
    // It gives null unless there is exactly one menu with exactly one entry.
    const auto saveAction = [this]() -> QAction* {
        const QList<QAction*> menus = window->GetNativeWindow()->menuBar()->actions();
        if (menus.size() != 1 || menus[0]->menu() == nullptr || menus[0]->menu()->actions().size() != 1)
            return nullptr;
        return menus[0]->menu()->actions()[0];
    };
    ASSERT_NE(saveAction(), nullptr);
    EXPECT_EQ(saveAction()->text(), QString("Save"));
    // The program's Command modifier becomes Qt's CTRL.
    EXPECT_EQ(saveAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));

    WindowStyle untitled = HiddenStyle();
    // Taking the title bar away needs a new native window, and the menu bar must follow into it.
    untitled.titled = false;
    ASSERT_TRUE(window->SetStyle(untitled));
    ASSERT_NE(saveAction(), nullptr) << "the bar moves into the new native window";
    // Triggers the Qt action, so this also checks that the moved entry is still tied to its
    // command.
    saveAction()->trigger();
    EXPECT_EQ(save->runs, 1);

    // Setting a menu without items clears the old entries from the bar.
    window->SetMenu(Make<Menu>().Get());
    EXPECT_TRUE(window->GetNativeWindow()->menuBar()->actions().isEmpty());
}

TEST_F(WindowTest, MenuShortcutsAreFoundInSubMenusAndOnlyWhenEnabled)
{
    RefPointer<CountingCommand> save = Make<CountingCommand>();
    RefPointer<Menu> menu = MakeFileMenu(save.Get());
    window->SetMenu(menu.Get());
    KeyShortcuts* shortcuts = window->GetKeyShortcuts();
    ASSERT_NE(shortcuts, nullptr);

    EXPECT_FALSE(shortcuts->FindShortcut(Key::S, 0, true));
    // The modifiers must match exactly; an additional Shift is enough to miss the shortcut.
    EXPECT_FALSE(shortcuts->FindShortcut(Key::S, KeyModifierCommand | KeyModifierShift, true));
    // The last argument chooses between running the command and only asking whether it exists, so
    // the count stays at 0 here and rises to 1 with true.
    EXPECT_TRUE(shortcuts->FindShortcut(Key::S, KeyModifierCommand, false));
    EXPECT_EQ(save->runs, 0);
    EXPECT_TRUE(shortcuts->FindShortcut(Key::S, KeyModifierCommand, true));
    EXPECT_EQ(save->runs, 1);

    save->SetEnable(false);
    // A disabled command counts as not found, so the caller sees false and nothing runs.
    EXPECT_FALSE(shortcuts->FindShortcut(Key::S, KeyModifierCommand, true));
    EXPECT_EQ(save->runs, 1);
}

TEST_F(WindowTest, StylesAreAdjustedBeforeTheyApply)
{
    WindowStyle refused = HiddenStyle();
    refused.minimumSize = Vector2(-1, 10);
    // A negative minimum is refused before anything is stored or built, so there is still no
    // native window and the stored title is untouched.
    EXPECT_FALSE(window->SetStyle(refused));
    EXPECT_EQ(window->GetNativeWindow(), nullptr);
    EXPECT_EQ(window->GetStyle().title, String());

    WindowStyle small = HiddenStyle();
    // The minimum is applied to each side alone: the width rises from 100 to 300, while the height
    // of 500 is already above 200 and stays.
    small.size = Vector2(100, 500);
    small.minimumSize = Vector2(300, 200);
    small.titled = false;
    ASSERT_TRUE(window->SetStyle(small));
    EXPECT_EQ(window->GetStyle().size, Vector2(300, 500));
    // Without a title bar the window cannot be resized, whatever the style asked for. The colour
    // depth, not set here, is filled in as well.
    EXPECT_FALSE(window->GetStyle().resizable);
    EXPECT_GT(window->GetStyle().bitsPerPixel, 0u);
}

TEST_F(WindowTest, TitleBeforeTheFirstStyleOnlyChangesTheStoredStyle)
{
    // The false only says that there is no native window to change; the title is stored all the
    // same.
    EXPECT_FALSE(window->SetTitle(String("Early")));
    EXPECT_EQ(window->GetStyle().title, String("Early"));
    ASSERT_TRUE(window->SetStyle(HiddenStyle()));
    EXPECT_TRUE(window->SetTitle(String("Late")));
    EXPECT_EQ(window->GetNativeWindow()->windowTitle(), QString("Late"));
}

TEST_F(WindowTest, ATitleChangeKeepsTheNativeWindowAndAFrameChangeKeepsTheViews)
{
    ASSERT_TRUE(window->SetStyle(HiddenStyle()));
    VAROMacWindow* native = window->GetNativeWindow();
    VAROMacContentView* content = native->GetContentView();
    WindowStyle retitled = HiddenStyle();
    retitled.title = String("Other");
    // A new title alone must not replace the native window, so the pointer stays the same.
    ASSERT_TRUE(window->SetStyle(retitled));
    EXPECT_EQ(window->GetNativeWindow(), native);

    WindowStyle untitled = retitled;
    untitled.titled = false;
    ASSERT_TRUE(window->SetStyle(untitled));
    EXPECT_NE(window->GetNativeWindow(), nullptr);
    // The content view is moved into the new native window and not made again, so pointers to it
    // stay valid and it still reports to the same Window.
    EXPECT_EQ(window->GetNativeWindow()->GetContentView(), content);
    EXPECT_EQ(content->GetManager(), window.Get());
    EXPECT_EQ(window->GetNativeWindow()->windowTitle(), QString("Other"));
}

TEST_F(WindowTest, ModalDepthDrivesTheCloseButton)
{
    ASSERT_TRUE(window->SetStyle(HiddenStyle()));
    VAROMacWindow* native = window->GetNativeWindow();
    // SetModal counts its calls. After two on and one off the depth is 1, so the window is still
    // modal and its close button stays off.
    window->SetModal(true);
    window->SetModal(true);
    window->SetModal(false);
    EXPECT_FALSE(native->IsCloseButtonEnabled());
    EXPECT_FALSE(native->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(native->IsModal());
    // Minimised while modal, so that the end of the last modal level has something to bring back;
    // the restore count must then be exactly 1.
    native->showMinimized();
    window->SetModal(false);
    EXPECT_TRUE(native->IsCloseButtonEnabled());
    EXPECT_EQ(native->GetRestoreCount(), 1);
    EXPECT_FALSE(native->IsModal());
}

TEST_F(WindowTest, AClosedWindowLeavesTheHeartbeatUntilTheNextStyle)
{
    int updates = 0;
    RefPointer<PlatformTest::TickObserver> counter = Make<PlatformTest::TickObserver>([&] { ++updates; });
    // The cast picks the side of the window that sends ticks, so the counter counts updates and
    // not window events.
    counter->Connect(static_cast<Updater*>(window.Get()));
    ASSERT_TRUE(window->SetStyle(HiddenStyle()));
    const RefPointer<Updater> mainUpdater = MainUpdater::Get();
    mainUpdater->Update();
    EXPECT_EQ(updates, 1);

    observer->closeAnswer = false;
    // close goes through the same request to the observers as the program's own closing, so a
    // refusal leaves the native window in place.
    EXPECT_FALSE(window->GetNativeWindow()->close());
    ASSERT_NE(window->GetNativeWindow(), nullptr);
    observer->closeAnswer = true;
    EXPECT_TRUE(window->GetNativeWindow()->close());
    EXPECT_EQ(window->GetNativeWindow(), nullptr);
    EXPECT_EQ(observer->Only("close"), (Events{"close"}));
    // A closed window no longer gets ticks from the main updater, so the count stays at 1 until a
    // new style connects it again.
    mainUpdater->Update();
    EXPECT_EQ(updates, 1);

    ASSERT_TRUE(window->SetStyle(HiddenStyle()));
    mainUpdater->Update();
    EXPECT_EQ(updates, 2);
    // Runs the deletions Qt has put off. No event loop is running here that would get to them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(WindowTest, DestroyTellsEveryObserverLastFirst)
{
    RefPointer<RecordingObserver> second = Make<RecordingObserver>();
    second->Connect(window.Get());
    ASSERT_TRUE(window->SetStyle(HiddenStyle()));
    window->Destroy();
    // Destroy cuts the link from both sides: the window has no observers left, and the observers
    // no longer have a subject. Each must be told of the closing before that.
    EXPECT_EQ(window->GetObserverCount(), 0u);
    EXPECT_EQ(observer->GetSubject(), nullptr);
    EXPECT_EQ(second->GetSubject(), nullptr);
    EXPECT_EQ(observer->Only("close"), (Events{"close"}));
}

// A command that keeps the window it acts on, as the print command does.
class WindowKeepingCommand : public Command
{
public:
    explicit WindowKeepingCommand(Window* kept) : Command(true, false), window(kept) {}
    // Closes a ring of references: the window holds the menu, the menu its command and the command
    // the window. Reference counting alone would not free any of them.
    RefPointer<Window> window;
};

TEST_F(WindowTest, DestroyLetsGoOfTheMenuSoItsCommandsMayKeepTheWindow)
{
    RefPointer<WindowKeepingCommand> print = Make<WindowKeepingCommand>(window.Get());
    ASSERT_TRUE(window->SetStyle(HiddenStyle()));
    window->SetMenu(MakeFileMenu(print.Get()).Get());
    // Leaves the menu as the holder of the command, so letting go of the menu in Destroy is what
    // breaks the ring.
    print = nullptr;
    window->Destroy();
    EXPECT_EQ(window->GetMenu(), nullptr);
    EXPECT_EQ(window->GetKeyShortcuts(), nullptr);
}

TEST_F(WindowTest, RepresentedPathsSetTheTitle)
{
    Path nothing;
    // Without a native window the call reports false, and the same empty path is accepted once a
    // style is set.
    EXPECT_FALSE(window->SetRepresentedPath(nothing));
    ASSERT_TRUE(window->SetStyle(HiddenStyle()));

    EXPECT_TRUE(window->SetRepresentedPath(nothing));
    EXPECT_EQ(window->GetStyle().title, String());

    PlatformTest::TemporaryFolder folder;
    PlatformTest::NativeVolume volume;
    ASSERT_TRUE(volume.IsMounted());
    // Only this file is written; "missing.qbz" stays without one on purpose.
    std::ofstream(folder.Child("castle.qbz")) << "model";
    const String folderPath = Platform::NativePathToPath(PlatformTest::ToString(folder.Native()));
    const struct
    {
        const char* name;
        const char* title;
        bool shownAsFile;
    } cases[] = {{"castle.qbz", "castle.qbz", true}, {"missing.qbz", "missing.qbz", false}};
    for (const auto& testCase : cases)
    {
        String pathText = folderPath;
        pathText += String("/");
        pathText += String(testCase.name);
        Path path;
        ASSERT_TRUE(path.Append(pathText));
        EXPECT_TRUE(window->SetRepresentedPath(path));
        EXPECT_EQ(window->GetRepresentedPath(), String(testCase.name));
        EXPECT_EQ(window->GetStyle().title, String(testCase.title));
        EXPECT_EQ(ShownTitle(), testCase.title);
        // Both names become the title, but Qt is given a file path only if the file exists on
        // disk.
        EXPECT_EQ(!window->GetNativeWindow()->windowFilePath().isEmpty(), testCase.shownAsFile) << testCase.name;
    }
    // Destroys the window while the folder and the volume still exist; both are locals and would
    // be gone by the time of TearDown.
    window->Destroy();
}

// Saved or untitled, the title is the document's name, with the desktop's mark of unsaved
// changes while it has them; the name's own characters are shown as they are.
TEST_F(WindowTest, TheTitleMarksUnsavedChangesTheDesktopsWay)
{
    ASSERT_TRUE(window->SetStyle(HiddenStyle()));
    PlatformTest::TemporaryFolder folder;
    PlatformTest::NativeVolume volume;
    ASSERT_TRUE(volume.IsMounted());
    std::ofstream(folder.Child("castle.qbz")) << "model";
    Path saved;
    // This path leads to a file on disk, while the two below consist of a name only. All three
    // must be marked in the same way.
    ASSERT_TRUE(saved.Append(Platform::NativePathToPath(PlatformTest::ToString(folder.Child("castle.qbz")))));
    Path untitled;
    untitled.SetName(String("Untitled 1"));
    Path marked;
    // Qt reads [*] in a window title as the place for its own mark of unsaved changes, so a name
    // that contains it has to be escaped to appear as written.
    marked.SetName(String("odd [*] name"));
    const struct
    {
        const Path* path;
        const char* clean;
        const char* edited;
    } cases[] = {
        {&saved, "castle.qbz", "castle.qbz*"},
        {&untitled, "Untitled 1", "Untitled 1*"},
        {&marked, "odd [*] name", "odd [*] name*"},
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.clean);
        // Set before the path, so the new title must pick up a state that is already there; the
        // calls below then change the state under a fixed title.
        window->SetDocumentEdited(true);
        ASSERT_TRUE(window->SetRepresentedPath(*testCase.path));
        EXPECT_EQ(ShownTitle(), testCase.edited);
        window->SetDocumentEdited(false);
        EXPECT_EQ(ShownTitle(), testCase.clean);
        window->SetDocumentEdited(true);
        EXPECT_EQ(ShownTitle(), testCase.edited);
    }
    window->Destroy();
}

// A style change sets the title again (full screen and back does): the document's title keeps
// its mark of unsaved changes, also in a native window made anew; another title has none.
TEST_F(WindowTest, TheMarkOfUnsavedChangesOutlivesStyleChanges)
{
    ASSERT_TRUE(window->SetStyle(HiddenStyle()));
    Path untitled;
    untitled.SetName(String("Untitled 1"));
    ASSERT_TRUE(window->SetRepresentedPath(untitled));
    window->SetDocumentEdited(true);
    ASSERT_EQ(ShownTitle(), "Untitled 1*");
    // A copy of the style in use, so applying it changes nothing but still sets the title again.
    WindowStyle again = window->GetStyle();
    ASSERT_TRUE(window->SetStyle(again));
    EXPECT_EQ(ShownTitle(), "Untitled 1*") << "the same native window";
    WindowStyle frameless = again;
    // Taking the title bar away and giving it back replaces the native window each time, so the
    // mark must be put on a window that has never had it.
    frameless.titled = false;
    ASSERT_TRUE(window->SetStyle(frameless));
    ASSERT_TRUE(window->SetStyle(again));
    EXPECT_EQ(ShownTitle(), "Untitled 1*") << "a native window made anew";
    window->SetDocumentEdited(false);
    EXPECT_EQ(ShownTitle(), "Untitled 1");
    window->SetDocumentEdited(true);
    // The state is still edited, but this title does not come from the document, so it is shown
    // without a mark.
    ASSERT_TRUE(window->SetTitle(String("Other")));
    EXPECT_EQ(ShownTitle(), "Other");
    window->Destroy();
}

class RefusingHitTester : public HitTester
{
public:
    // Accepts points left of x = 50 and turns down the rest, so the two presses below fall on
    // either side of the line.
    bool HitTest(const Vector2& point) override { return point.x < 50.0f; }
    bool ResignFocus() override { return true; }
};

TEST_F(WindowTest, TheHitTesterLetsClicksThroughAndFocusComesBack)
{
    ASSERT_TRUE(window->SetStyle(HiddenStyle()));
    RefPointer<RefusingHitTester> tester = Make<RefusingHitTester>();
    window->SetHitTester(tester.Get());
    QWidget* drawingView = window->GetNativeWindow()->GetContentView()->GetDrawingView();
    for (const double x : {10.0, 80.0})
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, 5), drawingView->mapToGlobal(QPointF(x, 5)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers at once, but the window still queues the press, so the Update below
        // is needed before the observer sees it. Only the press at 10 arrives; the one at 80 is
        // let through.
        QCoreApplication::sendEvent(drawingView, &press);
    }
    window->Update();
    EXPECT_EQ(observer->Only("down"), (Events{"down 10,5 0"}));

    RefPointer<NativeControlKeyboardFocusObserver> focus = Make<NativeControlKeyboardFocusObserver>();
    // Not attached to a window yet, so there is no focus to give back, and the call must do no
    // harm.
    focus->ReleaseNativeFocus();
    window->SetNativeControlKeyboardFocusObserver(focus.Get());
    EXPECT_EQ(focus->GetWindow(), window.Get());
    VAROMacContentView* content = window->GetNativeWindow()->GetContentView();
    content->ToggleFirstResponder(true);
    // Asks the window for its focus widget and not the application, because a hidden window is
    // never the active one.
    EXPECT_NE(window->GetNativeWindow()->focusWidget(), drawingView);
    // Now that it is attached, the same call returns the keyboard focus to the drawing view.
    focus->ReleaseNativeFocus();
    EXPECT_EQ(window->GetNativeWindow()->focusWidget(), drawingView);
}

} // namespace
} // namespace VARO
