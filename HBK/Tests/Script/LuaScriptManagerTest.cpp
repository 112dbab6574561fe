/*
 * The tests write XML and Lua files into a temporary asset folder, queue them with the script
 * manager and check what ran and which layouts were kept. Worker threads parse a file and its
 * includes, but the chunks run on the test's own thread, during SystemUpdater's Update or inside a
 * synchronous QueueScript. The result then reaches the request's callback. Chunks leave their
 * marks in the Lua tables log and reports, and other messages are read from the trace.
 */
#include "Script/LuaScriptManager.h"

#include "Base/ManualClock.h"
#include "Base/Platform.h"
#include "Base/SystemUpdater.h"
#include "Base/TraceHook.h"
#include "Resources/XMLDOM.h"
#include "Script/LuaObject.h"
#include "Script/LuaProtectedCall.h"
#include "Script/LuaScriptManagerLoadCallback.h"
#include "Script/LuaScriptManagerLoadCallback_script.h"
#include "Script/LuaState.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace VARO;

namespace {

// Remembers how a request ended.
class RecordingCallback : public LuaScriptManagerLoadCallback
{
public:
    void OnLoaded(Object* /*request*/, bool success) override
    {
        // Counted and not just noted, so that a test can tell one call from two or from none.
        ++calls;
        succeeded = success;
    }

