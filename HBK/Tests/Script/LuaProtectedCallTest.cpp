/*
 * The tests check the wrappers that compile and call Lua text without letting an error escape. A
 * failure comes back as false, leaves the stack as it was below the call, and goes to the global
 * function _ERRORREPORTER with message, source and line. RecordReports puts a recording reporter
 * in place and Reports gives what it received, while tests without it see the state's own reporter
 * or one they set themselves. The last test covers an error raised with no protection at all.
 */
#include "LuaTestSupport.h"

#include "Script/LuaErrorPosition.h"
#include "Script/LuaValueConversions.h"

#include <cstring>
#include <string>

namespace VARO::LuaTest {
namespace {

using LuaProtectedCallTest = LuaStateTest;

// Loads `text` as a chunk of that name and calls it protected.
bool RunChunk(LuaPlus::LuaState* state, const std::string& text, const char* chunkName)
{
    // When the text does not compile, the second call is not made, so one fault gives one report.
    return LuaLoadBuffer(state, text.data(), text.size(), chunkName) && LuaPCall(state, 0, 0);
}

std::string AtLine12(const char* code)
{
    return std::string(11, '\n') + code;
}

TEST_F(LuaProtectedCallTest, RunErrorsReachTheReporterSplitAtTheMarker)
{
    struct Case
    {
        const char* name;
        std::string text;
        const char* messageTail;
    };
    const Case cases[] = {
        {"arithmetic", AtLine12("local x = nil + 1"), "attempt to perform arithmetic on a nil value"},
        {"error at level 1", AtLine12("error('boom')"), "boom"},
        {"error at level 2", "local function fail() error('deep', 2) end\n" + AtLine12("fail()").substr(1),
         "deep"},
        {"call of nil", AtLine12("missing()"), "attempt to call global 'missing' (a nil value)"},
    };
    RecordReports();
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        const int top = state->GetTop();
        EXPECT_FALSE(RunChunk(state, testCase.text, "Foo.lua"));
        EXPECT_EQ(state->GetTop(), top);
        const std::vector<Report> reports = Reports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].source, std::string("Foo.lua"));
        EXPECT_EQ(reports[0].line, 12);
        ASSERT_TRUE(reports[0].message.has_value());
        // The marker stands where Lua had written source and line, which now arrive as values of
        // their own.
        EXPECT_EQ(*reports[0].message, std::string(1, kLuaErrorPositionMarker) + testCase.messageTail);
        // Starts a new recording, so that the next case again counts exactly one report.
        RecordReports();
    }
}

TEST_F(LuaProtectedCallTest, ErrorsWithoutPositionReportNilNilZero)
{
    // Level 0 keeps Lua from adding a position, and a table or a boolean is no text that could
    // hold one. needsBoolean fails in a C function's argument check. Even the text 'plain' is not
    // passed on.
    const char* const cases[] = {
        "error('plain', 0)",
        "error({})",
        "error(true)",
        "needsBoolean()",
    };
    lua_register(Raw(), "needsBoolean",
                 [](lua_State* raw) { return static_cast<int>(LuaCheckBoolean(raw, 1)); });
    for (const char* text : cases)
    {
        SCOPED_TRACE(text);
        RecordReports();
        EXPECT_FALSE(RunChunk(state, text, "Foo.lua"));
        const std::vector<Report> reports = Reports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_FALSE(reports[0].message.has_value());
        EXPECT_FALSE(reports[0].source.has_value());
        EXPECT_EQ(reports[0].line, 0);
    }
}

TEST_F(LuaProtectedCallTest, CompileErrorNamesTheChunk)
{
    RecordReports();
    // The fault is on the second line of the chunk. The chunk name has spaces and a number of its
    // own, which must not be taken for the line.
    const std::string text = "local ok = 1\nx = = 2\n";
    const int top = state->GetTop();
    EXPECT_FALSE(LuaLoadBuffer(state, text.data(), text.size(), "Main.xml # 2"));
    EXPECT_EQ(state->GetTop(), top);
    const std::vector<Report> reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].source, std::string("Main.xml # 2"));
    EXPECT_EQ(reports[0].line, 2);
    ASSERT_TRUE(reports[0].message.has_value());
    EXPECT_EQ(reports[0].message->front(), kLuaErrorPositionMarker);
}

