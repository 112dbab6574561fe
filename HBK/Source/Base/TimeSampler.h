#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"

namespace VARO {

class TraceHook;

// A profiling counter: measures the durations of one hot operation in
// microseconds and, when destroyed, traces a one-line summary. Timed code
// keeps its samplers as statics, so the summaries appear at process exit.
// Not thread-safe: one thread starts and stops a sampler.
class TimeSampler
{
public:
    TimeSampler(const String& name, bool listSamples);
    ~TimeSampler();
    TimeSampler(const TimeSampler&) = delete;
    TimeSampler& operator=(const TimeSampler&) = delete;

    void Start();
    // Measures from the last Start, or from construction.
    void Stop();

    // Process-wide switches, both on at start.
    static void SetSamplingEnabled(bool enabled);
    static void SetReportingEnabled(bool enabled);
    static bool IsSamplingEnabled();
    static bool IsReportingEnabled();

    String Report() const;
    // Thousands grouped with '.': 1234567 gives "1.234.567".
    static String FormatMicroseconds(u64 microseconds);

    const BasicArray<u64>& GetSamples() const { return samples; }

private:
    u64 start;
    String name;
    BasicArray<u64> samples;
    bool listSamples;
    // Keeps the trace alive until the last static sampler has reported.
    RefPointer<TraceHook> trace;
};

} // namespace VARO