    int calls = 0;
    bool succeeded = false;
};

// AdvanceClock(milliseconds): moves the test's clock from inside a chunk.
int AdvanceClock(lua_State* state)
{
    // The clock travels as the closure's first upvalue, a raw pointer, so it has to outlive the
    // Lua state.
    auto* clock = static_cast<ManualClock*>(lua_touserdata(state, lua_upvalueindex(1)));
    clock->AdvanceMilliseconds(static_cast<u64>(lua_tonumber(state, 1)));
    return 0;
}

// A manager on a temporary asset folder ("Assets" inside a folder that also
// holds files a script must not reach), ticked by the test through the
// system updater, with a clock that moves only when a chunk moves it.
class LuaScriptManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(outside.IsCreated());
        RegisterStorageFactories();
        // Lines have to be kept, since TraceText reads them back from the trace log.
        SetTraceFlags(kTraceKeepLines | kTraceVerbose);
        // The log is shared by the whole process. Remembering its length leaves out what earlier
        // tests wrote.
        traceStart = GetTraceLog().GetLength();
        std::filesystem::create_directories(AssetPath(""));
        scripts = RootDirectory::Get()->OpenDirectory(
            Platform::NativePathToPath(String(AssetPath("").c_str())), false);
        ASSERT_TRUE(scripts);
        MakeManager();
    }

    void TearDown() override
    {
        manager = nullptr;
        SetTraceFlags(kTraceToConsole);
    }

    void MakeManager()
    {
        // Lets go of the old manager before the new one is made. The assignment alone would
        // release it after Make, and for a moment two would exist.
        manager = nullptr;
        manager = Make<LuaScriptManager>(nullptr, nullptr, false, scripts.Get());
        ASSERT_NE(manager->GetLuaState(), nullptr);
        // The reporter is replaced by one that stores its arguments in a table. This holds for the
        // state in which the chunks run, while compile errors are told elsewhere.
        ASSERT_TRUE(RunLua("log = {}\n"
                           "function Log(text) log[#log + 1] = text end\n"
                           "reports = {}\n"
                           "function _ERRORREPORTER(message, source, line)\n"
                           "    reports[#reports + 1] = {message = message, source = source, line = line}\n"
                           "end"));
        lua_State* state = Raw();
        lua_pushlightuserdata(state, &clock);
        // The 1 takes the pointer off the stack and into the closure.
        lua_pushcclosure(state, AdvanceClock, 1);
        lua_setglobal(state, "AdvanceClock");
    }

    std::string AssetPath(const std::string& name) const { return outside.Child("Assets/" + name); }

    void WriteAsset(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path path(AssetPath(name));
        // Names such as "Sub/C.lua" need their folder first.
        std::filesystem::create_directories(path.parent_path());
        // Binary mode writes the bytes unchanged, which the test with a precompiled chunk depends
        // on.
        std::ofstream(path, std::ios::binary) << text;
    }

    lua_State* Raw() const { return manager->GetLuaState()->GetCState(); }

    bool RunLua(const char* text)
    {
        LuaPlus::LuaState* state = manager->GetLuaState();
        const int top = state->GetTop();
        const bool succeeded = LuaDoString(state, text);
        // Drops whatever the text left on the stack, so that no test disturbs the next call.
        state->SetTop(top);
        return succeeded;
    }

    // The chunks' Log calls, joined by commas.
    std::string Log()
    {
        std::string text;
        const LuaPlus::LuaObject log = manager->GetLuaState()->GetGlobal("log");
        // Lua tables count from 1. The loop ends at the first entry that is no string.
        for (int index = 1; log.GetByIndex(index).IsString(); ++index)
        {
            if (!text.empty())
                text += ",";
            text += log.GetByIndex(index).GetString();
        }
        return text;
    }

    int ReportCount()
    {
        lua_getglobal(Raw(), "reports");
        const int count = static_cast<int>(lua_objlen(Raw(), -1));
        lua_pop(Raw(), 1);
        return count;
    }
    // The index counts from 1, as in the Lua table.
    std::string ReportSource(int index)
    {
        const LuaPlus::LuaObject report = manager->GetLuaState()->GetGlobal("reports").GetByIndex(index);
        return report["source"].IsString() ? report["source"].GetString() : "<nil>";
    }

    std::vector<std::string> LayoutNames() const
    {
        std::vector<std::string> names;
        for (const RefPointer<XMLDOMNode>& layout : manager->GetLayouts()->GetChildren())
            names.push_back(layout->GetName().ToUTF8().GetData());
        return names;
    }

    std::string TraceText() const { return GetTraceLog().SubString(traceStart).ToUTF8().GetData(); }

    // Ticks the system updater until the condition holds; false after a
    // bound that a working load never comes near.
    template <class Condition> static bool TickUntil(Condition condition)
    {
        // Uses real time on purpose, as the test's own clock may stand still while the workers are
        // busy.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // Each tick lets the manager run what the workers have finished, on this thread.
            SystemUpdater::Get()->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Without ticking: the worker has parsed the path and handed it over.
    bool WaitUntilParsed(const char* path)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // A path counts as loaded here as soon as it is parsed, before any of its chunks has run.
        while (!manager->IsPathLoaded(String(path)))
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Queues the path and ticks until its callback came.
    RefPointer<RecordingCallback> Load(const char* path)
    {
        RefPointer<RecordingCallback> callback = Make<RecordingCallback>();
        const RefPointer<Object> request = manager->QueueScript(String(path), callback.Get(), false);
        EXPECT_TRUE(request) << path;
        // A refused path gives no request and no callback, and waiting for one would take the full
        // minute.
        if (request)
        {
            EXPECT_TRUE(TickUntil([&] { return callback->calls != 0; })) << path;
        }
        EXPECT_FALSE(manager->IsLoading(request.Get())) << path;
        return callback;
    }

    // Declared before manager and therefore destroyed after it, as AdvanceClock holds its plain
    // address.
    ManualClock clock{1000000};
    Testing::TemporaryFolder outside{"scripts"};
    RefPointer<Directory> scripts;
    RefPointer<LuaScriptManager> manager;
    u32 traceStart = 0;
};

