#include "KIVLib/Commands/SetPreferenceCommand.h"
#include "KIVLib/Modes/StartupDelayedCommand.h"

#include "Base/MainUpdater.h"
#include "Base/PreferencesObserver.h"
#include "KIVLib/Application/KIVApplication.h"
#include "KIVLib/Modes/Mode.h"
#include "Storage/Path.h"
#include "Storage/RegisterStorageFactories.h"
#include "Support/MemoryPreferencesScope.h"
#include "Support/TestText.h"
#include "UI/ControlManager.h"
#include "UI/ControlTestSupport.h"

#include <QApplication>
#include <QFileOpenEvent>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

// Writes what the start-up asks of the application instead of doing it.
class StartupApplication : public KIVApplication
{
public:
    explicit StartupApplication(std::vector<std::string>& target)
        : KIVApplication(String("Kivmaker Test"), BasicArray<String>{String("/opt/kiv/Kivmaker")}, nullptr),
          lines(target)
    {
    }

    bool NewDocument() override
    {
        lines.push_back("new");
        return true;
    }
    // The text of the path starts with its volume, so "/tmp/given.qbz" from the desktop is logged
    // as "open:file/tmp/given.qbz".
    bool OpenFile(const Path& path) override
    {
        lines.push_back("open:" + ToStd(path.GetString(true)));
        return true;
    }

    std::vector<std::string>& lines;
};

class ModeLog : public ModeObserver
{
public:
    ModeLog(std::vector<std::string>& target, std::string modeName) : lines(target), name(std::move(modeName)) {}
    void OnModeEntered(Mode*) override { lines.push_back("enter:" + name); }
    void OnModeExited(Mode*) override { lines.push_back("exit:" + name); }

    std::vector<std::string>& lines;
    std::string name;
};

class LoggingCommand : public Command
{
public:
    LoggingCommand(std::vector<std::string>& target, std::string commandName)
        : Command(true, false), lines(target), name(std::move(commandName))
    {
    }
    void Do() override { lines.push_back(name); }

    std::vector<std::string>& lines;
    std::string name;
};

// Keeps repeated keys, so a test can count the notifications and not just see that there was one.
class KeyLog : public PreferencesObserver
{
public:
    void OnPreferenceChanged(const String& key) override { keys.push_back(ToStd(key)); }
    std::vector<std::string> keys;
};

// One start and the lines it must leave. A null preference is never stored, which is not the same
// as "0": a null showStartHelp still shows the help, "0" suppresses it. Entries of recentModels
// are separated by '#', the most recent first.
struct LaunchCase
{
    const char* name;
    const char* pendingFile;  // a file the desktop asked to open before launch; null: none
    const char* loadMostRecent;
    const char* showStartHelp;
    const char* recentModels;
    bool withStartScreen;
    std::vector<std::string> expected;
};

// The application, its modal main window, an edit mode and a start screen over a window
// without screen, memory preferences, and the command made as the start-up makes it.
class Launch
{
public:
    // Builds the state of a program just before its first tick. The order matters: preferences are
    // stored before ReadRecentModels looks at them, and the start screen is entered before the
    // command is made, so that the command has a mode to leave.
    explicit Launch(const LaunchCase& test)
    {
        manager->Initialize();
        // The fresh registry has no storage factories: paths need the "file" volume.
        RegisterStorageFactories();
        if (QCoreApplication::instance() == nullptr)
            qtApplication = std::make_unique<QApplication>(argumentCount, arguments);
        // The event is only queued here and Qt deletes it after delivery. posting needs an
        // application object, hence its creation just above.
        if (test.pendingFile)
            QCoreApplication::postEvent(QCoreApplication::instance(), new QFileOpenEvent(QString(test.pendingFile)));
        application = Make<StartupApplication>(lines);
        for (const auto& [key, value] : {std::pair{"LoadMostRecentModel", test.loadMostRecent},
                                         std::pair{"ShowStartHelp", test.showStartHelp},
                                         std::pair{"RecentModels", test.recentModels}})
        {
            if (value)
                preferences->SetPreference(String(key), String(value));
        }
        application->ReadRecentModels();
        application->SetMainWindow(window.Get());
        // Gives the window a modal depth of 1, which the command must take back to 0 on its tick.
        window->SetModal(true);
        Mode* editMode = MakeMode("edit");
        Mode* startMode = test.withStartScreen ? MakeMode("start") : nullptr;
        if (startMode)
            startMode->Enter();
        help = new LoggingCommand(lines, "help");
        command = new StartupDelayedCommand(true, editMode, startMode, help.Get());
        // Drops the "enter:start" written by entering the start screen, so the lines hold only
        // what happens from here on.
        lines.clear();
    }

    // The command goes before the modes it was made with, and the modes before their manager shuts
    // down. The logs are cleared by hand because they refer to lines, which is declared after them
    // and would be destroyed first.
    ~Launch()
    {
        command = nullptr;
        logs.clear();
        modes.clear();
        manager->Shutdown();
        application = nullptr;
    }

    // The application, the logs and the help command refer to the lines of this very object, so a
    // copy would write into the original.
    Launch(const Launch&) = delete;
    Launch& operator=(const Launch&) = delete;