TEST_F(LuaProtectedCallTest, DefaultReporterWritesTheFixedTexts)
{
    EXPECT_FALSE(RunChunk(state, "error('plain', 0)", "Foo.lua"));
    EXPECT_FALSE(RunChunk(state, "\n\nerror('boom')", "Bar.lua"));
    const std::string log = TraceText();
    EXPECT_NE(log.find("<Lua error> source: '', line: 0, caused: \r\n"), std::string::npos) << log;
    // The literal is split after \x1F because the b of "boom" is a hex digit and would be read as
    // part of the escape.
    EXPECT_NE(log.find("<Lua error> source: 'Bar.lua', line: 3, caused: \x1F"
                       "boom\r\n"),
              std::string::npos)
        << log;
}

TEST_F(LuaProtectedCallTest, ReporterThatIsNoFunctionSwallowsErrors)
{
    ASSERT_TRUE(Run("_ERRORREPORTER = 5"));
    ClearTrace();
    // A value below the call shows that a failure removes what the call had pushed and nothing
    // else.
    lua_pushinteger(Raw(), 7);
    EXPECT_FALSE(RunChunk(state, "error('boom')", "Foo.lua"));
    EXPECT_EQ(state->GetTop(), 1);
    EXPECT_EQ(lua_tointeger(Raw(), 1), 7);
    EXPECT_EQ(TraceText(), "");
}

TEST_F(LuaProtectedCallTest, FailingReporterEndsNeitherTheCallNorTheProcess)
{
    // The reporter's own error must be caught as well, both after a failed call and after a failed
    // compile. Otherwise it would reach the panic function and end the process.
    ASSERT_TRUE(Run("function _ERRORREPORTER() error('reporter fails') end"));
    EXPECT_FALSE(RunChunk(state, "error('boom')", "Foo.lua"));
    const std::string text = "x = = 1";
    EXPECT_FALSE(LuaLoadBuffer(state, text.data(), text.size(), "Broken.lua"));
    EXPECT_EQ(state->GetTop(), 0);
}

TEST_F(LuaProtectedCallTest, PCallLeavesResultsOrNothingWhereTheFunctionWas)
{
    // Stays at index 1 through all three calls, and SetTop(1) returns to it in between.
    lua_pushstring(Raw(), "below");
    ASSERT_TRUE(LuaLoadString(state, "return 1, 2, 3"));
    // The function returns three values but one is asked for, so the stack holds "below" and 1.
    ASSERT_TRUE(LuaPCall(state, 0, 1));
    ASSERT_EQ(state->GetTop(), 2);
    EXPECT_EQ(lua_tointeger(Raw(), 2), 1);
    state->SetTop(1);

    ASSERT_TRUE(LuaLoadString(state, "return ..."));
    lua_pushinteger(Raw(), 4);
    lua_pushinteger(Raw(), 5);
    // With LUA_MULTRET every result is kept: 4 at index 2 and 5 at index 3.
    ASSERT_TRUE(LuaPCall(state, 2, LUA_MULTRET));
    ASSERT_EQ(state->GetTop(), 3);
    EXPECT_EQ(lua_tointeger(Raw(), 3), 5);
    state->SetTop(1);

    ASSERT_TRUE(LuaLoadString(state, "error('no')"));
    lua_pushinteger(Raw(), 4);
    // Two results are asked for, but a failed call leaves none, not even nils. The function and
    // its argument are gone too.
    EXPECT_FALSE(LuaPCall(state, 1, 2));
    EXPECT_EQ(state->GetTop(), 1);
    EXPECT_STREQ(lua_tostring(Raw(), 1), "below");
}

// A writer that collects a dumped function.
int CollectDump(lua_State*, const void* bytes, size_t size, void* data)
{
    // Lua hands over the dump in pieces that may contain zero bytes, so each is appended by its
    // size. Returning 0 lets the dump go on.
    static_cast<std::string*>(data)->append(static_cast<const char*>(bytes), size);
    return 0;
}