TEST_F(LuaScriptManagerTest, IncludedFilesRunDepthFirstInDocumentOrder)
{
    // The order follows the document: B.xml runs where it is included, before S1, and C.lua
    // between the two scripts. Layouts keep the same order, so BLayout comes before MainLayout.
    WriteAsset("Main.xml", "<Layouts>\n"
                           "  <Include file=\"B.xml\"/>\n"
                           "  <Script>Log(\"S1\")</Script>\n"
                           "  <Include file=\"Sub/C.lua\"/>\n"
                           "  <Script>Log(\"S2\")</Script>\n"
                           "  <MainLayout/>\n"
                           "</Layouts>\n");
    WriteAsset("B.xml", "<Layouts><BLayout/><Script>Log(\"B\")</Script></Layouts>");
    WriteAsset("Sub/C.lua", "Log(\"C\")");

    const RefPointer<RecordingCallback> callback = Load("Main.xml");

    EXPECT_EQ(1, callback->calls);
    EXPECT_TRUE(callback->succeeded);
    EXPECT_EQ("B,S1,C,S2", Log());
    EXPECT_EQ((std::vector<std::string>{"BLayout", "MainLayout"}), LayoutNames());
    String source;
    // The manager adds this attribute to a layout to tell which file it came from.
    ASSERT_TRUE(manager->GetLayouts()
                    ->FindChild(String("MainLayout"))
                    ->GetAttribute(String("LuaScriptManagerSourceFile"), source));
    // 15 is the length of "Assets/Main.xml". The folder before it differs from run to run.
    EXPECT_TRUE(source.EndsWith(u"Assets/Main.xml", 15)) << source.ToUTF8().GetData();
    // The last path differs from the third just in its case and must be known as well.
    for (const char* path : {"Main.xml", "B.xml", "Sub/C.lua", "sub/c.LUA"})
        EXPECT_TRUE(manager->IsPathLoaded(String(path))) << path;
}

TEST_F(LuaScriptManagerTest, CyclicIncludesLoadEachFileOnce)
{
    // A.xml includes itself, and B.xml leads back to it under the spelling "./A.xml". Both
    // includes are dropped since A.xml is already part of the request, so B runs first and then
    // the rest of A.
    WriteAsset("A.xml", "<R><Include file=\"A.xml\"/><Include file=\"B.xml\"/><ALayout/>"
                        "<Script>Log(\"A\")</Script></R>");
    WriteAsset("B.xml", "<R><Include file=\"./A.xml\"/><BLayout/><Script>Log(\"B\")</Script></R>");

    const RefPointer<RecordingCallback> callback = Load("A.xml");

    EXPECT_TRUE(callback->succeeded);
    EXPECT_EQ("B,A", Log());
    EXPECT_EQ((std::vector<std::string>{"BLayout", "ALayout"}), LayoutNames());
}

// Parsers run in parallel: the large file is parsed long after the small
// one has reached the shared file, yet the shared file keeps its first
// place in document order.
TEST_F(LuaScriptManagerTest, FileIncludedTwiceRunsAtItsFirstInclusion)
{
    std::string slow = "<R><Big>";
    // 20000 elements keep one worker busy while the other has long finished Fast.xml.
    for (int index = 0; index < 20000; ++index)
        slow += "<Item a=\"" + std::to_string(index) + "\"/>";
    slow += "</Big><Include file=\"Shared.lua\"/><Script>Log(\"Slow\")</Script></R>";
    WriteAsset("Slow.xml", slow);
    WriteAsset("Fast.xml", "<R><Include file=\"Shared.lua\"/><Script>Log(\"Fast\")</Script></R>");
    WriteAsset("Shared.lua", "Log(\"Shared\")");
    WriteAsset("Main.xml", "<R><Include file=\"Slow.xml\"/><Include file=\"Fast.xml\"/></R>");

    // The outcome could depend on which worker is quicker, so the load is repeated.
    for (int run = 0; run < 3; ++run)
    {
        // The old manager already knows these paths and would not load them again.
        if (run != 0)
            MakeManager();
        const RefPointer<RecordingCallback> callback = Load("Main.xml");
        EXPECT_TRUE(callback->succeeded);
        EXPECT_EQ("Shared,Slow,Fast", Log()) << "run " << run;
    }
}

