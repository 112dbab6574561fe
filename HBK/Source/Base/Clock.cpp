/*
 * Supplies monotonic time through a replaceable Clock and calendar time straight from the system.
 * An installed clock affects only the former.
 */
#include "Base/Clock.h"

#include <atomic>
#include <chrono>
#include <sys/time.h>

namespace VARO {

namespace {

class SteadyClock : public Clock
{
public:
    u64 GetMicroseconds() const override
    {
        const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<u64>(std::chrono::duration_cast<std::chrono::microseconds>(sinceStart).count());
    }
};

const SteadyClock steadyClock;
std::atomic<const Clock*> installedClock{nullptr};

timeval GetTimeOfDay()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    return now;
}

} // namespace

const Clock& Clock::Get()
{
    // Acquire pairs with the release in Install, so a thread that sees the new pointer also sees
    // the finished clock behind it.
    const Clock* clock = installedClock.load(std::memory_order_acquire);
    return clock ? *clock : steadyClock;
}

void Clock::Install(const Clock* clock)
{
    installedClock.store(clock, std::memory_order_release);
}

u64 GetTimeMilliseconds()
{
    const timeval now = GetTimeOfDay();
    // Widening to u64 comes before the multiplication; 12 s and 345678 us give 12345.
    return static_cast<u64>(now.tv_sec) * 1000 + static_cast<u64>(now.tv_usec) / 1000;
}

u64 GetTimeMicroseconds()
{
    const timeval now = GetTimeOfDay();
    return static_cast<u64>(now.tv_sec) * 1000000 + static_cast<u64>(now.tv_usec);
}

} // namespace VARO
