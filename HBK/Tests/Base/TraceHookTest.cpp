/*
 * Checks where trace lines go and how they look: to a named log file, or kept in memory and joined
 * on request. The tests call the free trace functions, which act on the same trace the fixture has
 * redirected, and read the file back with ReadLog. The last two tests cover the clocks and need no
 * fixture.
 */
#include "TraceLogFixture.h"

#include "Base/Clock.h"

using namespace VARO;

namespace {

using TraceHookTest = TraceLogFixture;

TEST_F(TraceHookTest, FileLinesCarryTheElapsedTimeAndAppendAcrossOpenings)
{
    clock.AdvanceMilliseconds(42);
    Trace(String("abc"), true);
    // A new name closes the file; coming back appends to the old one.
    SetTraceName(String("Other"));
    Trace(String("elsewhere"), true);
    SetTraceName(String("TraceTest"));
    Trace(String("plain"), false);
    // Passing true adds the elapsed prefix and a line end; passing false writes the bare text, so
    // "plain" ends the file without a newline.
    EXPECT_EQ(ReadLog(), "Elapsed(42) abc\nplain");
    EXPECT_EQ(ReadLog("Other"), "Elapsed(42) elsewhere\n");
}

TEST_F(TraceHookTest, NameIsReducedToOneComponentAndLogsFolderIsCreated)
{
    ASSERT_FALSE(std::filesystem::exists(logs));
    SetTraceName(String("../../escape"));
    Trace(String("x"), true);
    EXPECT_TRUE(std::filesystem::exists(logs / "escape.log"));
    EXPECT_FALSE(std::filesystem::exists(root.parent_path() / "escape.log"));
}

TEST_F(TraceHookTest, NameInOtherCaseKeepsTheCurrentName)
{
    SetTraceName(String("TRACETEST"));
    EXPECT_EQ(trace->GetName(), String("TraceTest"));
}

TEST_F(TraceHookTest, VerboseLinesNeedTheVerboseFlag)
{
    TraceVerbose(String("hidden"), true);
    EXPECT_EQ(ReadLog(), "");
    SetTraceFlags(kTraceToFile | kTraceVerbose);
    TraceVerbose(String("shown"), true);
    EXPECT_EQ(ReadLog(), "Elapsed(0) shown\n");
}

TEST_F(TraceHookTest, KeptLinesJoinAndStayJoined)
{
    SetTraceFlags(kTraceKeepLines);
    // Lines kept by earlier traces of the process are joined away first.
    GetTraceLog().Clear();
    GetTraceLog();
    Trace(String("one"), true);
    Trace(String("two"), false);
    const String first = GetTraceLog();
    // Unlike lines in the file, a kept line gets a line end even when it is traced without the
    // prefix.
    EXPECT_EQ(first, String("Elapsed(0) one\r\ntwo\r\n"));
    EXPECT_EQ(GetTraceLog(), first);
}

TEST(ClockTest, CalendarClocksCountPastThirtyTwoBits)
{
    // 0xFFFFFFFF milliseconds are just under 50 days, so a calendar time cut to 32 bits would fail
    // here.
    EXPECT_GT(GetTimeMilliseconds(), 0xFFFFFFFFull);
    EXPECT_GT(GetTimeMicroseconds(), GetTimeMilliseconds());
}

TEST(ClockTest, ManualClockReplacesTheSteadyClockWhileItLives)
{
    {
        ManualClock manual(5000);
        EXPECT_EQ(Clock::NowMilliseconds(), 5u);
        manual.AdvanceMilliseconds(3);
        EXPECT_EQ(Clock::NowMicroseconds(), 8000u);
    }
    const u64 before = Clock::NowMicroseconds();
    EXPECT_GE(Clock::NowMicroseconds(), before);
}

} // namespace