TEST_F(LuaScriptManagerTest, FilesAreKnownByTheirEndingWhateverItsCase)
{
    WriteAsset("Upper.LUA", "Log(\"upper\")");
    WriteAsset("lower.lua", "Log(\"lower\")");
    WriteAsset("Mixed.Xml", "<R><Script>Log(\"mixed\")</Script></R>");
    // An empty file is a valid chunk: it succeeds and logs nothing.
    WriteAsset("Empty.lua", "");

    for (const char* path : {"Upper.LUA", "lower.lua", "Mixed.Xml", "Empty.lua"})
        EXPECT_TRUE(Load(path)->succeeded) << path;
    EXPECT_EQ("upper,lower,mixed", Log());
}

TEST_F(LuaScriptManagerTest, AnyFailingFileFailsTheWholeRequest)
{
    // Lies beside the asset folder, not in it. If it were loaded, its layout or its log text would
    // show.
    std::ofstream(outside.Child("Outside.xml")) << "<R><OutsideLayout/><Script>Log(\"outside\")</Script></R>";
    std::filesystem::create_directories(outside.Child("Elsewhere"));
    std::ofstream(outside.Child("Elsewhere/Inner.xml")) << "<R><Script>Log(\"elsewhere\")</Script></R>";
    std::filesystem::create_directories(AssetPath(""));
    // The two links lie inside the asset folder but lead out of it, one to a file and one to a
    // folder.
    std::filesystem::create_symlink(outside.Child("Outside.xml"), AssetPath("Link.xml"));
    std::filesystem::create_symlink(outside.Child("Elsewhere"), AssetPath("LinkedFolder"));
    WriteAsset("Bad.xml", "<R><Unclosed></R>");
    WriteAsset("Notes.txt", "text");
    WriteAsset("Broken.lua", "Log(");
    // A real precompiled chunk, which would run if it were let in.
    {
        LuaPlus::LuaState* state = manager->GetLuaState();
        // Compiles the text without running it, so that Dump finds the function on top of the
        // stack.
        ASSERT_EQ(0, luaL_loadstring(state->GetCState(), "Log(\"compiled\")"));
        std::string bytes;
        state->Dump(
            [](lua_State*, const void* data, size_t size, void* out) {
                static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
                return 0;
            },
            &bytes);
        state->Pop();
        // Makes sure that the bytes begin with Lua's signature, so the case really covers a
        // precompiled chunk.
        ASSERT_EQ(0, bytes.compare(0, 4, "\x1bLua"));
        WriteAsset("Compiled.lua", bytes);
    }

    const std::string outsideAbsolute = outside.Child("Outside.xml");
    // Each trace text tells the stage that failed. A path that leaves the folder, or whose folder
    // does not exist, is not found, while a missing file in a folder that exists fails to load.
    const struct
    {
        std::string include;
        const char* trace;
    } cases[] = {
        {"Bad.xml", "Failed to parse XML layout file: "},
        {"Notes.txt", "Unknown file type: "},
        {"Missing.xml", "Failed to load file: "},
        {"Broken.lua", "Failed to parse LUA file: "},
        {"Compiled.lua", "Failed to parse LUA file: "},
        {"../Outside.xml", "Failed to find file: "},
        {"Sub/../../Outside.xml", "Failed to find file: "},
        {outsideAbsolute, "Failed to find file: "},
        {"Link.xml", "Failed to find file: "},
        {"LinkedFolder/Inner.xml", "Failed to find file: "},
        {"NoSuchFolder/Any.xml", "Failed to find file: "},
    };
    // With this folder in place, "Sub/../../Outside.xml" is refused because it leads outside and
    // not because a part of it is missing.
    std::filesystem::create_directories(AssetPath("Sub"));
    for (const auto& failing : cases)
    {
        SCOPED_TRACE(failing.include);
        MakeManager();
        // Moves the start of TraceText, so that a message from an earlier case cannot satisfy this
        // one.
        traceStart = GetTraceLog().GetLength();
        WriteAsset("Good.xml", "<R><GoodLayout/><Script>Log(\"good\")</Script></R>");
        // The failing include comes last, after a good file, a layout and a script. None of them
        // may have taken effect when the request fails.
        WriteAsset("Main.xml", "<R><Include file=\"Good.xml\"/><MainLayout/><Script>Log(\"main\")</Script>"
                               "<Include file=\"" +
                                   failing.include + "\"/></R>");

        RefPointer<RecordingCallback> callback = Make<RecordingCallback>();
        // Load keeps its request to itself, but HasLoadFailed below needs it.
        const RefPointer<Object> request = manager->QueueScript(String("Main.xml"), callback.Get(), false);
        ASSERT_TRUE(request);
        ASSERT_TRUE(TickUntil([&] { return callback->calls != 0; }));

        EXPECT_FALSE(callback->succeeded);
        EXPECT_TRUE(manager->HasLoadFailed(request.Get()));
        EXPECT_EQ("", Log());
        EXPECT_TRUE(LayoutNames().empty());
        EXPECT_FALSE(manager->IsPathLoaded(String("Main.xml")));
        // Good.xml itself parsed well, yet it is not left marked as loaded when its request fails.
        EXPECT_FALSE(manager->IsPathLoaded(String("Good.xml")));
        EXPECT_NE(std::string::npos, TraceText().find(failing.trace)) << TraceText();
    }
}

