#pragma once

#include "Base/Types.h"

namespace VARO {

// The one monotonic clock that every duration, time-out and elapsed time of
// the program reads. It never goes backwards and does not wrap. Tests
// install their own clock (see ManualClock) to make timed rules repeatable.
class Clock
{
public:
    virtual ~Clock() = default;

    virtual u64 GetMicroseconds() const = 0;
    u64 GetMilliseconds() const { return GetMicroseconds() / 1000; }

    // The installed clock, or the system's steady clock when none is.
    static const Clock& Get();
    // Installs a clock owned by the caller; null restores the steady clock.
    static void Install(const Clock* clock);

    static u64 NowMilliseconds() { return Get().GetMilliseconds(); }
    static u64 NowMicroseconds() { return Get().GetMicroseconds(); }
};

// Calendar time: milliseconds and microseconds since 1970-01-01 00:00 UTC.
// For time stamps only; durations use Clock.
u64 GetTimeMilliseconds();
u64 GetTimeMicroseconds();

} // namespace VARO
