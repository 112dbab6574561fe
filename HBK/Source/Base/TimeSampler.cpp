/*
 * Collects durations in a sample list and turns them into a text summary. Start stores the clock
 * value, Stop appends the time passed since then, and the destructor hands Report to the trace
 * object taken in the constructor. Two process-wide atomic switches gate this: one the measuring,
 * the other the summary.
 */
#include "Base/TimeSampler.h"

#include "Base/Clock.h"
#include "Base/TraceHook.h"

#include <algorithm>
#include <atomic>

namespace VARO {

namespace {

// Relaxed order is enough for both switches, as no other data is published through them.
std::atomic<bool> samplingEnabled{true};
std::atomic<bool> reportingEnabled{true};

} // namespace

TimeSampler::TimeSampler(const String& samplerName, bool listEach)
    : start(Clock::NowMicroseconds()), name(samplerName), listSamples(listEach), trace(TraceHook::Get())
{
}

TimeSampler::~TimeSampler()
{
    // An unused sampler traces nothing; the null check covers a sampler constructed after the
    // trace was released.
    if (IsReportingEnabled() && !samples.IsEmpty() && trace)
        trace->Trace(Report(), true);
}

void TimeSampler::Start()
{
    if (IsSamplingEnabled())
        start = Clock::NowMicroseconds();
}

void TimeSampler::Stop()
{
    if (IsSamplingEnabled())
        samples.Append(Clock::NowMicroseconds() - start);
}

void TimeSampler::SetSamplingEnabled(bool enabled)
{
    samplingEnabled.store(enabled, std::memory_order_relaxed);
}

void TimeSampler::SetReportingEnabled(bool enabled)
{
    reportingEnabled.store(enabled, std::memory_order_relaxed);
}

bool TimeSampler::IsSamplingEnabled()
{
    return samplingEnabled.load(std::memory_order_relaxed);
}

bool TimeSampler::IsReportingEnabled()
{
    return reportingEnabled.load(std::memory_order_relaxed);
}

String TimeSampler::Report() const
{
    String text(name);
    // Returning here also protects GetFirst and the division by the count below.
    if (samples.IsEmpty())
    {
        text += ": There are no sampled times";
        return text;
    }
    u64 total = 0;
    u64 minimum = samples.GetFirst();
    u64 maximum = samples.GetFirst();
    for (u64 sample : samples)
    {
        total += sample;
        minimum = std::min(minimum, sample);
        maximum = std::max(maximum, sample);
    }
    const u32 count = samples.GetSize();
    text += ": Avg(";
    // Integer division drops the fraction: samples 1, 2 and 2 average to 1.
    text += FormatMicroseconds(total / count);
    text += ") Total(";
    text += FormatMicroseconds(total);
    text += ") Samples(";
    text.Append(count);
    text += ") Min(";
    text += FormatMicroseconds(minimum);
    text += ") Max(";
    text += FormatMicroseconds(maximum);
    text += ")";
    if (listSamples)
    {
        text += " Times(\r\n";
        for (u64 sample : samples)
        {
            text.Append(sample);
            text += "\r\n";
        }
        text += ")";
    }
    return text;
}

// For 1234567 the first pass inserts at 7 - 3 = 4, giving 1234.567, the second at 8 - 7 = 1,
// giving 1.234.567; the third needs 12 characters and stops.
String TimeSampler::FormatMicroseconds(u64 microseconds)
{
    String text;
    text.Append(microseconds);
    // Each point goes 4 characters further left, as the text grows by one.
    for (u32 minimumLength = 4; minimumLength <= 12; minimumLength += 4)
    {
        if (text.GetLength() < minimumLength)
            break;
        text.Insert(text.GetLength() - (minimumLength - 1), String("."));
    }
    return text;
}

} // namespace VARO