TEST_F(LuaScriptManagerTest, PathsThatStayInsideTheAssetFolderAreAllowed)
{
    // Include paths start at the folder of the including file. From Sub, "./../Sub/./Helper.lua"
    // leads up to the asset folder and back down, and Linked.lua is found in Sub.
    WriteAsset("Sub/Main.xml",
               "<R><Include file=\"./../Sub/./Helper.lua\"/><Include file=\"Linked.lua\"/></R>");
    WriteAsset("Sub/Helper.lua", "Log(\"helper\")");
    WriteAsset("Target.lua", "Log(\"linked\")");
    // A link is accepted when its target lies in the asset folder too.
    std::filesystem::create_symlink(AssetPath("Target.lua"), AssetPath("Sub/Linked.lua"));

    EXPECT_TRUE(Load("./Sub/../Sub/Main.xml")->succeeded);
    EXPECT_EQ("helper,linked", Log());
}

TEST_F(LuaScriptManagerTest, APathOutsideTheAssetFolderQueuesNothing)
{
    std::ofstream(outside.Child("Outside.lua")) << "Log(\"outside\")";
    // The parent folder, an absolute path, a missing folder and an empty path. Each is refused at
    // once: there is no request, and the callback is not called even though the load was to be
    // synchronous.
    for (const std::string& path : {std::string("../Outside.lua"), outside.Child("Outside.lua"),
                                    std::string("Missing/Folder/File.lua"), std::string("")})
    {
        RefPointer<RecordingCallback> callback = Make<RecordingCallback>();
        EXPECT_FALSE(manager->QueueScript(String(path.c_str()), callback.Get(), true)) << path;
        EXPECT_EQ(0, callback->calls);
        EXPECT_FALSE(manager->IsPathLoaded(String(path.c_str())));
    }
    EXPECT_FALSE(manager->IsLoading(nullptr));
    EXPECT_EQ("", Log());
}

TEST_F(LuaScriptManagerTest, FailingChunkFailsTheRequestButLaterChunksRun)
{
    WriteAsset("Main.xml",
               "<R><MainLayout/><Script>error(\"boom\")</Script><Script>Log(\"after\")</Script></R>");

    // A chunk that fails while running differs from a file that fails to load. The script after it
    // still runs and the layout is kept, but the callback is told of the failure.
    const RefPointer<RecordingCallback> callback = Load("Main.xml");

    EXPECT_EQ(1, callback->calls);
    EXPECT_FALSE(callback->succeeded);
    EXPECT_EQ("after", Log());
    EXPECT_EQ((std::vector<std::string>{"MainLayout"}), LayoutNames());
    ASSERT_EQ(1, ReportCount());
    // The script element is number 1 although MainLayout stands before it, so layouts are not
    // counted.
    EXPECT_EQ("Main.xml # 1", ReportSource(1));
}

