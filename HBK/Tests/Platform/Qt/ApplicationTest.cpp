/*
 * Checks the life of an Application: its construction and startup hooks, its heartbeat, quitting,
 * file open requests, version and user data folder. TestApplication counts the calls that reach a
 * subclass, and RecordingStartup keeps what the constructor passes to it. Most of the loop tests
 * queue callbacks with After and then enter Run, so the callbacks act from inside the loop and
 * must end it with Quit. The open requests travel as Qt events through the QCoreApplication
 * instance, which has to exist before these tests start.
 */
#include "Platform/Qt/Application.h"

#include "Base/FourCharCode.h"
#include "Base/ObjectRegistry.h"
#include "Base/Platform.h"
#include "Base/Preferences.h"
#include "Platform/Qt/ApplicationStartup.h"
#include "Platform/Qt/Main.h"
#include "Platform/Qt/PlatformTestApplication.h"
#include "Platform/Qt/PlatformTestSupport.h"
#include "Platform/Qt/QtStrings.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"
#include "Support/MemoryPreferences.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileOpenEvent>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace VARO {
namespace {

using PlatformTest::After;
using PlatformTest::ConnectTo;
using PlatformTest::TestArguments;
using PlatformTest::TickObserver;

// Memory preferences that say when their last reference is gone.
class ReleaseFlaggingPreferences : public Testing::MemoryPreferences
{
public:
    // Keeps a reference to the caller's flag, so the flag must outlive the last reference to this
    // object.
    explicit ReleaseFlaggingPreferences(bool& releasedFlag) : released(releasedFlag) {}
    ~ReleaseFlaggingPreferences() override { released = true; }

private:
    bool& released;
};

class RecordingStartup : public ApplicationStartup
{
public:
    // Notes whether Application::Get already gives an object at this moment, since a later look
    // could not tell the order of the construction steps.
    void LoadPreferences(const String& applicationName, const BasicArray<String>& arguments) override
    {
        loadedFor = applicationName;
        argumentCount = arguments.GetSize();
        instanceWasPublished = Application::Get() != nullptr;
    }
    void SetLanguage(const String& newLanguage) override { language = newLanguage; }

    String loadedFor;
    u32 argumentCount = 0;
    // Starts as true, the opposite of what the test expects, so it also fails if LoadPreferences
    // is never called.
    bool instanceWasPublished = true;
    String language;
};

// Records what the base leaves to subclasses.
class TestApplication : public Application
{
public:
    explicit TestApplication(ApplicationStartup* startup = nullptr)
        : Application(String("Platform Test"), TestArguments(), startup)
    {
    }

    // Stays at zero when the launch happens inside the base constructor, because virtual calls
    // made there don't reach the subclass.
    void DidFinishLaunching() override { ++subclassLaunchCalls; }
    bool ShouldTerminate() override { return allowTerminate; }
    void WillTerminate() override { ++willTerminateCalls; }
    // Keeps the path in the order of arrival and gives back a settable answer, so a test can see
    // whether the caller passes it on.
    bool OpenFile(const Path& path) override
    {
        openedFiles.Append(path.GetString(true));
        return openFileAnswer;
    }