    // Connects the log before handing the mode out, so no entry or exit is missed. The check is an
    // EXPECT because a fatal ASSERT cannot be used in a function that returns a value. The vector
    // keeps the mode alive for the returned plain pointer.
    Mode* MakeMode(const std::string& name)
    {
        modes.push_back(Make<Mode>(manager.Get(), window.Get()));
        EXPECT_TRUE(modes.back()->Initialize(manager->GetBackground(), nullptr));
        logs.push_back(Make<ModeLog>(lines, name));
        logs.back()->Connect(modes.back().Get());
        return modes.back().Get();
    }

    int argumentCount = 1;
    char argument0[16] = "KIVLibTests";
    char* arguments[2] = {argument0, nullptr};
    std::unique_ptr<QApplication> qtApplication;
    MemoryPreferencesScope preferences;
    // The manager's initializer uses the window, and members are initialized in the order of their
    // declaration, so the window must stay above it.
    RefPointer<FakeWindow> window = Make<FakeWindow>();
    RefPointer<ControlManager> manager = Make<ControlManager>(window.Get());
    std::vector<RefPointer<Mode>> modes;
    std::vector<RefPointer<ModeLog>> logs;
    std::vector<std::string> lines;
    RefPointer<StartupApplication> application;
    RefPointer<LoggingCommand> help;
    RefPointer<StartupDelayedCommand> command;
};

// The cases follow one order of precedence. A given file is opened whatever the preferences say.
// Otherwise LoadMostRecentModel, as "1" or "yes", opens the first recent model, and with an empty
// list it opens nothing and still keeps the help away. Only when it is off or unset does
// ShowStartHelp count. The new model comes before any of these.
TEST(StartupDelayedCommandTest, EachLaunchEndsInItsOwnFirstModel)
{
    const LaunchCase cases[] = {
        {"a file given at start wins over every preference", "/tmp/given.qbz", "1", "1", "file/tmp/recent.qbz",
         true, {"exit:start", "enter:edit", "new", "open:file/tmp/given.qbz"}},
        {"the most recent model", nullptr, "yes", "1", "file/tmp/recent.qbz#file/tmp/older.qbz", true,
         {"exit:start", "enter:edit", "new", "open:file/tmp/recent.qbz"}},
        {"no recent model shows no help either", nullptr, "1", "1", nullptr, true,
         {"exit:start", "enter:edit", "new"}},
        {"the start help is shown when nothing says otherwise", nullptr, nullptr, nullptr, nullptr, true,
         {"exit:start", "enter:edit", "new", "help"}},
        {"nothing", nullptr, "0", "0", "file/tmp/recent.qbz", true, {"exit:start", "enter:edit", "new"}},
        {"without a start screen", nullptr, "0", "1", nullptr, false, {"enter:edit", "new", "help"}},
    };
    for (const LaunchCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        Launch launch(test);
        EXPECT_TRUE(launch.lines.empty()) << "nothing runs before the first tick";
        MainUpdater::Get()->Update();
        // A second tick must add nothing; a command that stayed registered would repeat its lines
        // here.
        MainUpdater::Get()->Update();
        EXPECT_EQ(launch.lines, test.expected) << "once, on the first tick";
        EXPECT_EQ(launch.window->GetModalDepth(), 0u) << "the main window takes menus and keys again";
        EXPECT_FALSE(launch.command->IsPending());
    }
}

// The file named on the command line opens as the desktop's file does, after the new model,
// in place of the desktop's file, the most recent model and the start help.
TEST(StartupDelayedCommandTest, AFileNamedOnTheCommandLineOpensInPlaceOfEveryOther)
{
    Launch launch({"command line", "/tmp/given.qbz", "1", "1", "file/tmp/recent.qbz", true, {}});
    // Made after Launch, whose constructor registers the storage factories that the path needs.
    Path named;
    ASSERT_TRUE(named.Append(String("file/tmp/named.qbz")));
    launch.command->SetFileToOpen(named);
    MainUpdater::Get()->Update();
    EXPECT_EQ(launch.lines, (std::vector<std::string>{"exit:start", "enter:edit", "new", "open:file/tmp/named.qbz"}));
}

// Dropping the reference held by Launch must also end the wait for the tick. The window then stays
// modal at depth 1, since lifting that is part of the command's run.
TEST(StartupDelayedCommandTest, ReleasedBeforeTheFirstTickItNeverRuns)
{
    Launch launch({"plain", nullptr, "0", "1", nullptr, true, {}});
    launch.command = nullptr;
    MainUpdater::Get()->Update();
    EXPECT_TRUE(launch.lines.empty());
    EXPECT_EQ(launch.window->GetModalDepth(), 1u);
}

// The second Do stores the text that is already there and must still notify, so the key is logged
// twice.
TEST(SetPreferenceCommandTest, StoresItsTextAndTellsTheObserversEveryTime)
{
    MemoryPreferencesScope preferences;
    RefPointer<KeyLog> log = Make<KeyLog>();
    log->Connect(&*preferences);
    const RefPointer<SetPreferenceCommand> command = Make<SetPreferenceCommand>(String("initialiseFabrikorURL"), String("http://localhost:8080/init"));
    EXPECT_TRUE(command->GetEnable());
    EXPECT_FALSE(command->GetToggled());

    command->Do();
    command->Do();
    String value;
    ASSERT_TRUE(preferences->GetPreference(String("initialiseFabrikorURL"), value));
    EXPECT_EQ(ToStd(value), "http://localhost:8080/init");
    EXPECT_EQ(log->keys, (std::vector<std::string>{"initialiseFabrikorURL", "initialiseFabrikorURL"}));
    log->FinalRelease();
}

} // namespace
} // namespace VARO