TEST_F(LuaScriptManagerTest, ErrorsNameTheFileAndLineOfTheirChunk)
{
    WriteAsset("Foo.lua", "local a = 1\nlocal b = 2\nerror(\"at three\")\n");
    WriteAsset("Helper.lua", "Log(\"helper\")");
    WriteAsset("Main.xml", "<R><Include file=\"Helper.lua\"/><Script>Log(\"first\")</Script>"
                           "<Script>this does not compile</Script></R>");

    EXPECT_FALSE(Load("Foo.lua")->succeeded);
    ASSERT_EQ(1, ReportCount());
    EXPECT_EQ("Foo.lua", ReportSource(1));
    const LuaPlus::LuaObject report = manager->GetLuaState()->GetGlobal("reports").GetByIndex(1);
    EXPECT_EQ(3, report["line"].GetNumber());
    EXPECT_EQ('\x1f', report["message"].GetString()[0]);

    // Compile errors are told by the compiling state's own reporter.
    EXPECT_FALSE(Load("Main.xml")->succeeded);
    // The broken script is number 3, after the include and the first script. The line counts from
    // the start of the script's own text, hence 1.
    EXPECT_NE(std::string::npos, TraceText().find("<Lua error> source: 'Main.xml # 3', line: 1"))
        << TraceText();
    // The request failed before any chunk ran, so neither Helper.lua nor the first script has
    // logged.
    EXPECT_EQ("", Log());
}

TEST_F(LuaScriptManagerTest, SynchronousLoadInsideAChunkRunsBeforeItReturns)
{
    // The inner load is synchronous, so its file and its callback have both run before "after" is
    // logged.
    WriteAsset(
        "Main.xml",
        "<R><Script>\n"
        "Log(\"before\")\n"
        "ScriptManager.Load(\"Inner.lua\", function(ok) Log(\"callback \" .. tostring(ok)) end, true)\n"
        "Log(\"after\")\n"
        "</Script></R>");
    WriteAsset("Inner.lua", "Log(\"inner\")");
    WriteAsset("Other.lua", "Log(\"other\")");
    RefPointer<RecordingCallback> mainDone = Make<RecordingCallback>();
    RefPointer<RecordingCallback> otherDone = Make<RecordingCallback>();
    ASSERT_TRUE(manager->QueueScript(String("Main.xml"), mainDone.Get(), false));
    ASSERT_TRUE(manager->QueueScript(String("Other.lua"), otherDone.Get(), false));
    // Both requests must be parsed before the one tick below, or "other" might be missing for want
    // of time.
    ASSERT_TRUE(WaitUntilParsed("Main.xml"));
    ASSERT_TRUE(WaitUntilParsed("Other.lua"));

    SystemUpdater::Get()->Update();

    // Other.lua was queued before Inner.lua was asked for, but the synchronous load goes ahead of
    // it.
    EXPECT_EQ("before,inner,callback true,after,other", Log());
    EXPECT_TRUE(mainDone->succeeded);
    EXPECT_TRUE(otherDone->succeeded);
}

TEST_F(LuaScriptManagerTest, SynchronousLoadFromNativeCodeHasCompletedOnReturn)
{
    WriteAsset("A.lua", "Log(\"A\")");
    RefPointer<RecordingCallback> callback = Make<RecordingCallback>();

    // The test does not tick here: the call itself waits for the worker and runs the chunk.
    const RefPointer<Object> request = manager->QueueScript(String("A.lua"), callback.Get(), true);

    EXPECT_EQ(1, callback->calls);
    EXPECT_TRUE(callback->succeeded);
    EXPECT_FALSE(manager->IsLoading(request.Get()));
    EXPECT_EQ("A", Log());
}