    int subclassLaunchCalls = 0;
    bool allowTerminate = true;
    int willTerminateCalls = 0;
    BasicArray<String> openedFiles;
    bool openFileAnswer = true;
};

TEST(ApplicationTest, ConstructionLoadsPreferencesFirstAndSetsTheLanguageLast)
{
    bool preferencesReleased = false;
    // The local reference is dropped after registering. From then on the registry holds the
    // object, and the flag turns true only when the registry lets go of it.
    RefPointer<ReleaseFlaggingPreferences> preferences = Make<ReleaseFlaggingPreferences>(preferencesReleased);
    preferences->values["language"] = String("de");
    ASSERT_TRUE(ObjectRegistry::Get()->Register(FourCharCode("PREF"), preferences.Get()));
    preferences = nullptr;

    RecordingStartup startup;
    {
        TestApplication application(&startup);
        EXPECT_EQ(Application::Get(), &application);
        EXPECT_TRUE(application.HasFinishedLaunching());
        EXPECT_EQ(application.subclassLaunchCalls, 0) << "launch callbacks reach the base only";
        EXPECT_FALSE(application.IsRunning());
        EXPECT_EQ(application.GetArguments().GetSize(), 1u);
        EXPECT_EQ(startup.loadedFor, String("Platform Test"));
        EXPECT_EQ(startup.argumentCount, 1u);
        EXPECT_FALSE(startup.instanceWasPublished);
        EXPECT_EQ(startup.language, String("de"));
        EXPECT_FALSE(preferencesReleased);
    }
    EXPECT_EQ(Application::Get(), nullptr);
    EXPECT_TRUE(preferencesReleased) << "the destructor releases the registry";
}

TEST(ApplicationTest, WithoutALanguagePreferenceTheLanguageIsLeftAlone)
{
    RecordingStartup startup;
    TestApplication application(&startup);
    EXPECT_TRUE(startup.language.IsEmpty());
}

// A fake main body, run by RunMain as the program's main runs the real one.
int HeartbeatBody(const BasicArray<String>&);

struct HeartbeatRecord
{
    BasicArray<char> ticks; // 'M' main updater, 'S' system updater
    u32 intervalWhileRunning = 0;
    int exitCode = -1;
};
// HeartbeatBody is a plain function and can capture nothing, so it reaches the test's record
// through this pointer. It must be set before RunMain is called.
HeartbeatRecord* heartbeat = nullptr;

// Connects one observer to each updater, runs the loop and returns the code given to Quit, which
// RunMain is expected to hand back. The observers are held in locals so that they last until Run
// returns.
int HeartbeatBody(const BasicArray<String>&)
{
    TestApplication application;
    const RefPointer<TickObserver> main = ConnectTo(MainUpdater::Get(), [] { heartbeat->ticks.Append('M'); });
    // Three whole ticks, however long a loaded machine takes for them.
    const RefPointer<TickObserver> system = ConnectTo(SystemUpdater::Get(), [&application] {
        heartbeat->ticks.Append('S');
        // Six entries are three pairs of 'M' and 'S'. The interval is read before Quit, while the
        // loop is still running. The test for equality keeps a further tick from asking to quit
        // again.
        if (heartbeat->ticks.GetSize() == 6)
        {
            heartbeat->intervalWhileRunning = application.GetTickInterval();
            application.Quit(5);
        }
    });
    return application.Run();
}

TEST(ApplicationTest, HeartbeatTicksTheMainUpdaterThenTheSystemUpdaterEveryTenMilliseconds)
{
    HeartbeatRecord record;
    heartbeat = &record;
    std::string executable = "/opt/kiv/PlatformTest";
    char* argv[] = {executable.data(), nullptr};

    EXPECT_EQ(RunMain(1, argv, &HeartbeatBody), 5);

    // The rate is the timer's: counting ticks would measure the machine's load.
    EXPECT_EQ(record.intervalWhileRunning, 10u);
    EXPECT_GE(record.ticks.GetSize(), 6u);
    // The loop below reads entries in pairs, so an odd count has to end the test here, before
    // index + 1 runs past the end.
    ASSERT_EQ(record.ticks.GetSize() % 2, 0u);
    for (u32 index = 0; index < record.ticks.GetSize(); index += 2)
    {
        EXPECT_EQ(record.ticks[index], 'M') << "tick " << index / 2;
        EXPECT_EQ(record.ticks[index + 1], 'S') << "tick " << index / 2;
    }
    heartbeat = nullptr;
}

// The outer callback starts a second event loop and doesn't return until it ends. Only a heartbeat
// that goes on in there can reach the count that quits it.
TEST(ApplicationTest, HeartbeatGoesOnInsideNestedEventLoops)
{
    TestApplication application;
    u32 mainTicks = 0;
    QEventLoop* nestedLoop = nullptr;
    u32 ticksBeforeNestedLoop = 0;
    // Three whole ticks inside the nested loop end it, however long a loaded machine takes.
    const RefPointer<TickObserver> main = ConnectTo(MainUpdater::Get(), [&] {
        ++mainTicks;
        // With 2 ticks counted before the nested loop, the fifth one ends it. The null check
        // leaves ticks outside the nested loop without effect.
        if (nestedLoop != nullptr && mainTicks - ticksBeforeNestedLoop == 3)
            nestedLoop->quit();
    });
    u32 ticksInNestedLoop = 0;
    After(20, [&] {
        // As a panel or a menu runs its own loop.
        QEventLoop nested;
        // The pointer is valid only while nested exists, so it is cleared right after exec
        // returns, before a later tick could use it.
        nestedLoop = &nested;
        ticksBeforeNestedLoop = mainTicks;
        nested.exec();
        nestedLoop = nullptr;
        ticksInNestedLoop = mainTicks - ticksBeforeNestedLoop;
        application.Quit(0);
    });
    // Quits with 2 rather than 0, so the result tells a run that was cut short from one that ended
    // as planned.
    PlatformTest::Patience patience([&] { application.Quit(2); });
    EXPECT_EQ(application.Run(), 0) << "the heartbeat stood still inside the nested loop";
    EXPECT_GE(ticksInNestedLoop, 3u);
}

// The early Quit(5) must not be remembered: Run still enters the loop, and its result is the 7
// given from inside.
TEST(ApplicationTest, QuitOutsideRunIsIgnored)
{
    TestApplication application;
    application.Quit(5);
    EXPECT_FALSE(application.IsRunning());
    bool wasRunning = false;
    After(20, [&] {
        wasRunning = application.IsRunning();
        application.Quit(7);
    });
    EXPECT_EQ(application.Run(), 7);
    EXPECT_TRUE(wasRunning);
    EXPECT_FALSE(application.IsRunning());
}

// The inner call has to return at once with 1, or the callback would never get to Quit(3). The
// outer result of 3 shows that the refused call did not disturb the running loop.
TEST(ApplicationTest, RunInsideRunReturnsOneAndLeavesTheLoopQuittable)
{
    TestApplication application;
    int innerResult = -1;
    After(20, [&] {
        innerResult = application.Run();
        application.Quit(3);
    });
    EXPECT_EQ(application.Run(), 3);
    EXPECT_EQ(innerResult, 1);
}

// Three requests arrive in turn. The first, from Qt, and the second, from the menu, are refused
// because allowTerminate is false; the third is let through and ends Run with 1. WillTerminate is
// counted once, so refused requests must not reach it.
TEST(ApplicationTest, QuitRequestsGoThroughTerminate)
{
    TestApplication application;
    application.allowTerminate = false;
    After(20, [&] { QCoreApplication::quit(); });
    After(40, [&] { application.PerformMenuAction(ApplicationMenuAction::Quit); });
    After(60, [&] {
        EXPECT_TRUE(application.IsRunning()) << "a refused termination keeps the loop running";
        application.allowTerminate = true;
        QCoreApplication::quit();
    });
    EXPECT_EQ(application.Run(), 1);
    EXPECT_EQ(application.willTerminateCalls, 1);
}

TEST(ApplicationTest, MenuActionsFollowTheApplicationsAnswers)
{
    TestApplication application;
    EXPECT_TRUE(application.IsMenuActionEnabled(ApplicationMenuAction::AboutBox));
    EXPECT_TRUE(application.IsMenuActionEnabled(ApplicationMenuAction::Preferences));
    EXPECT_TRUE(application.IsMenuActionEnabled(ApplicationMenuAction::Quit));
}

TEST(ApplicationTest, FilesOpenedBeforeLaunchAreRecordedAndAfterwardsOpened)
{
    PlatformTest::TemporaryFolder folder;
    // Queued before the application exists: delivered during its launch.
    QCoreApplication::postEvent(QCoreApplication::instance(), new QFileOpenEvent(QString("/tmp/first.qbz")));
    QCoreApplication::postEvent(QCoreApplication::instance(), new QFileOpenEvent(QString("/tmp/second.qbz")));
    TestApplication application;
    PlatformTest::NativeVolume volume;
    ASSERT_TRUE(volume.IsMounted());
    // Only the later of the two files is remembered, written with "file" in front of its native
    // path.
    EXPECT_EQ(application.GetPendingOpenFile(), String("file/tmp/second.qbz"));
    EXPECT_TRUE(application.openedFiles.IsEmpty());

    const String native = PlatformTest::ToString(folder.Child("model.qbz"));
    // sendEvent delivers at once and leaves ownership with the caller, so this event can live on
    // the stack and the result can be checked on the next line.
    QFileOpenEvent request(ToQString(native));
    QCoreApplication::sendEvent(QCoreApplication::instance(), &request);
    ASSERT_EQ(application.openedFiles.GetSize(), 1u);
    EXPECT_EQ(application.openedFiles[0], Platform::NativePathToPath(native));

    application.openFileAnswer = false;
    EXPECT_FALSE(application.HandleOpenFileRequest(native)) << "the answer is OpenFile's";
}

// The array is filled with 9 before each call to show what was written. Empty text gives false and
// leaves the 9s alone. Otherwise missing parts become 0, as "3.1" gives 3, 1, 0, 0; reading stops
// at the "x" of "2.x", and a fifth number is ignored.
TEST(ApplicationTest, VersionReadsUpToFourNumbers)
{
    struct VersionCase
    {
        const char* text;
        bool found;
        u32 expected[4];
    };
    const VersionCase cases[] = {
        {"", false, {9, 9, 9, 9}},   {"3.1", true, {3, 1, 0, 0}},       {"1.2.3.4", true, {1, 2, 3, 4}},
        {"2.x", true, {2, 0, 0, 0}}, {"4.5.6.7.8", true, {4, 5, 6, 7}},
    };
    TestApplication application;
    for (const VersionCase& testCase : cases)
    {
        application.SetVersionText(String(testCase.text));
        u32 version[4] = {9, 9, 9, 9};
        EXPECT_EQ(application.GetVersion(version), testCase.found) << testCase.text;
        for (u32 index = 0; index < 4; ++index)
            EXPECT_EQ(version[index], testCase.expected[index]) << testCase.text << " part " << index;
    }
}

TEST(ApplicationTest, UserDataFolderIsACountedCreatedFolder)
{
    PlatformTest::TemporaryFolder home;
    // Both variables point into the temporary folder, so the test writes nothing into the real
    // home.
    PlatformTest::EnvironmentOverride homeOverride("HOME", home.Native());
    PlatformTest::EnvironmentOverride dataOverride("XDG_DATA_HOME", home.Child("data"));
    TestApplication application;
    PlatformTest::NativeVolume volume;
    ASSERT_TRUE(volume.IsMounted());

    const RefPointer<Directory> folder = application.GetUserDataDirectory();
    ASSERT_TRUE(folder);
    EXPECT_GE(folder->GetRefCount(), 1);
    EXPECT_EQ(folder->GetName(true), Platform::NativePathToPath(PlatformTest::ToString(
                                         home.Child("data/VARO Company/Platform Test"))));
    struct stat status;
    // Asks the file system directly, so the folder must exist on disk and not just as a Directory
    // object.
    EXPECT_EQ(stat(home.Child("data/VARO Company/Platform Test").c_str(), &status), 0);
}

} // namespace
} // namespace VARO
