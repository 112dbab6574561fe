/*
 * Checks the text a TimeSampler reports and when that text reaches the trace. The Sample helper
 * moves the fixture's manual clock between Start and Stop, so the durations are exact and whole
 * report strings can be compared. Times are written in microseconds, with a point between groups
 * of three digits.
 */
#include "TraceLogFixture.h"

#include "Base/TimeSampler.h"

using namespace VARO;

namespace {

using TimeSamplerTest = TraceLogFixture;

void Sample(ManualClock& clock, TimeSampler& sampler, std::initializer_list<u64> durations)
{
    for (u64 duration : durations)
    {
        sampler.Start();
        clock.AdvanceMicroseconds(duration);
        sampler.Stop();
    }
}

TEST_F(TimeSamplerTest, ReportSummarisesTheSamples)
{
    TimeSampler sampler(String("X"), false);
    Sample(clock, sampler, {1000, 3000, 2000});
    EXPECT_EQ(sampler.Report(), String("X: Avg(2.000) Total(6.000) Samples(3) Min(1.000) Max(3.000)"));

    TimeSampler listing(String("X"), true);
    Sample(clock, listing, {1000, 3000, 2000});
    EXPECT_EQ(listing.Report(), String("X: Avg(2.000) Total(6.000) Samples(3) Min(1.000) Max(3.000) Times(\r\n"
                                       "1000\r\n3000\r\n2000\r\n)"));
}

TEST_F(TimeSamplerTest, AverageTruncates)
{
    // The mean of 1 and 2 is 1.5, which the report cuts to 1.
    TimeSampler sampler(String("T"), false);
    Sample(clock, sampler, {1, 2});
    EXPECT_EQ(sampler.Report(), String("T: Avg(1) Total(3) Samples(2) Min(1) Max(2)"));
}

TEST_F(TimeSamplerTest, DestructionTracesOnlyWhenSomethingWasSampled)
{
    {
        TimeSampler silent(String("Silent"), false);
        EXPECT_EQ(silent.Report(), String("Silent: There are no sampled times"));
    }
    EXPECT_EQ(ReadLog(), "");
    {
        TimeSampler sampler(String("Loud"), false);
        // No Start here: a sampler times from its construction, so Stop records the 1500
        // microseconds as one sample. The trace prefix counts whole milliseconds, hence
        // Elapsed(1).
        clock.AdvanceMicroseconds(1500);
        sampler.Stop();
    }
    EXPECT_EQ(ReadLog(), "Elapsed(1) Loud: Avg(1.500) Total(1.500) Samples(1) Min(1.500) Max(1.500)\n");
}

TEST_F(TimeSamplerTest, SwitchedOffSamplingMeasuresNothing)
{
    TimeSampler::SetSamplingEnabled(false);
    {
        TimeSampler sampler(String("Off"), false);
        Sample(clock, sampler, {10});
        EXPECT_TRUE(sampler.GetSamples().IsEmpty());
    }
    // The switch is static and outlives the test, so it must go back on for later samplers.
    TimeSampler::SetSamplingEnabled(true);
    EXPECT_EQ(ReadLog(), "");
}

TEST(TimeSamplerFormatTest, GroupsThousandsWithPoints)
{
    // Just the lowest three groups are split off; further digits stay in the leading group, as in
    // 1234.567.890.123.
    const std::pair<u64, const char*> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1.000"},
        {1234567, "1.234.567"},
        {12345678, "12.345.678"},
        {123456789012ull, "123.456.789.012"},
        {1234567890123ull, "1234.567.890.123"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(TimeSampler::FormatMicroseconds(value), String(text)) << value;
}

} // namespace