TEST_F(LuaScriptManagerTest, ALoadedPathIsAnsweredAtOnceAndNotIncludedAgain)
{
    WriteAsset("A.lua", "Log(\"A\")");
    ASSERT_TRUE(Load("A.lua")->succeeded);

    // Not synchronous and written in another case, yet the callback has run when RunLua returns,
    // as there is nothing left to load.
    ASSERT_TRUE(RunLua("ScriptManager.Load(\"a.lua\", function(ok) answer = ok end)"));

    EXPECT_TRUE(manager->GetLuaState()->GetGlobal("answer").GetBoolean());
    EXPECT_FALSE(manager->IsLoading(nullptr));
    EXPECT_EQ("A", Log());

    // Included again by a later request, it is skipped.
    WriteAsset("Main.xml", "<R><Include file=\"A.lua\"/><Script>Log(\"main\")</Script></R>");
    EXPECT_TRUE(Load("Main.xml")->succeeded);
    // A.lua stands before the script, so a second run would give "A,A,main".
    EXPECT_EQ("A,main", Log());
}

TEST_F(LuaScriptManagerTest, IsLoadedIsFalseWhileItsOwnRequestRuns)
{
    // The native IsPathLoaded is true once a file is parsed, but the script function answers false
    // until the request has ended.
    WriteAsset("Main.xml", "<R><Script>during = ScriptManager.IsLoaded(\"Main.xml\")</Script></R>");

    ASSERT_TRUE(Load("Main.xml")->succeeded);

    EXPECT_FALSE(manager->GetLuaState()->GetGlobal("during").GetBoolean());
    // Tells a false answer from a chunk that did not run, which would leave the global nil.
    EXPECT_TRUE(manager->GetLuaState()->GetGlobal("during").IsBoolean());
    ASSERT_TRUE(RunLua("after = ScriptManager.IsLoaded(\"Main.xml\")"));
    EXPECT_TRUE(manager->GetLuaState()->GetGlobal("after").GetBoolean());
}

TEST_F(LuaScriptManagerTest, LaterLayoutOfOneNameReplacesTheEarlier)
{
    WriteAsset("First.xml", "<R><Button id=\"1\"/><Other/></R>");
    WriteAsset("Second.xml", "<R><Button id=\"2\"/></R>");

    ASSERT_TRUE(Load("First.xml")->succeeded);
    ASSERT_TRUE(Load("Second.xml")->succeeded);

    // The new Button takes the place of the old one. Appended instead, it would come after Other.
    EXPECT_EQ((std::vector<std::string>{"Button", "Other"}), LayoutNames());
    String id;
    ASSERT_TRUE(manager->GetLayouts()->FindChild(String("Button"))->GetAttribute(String("id"), id));
    EXPECT_EQ(String("2"), id);
    EXPECT_NE(std::string::npos,
              TraceText().find("has a layout named: Button that clash with the existing layout"));
}

TEST_F(LuaScriptManagerTest, RequestsAfterTheBudgetWaitForTheNextTick)
{
    // The first script moves the clock by 5 milliseconds, which uses up the time one tick has for
    // requests. The second script still runs, as the time does not split a request.
    WriteAsset("Slow.xml", "<R><Script>AdvanceClock(5)</Script><Script>Log(\"slow second\")</Script></R>");
    WriteAsset("Next.lua", "Log(\"next\")");
    RefPointer<RecordingCallback> slowDone = Make<RecordingCallback>();
    RefPointer<RecordingCallback> nextDone = Make<RecordingCallback>();
    ASSERT_TRUE(manager->QueueScript(String("Slow.xml"), slowDone.Get(), false));
    ASSERT_TRUE(manager->QueueScript(String("Next.lua"), nextDone.Get(), false));
    ASSERT_TRUE(WaitUntilParsed("Slow.xml"));
    // Next.lua is ready before the tick, so its absence afterwards comes from the used-up time and
    // not from a slow worker.
    ASSERT_TRUE(WaitUntilParsed("Next.lua"));

    SystemUpdater::Get()->Update();

    // The request that used up the time was finished whole.
    EXPECT_EQ("slow second", Log());
    EXPECT_TRUE(slowDone->succeeded);
    // The callback has not been called at all, so the request is waiting and has not failed.
    EXPECT_EQ(0, nextDone->calls);

    SystemUpdater::Get()->Update();

    EXPECT_EQ("slow second,next", Log());
    EXPECT_TRUE(nextDone->succeeded);
}

