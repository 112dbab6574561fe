#pragma once

#include "Base/Clock.h"

#include <atomic>

namespace VARO {

// A clock that moves only when told, installed as the program's clock for
// its lifetime; for tests of timed rules.
class ManualClock : public Clock
{
public:
    explicit ManualClock(u64 startMicroseconds = 0) : now(startMicroseconds) { Clock::Install(this); }
    ~ManualClock() override { Clock::Install(nullptr); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    u64 GetMicroseconds() const override { return now.load(std::memory_order_acquire); }

    void SetMicroseconds(u64 microseconds) { now.store(microseconds, std::memory_order_release); }
    void AdvanceMicroseconds(u64 microseconds) { now.fetch_add(microseconds, std::memory_order_acq_rel); }
    void AdvanceMilliseconds(u64 milliseconds) { AdvanceMicroseconds(milliseconds * 1000); }

private:
    std::atomic<u64> now;
};

} // namespace VARO