TEST_F(LuaProtectedCallTest, PrecompiledChunksAreRefusedAndReported)
{
    // Compiled but not called, so the global ran could be set by nothing but a loaded dump.
    ASSERT_TRUE(LuaLoadString(state, "ran = true"));
    std::string dump;
    ASSERT_EQ(state->Dump(CollectDump, &dump), 0);
    state->Pop();
    ASSERT_EQ(dump.compare(0, 4, "\x1bLua"), 0);

    // From a whole dump down to its first byte: that byte alone is enough for the refusal.
    const std::string cases[] = {dump, "\x1bLua", "\x1b"};
    for (const std::string& bytes : cases)
    {
        RecordReports();
        EXPECT_FALSE(LuaLoadBuffer(state, bytes.data(), bytes.size(), "Chunk.lua"));
        EXPECT_EQ(state->GetTop(), 0);
        const std::vector<Report> reports = Reports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].source, std::string("Chunk.lua"));
        ASSERT_TRUE(reports[0].message.has_value());
        EXPECT_NE(reports[0].message->find("precompiled chunks are not loaded"), std::string::npos);
    }
    EXPECT_TRUE(state->GetGlobal("ran").IsNil());
}

TEST_F(LuaProtectedCallTest, WideTextCompilesAsItsUtf8Form)
{
    const String text(u"answer = '\u00e9t\u00e9'");
    ASSERT_TRUE(LuaLoadWideBuffer(state, text.GetUTF16(), text.GetLength(), "Console"));
    ASSERT_TRUE(LuaPCall(state, 0, 0));
    // Each U+00E9 becomes the two bytes C3 A9, so the text went through UTF-8 and was not cut to
    // one byte per character.
    EXPECT_EQ(GlobalText("answer"), "\xc3\xa9t\xc3\xa9");
}

TEST_F(LuaProtectedCallTest, TraceFunctionsConvertTheirArgument)
{
    struct Case
    {
        const char* call;
        const char* written;
    };
    // 12 is written without a decimal part. The Lua escapes \195\169 are the bytes C3 A9. A table,
    // a boolean and no argument at all give the same fixed text.
    const Case cases[] = {
        {"ReleaseTrace(12)", "12"},
        {"ReleaseTrace(0.5)", "0.5"},
        {"ReleaseTrace('text')", "text"},
        {"ReleaseTrace('caf\\195\\169')", "caf\xc3\xa9"},
        {"ReleaseTrace(towstring('wide'))", "wide"},
        {"ReleaseTrace({})", "Cannot coerce type for Trace()."},
        {"ReleaseTrace(true)", "Cannot coerce type for Trace()."},
        {"ReleaseTrace()", "Cannot coerce type for Trace()."},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.call);
        ClearTrace();
        ASSERT_TRUE(Run(testCase.call));
        const std::string log = TraceText();
        // Each line starts with a time that differs from run to run, so the test compares what
        // follows the first ") ".
        EXPECT_EQ(log.rfind("Elapsed(", 0), 0u) << log;
        EXPECT_EQ(log.substr(log.find(") ") + 2), std::string(testCase.written) + "\r\n");
    }
    ClearTrace();
    // Trace writes nothing here, not even the text for a value it cannot convert.
    ASSERT_TRUE(Run("Trace(12) Trace({})"));
    EXPECT_EQ(TraceText(), "");
}

TEST(LuaPanicTest, AnErrorOutsideAProtectedCallIsTracedAndEndsTheProcess)
{
    // In this style the child process runs the test program anew instead of going on from a fork,
    // which matters once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetTraceFlags(kTraceToConsole);
            LuaPlus::LuaState* state = CreateLuaState();
            lua_pushstring(state->GetCState(), "boom");
            lua_error(state->GetCState());
        },
        ::testing::ExitedWithCode(1), "PANIC: unprotected error in call to Lua API \\(boom\\)");
}

} // namespace
} // namespace VARO::LuaTest