TEST_F(LuaScriptManagerTest, AfterAbortingRequestsNeverWaitForTheWorker)
{
    WriteAsset("A.lua", "Log(\"A\")");
    WriteAsset("B.lua", "Log(\"B\")");
    ASSERT_TRUE(RunLua("ScriptManager.AbortLoading()"));

    // Synchronous: fails at once.
    ASSERT_TRUE(RunLua("ScriptManager.Load(\"A.lua\", function(ok) answer = ok end, true)"));
    // Without this check, a callback that was not called would go unnoticed, since nil also reads
    // as false.
    EXPECT_TRUE(manager->GetLuaState()->GetGlobal("answer").IsBoolean());
    EXPECT_FALSE(manager->GetLuaState()->GetGlobal("answer").GetBoolean());
    RefPointer<RecordingCallback> waited = Make<RecordingCallback>();
    // The same from native code: the request comes back already failed, with its callback called
    // once.
    const RefPointer<Object> failed = manager->QueueScript(String("A.lua"), waited.Get(), true);
    EXPECT_EQ(1, waited->calls);
    EXPECT_TRUE(manager->HasLoadFailed(failed.Get()));

    // Asynchronous: stays open, its callback is never called.
    RefPointer<RecordingCallback> queued = Make<RecordingCallback>();
    const RefPointer<Object> open = manager->QueueScript(String("B.lua"), queued.Get(), false);
    // Ticking has to be bounded, as the callback is expected not to come.
    for (int tick = 0; tick < 10; ++tick)
        SystemUpdater::Get()->Update();
    EXPECT_EQ(0, queued->calls);
    EXPECT_TRUE(manager->IsLoading(open.Get()));
    EXPECT_EQ("", Log());
}

TEST_F(LuaScriptManagerTest, ARequestKeptAfterTheManagerHoldsNoValueOfItsState)
{
    WriteAsset("A.lua", "Log(\"A\")");
    RefPointer<Object> request;
    {
        lua_State* state = Raw();
        // The chunk returns a function, which serves as the callback. The LuaObject keeps its own
        // reference, so the stack entry can be popped.
        luaL_loadstring(state, "return function(ok) end");
        lua_call(state, 0, 1);
        RefPointer<LuaScriptManagerLoadCallback> callback = Make<LuaScriptManagerLoadCallback_script>(LuaPlus::LuaObject(state, -1));
        lua_pop(state, 1);
        // From the end of this block the test holds the request alone, and no longer the callback.
        request = manager->QueueScript(String("A.lua"), callback.Get(), false);
    }
    ASSERT_TRUE(request);

    // The order is the point: the manager goes first and its state with it. A request that still
    // held the Lua function would release it into a state that no longer exists.
    manager = nullptr;
    request = nullptr;
}

TEST_F(LuaScriptManagerTest, ScriptManagerTableOfTheState)
{
    // The new manager has made itself the one that Get returns.
    EXPECT_EQ(manager.Get(), LuaScriptManager::Get().Get());
    {
        // The inner block ends before the manager is released, so that this Lua value does not
        // outlive its state.
        const LuaPlus::LuaObject table = manager->GetGlobals()["ScriptManager"];
        for (const char* name : {"Load", "IsLoaded", "AbortLoading"})
            EXPECT_TRUE(table[name].IsFunction()) << name;
    }
    // A path that is no string raises the argument error.
    EXPECT_FALSE(RunLua("ScriptManager.Load({})"));
    manager = nullptr;
    // A manager that is gone takes itself out of Get, which then gives null and not a stale
    // pointer.
    EXPECT_FALSE(LuaScriptManager::Get());
}

} // namespace
