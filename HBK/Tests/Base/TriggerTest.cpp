/*
 * Drives a Trigger with a manual clock and main updater ticks to pin down when it fires: at the
 * first tick later than its deadline, and once per start.
 */
#include "Base/Trigger.h"

#include "Base/MainUpdater.h"
#include "Base/ManualClock.h"
#include "Base/RefPointer.h"

#include <gtest/gtest.h>

namespace VARO::Testing {
namespace {

class CountingTrigger : public Trigger
{
public:
    int fired = 0;

protected:
    void OnTriggered() override { ++fired; }
};

TEST(TriggerTest, FiresOnceStrictlyAfterItsDeadline)
{
    ManualClock clock(5000 * 1000);
    RefPointer<CountingTrigger> trigger = Make<CountingTrigger>();
    // A delay of 0 puts the deadline at the present time, and a tick at that very time does not
    // fire.
    trigger->Start(0);
    MainUpdater::Get()->Update();
    EXPECT_EQ(trigger->fired, 0);
    clock.AdvanceMilliseconds(1);
    MainUpdater::Get()->Update();
    EXPECT_EQ(trigger->fired, 1);
    clock.AdvanceMilliseconds(100);
    MainUpdater::Get()->Update();
    EXPECT_EQ(trigger->fired, 1);

    // A restart moves the deadline.
    trigger->Start(10);
    clock.AdvanceMilliseconds(6);
    trigger->Start(10);
    clock.AdvanceMilliseconds(6);
    // 12 ms after the first start its deadline of 10 has passed, but the second start at 6 moved
    // it to 16; the later tick at 17 fires.
    MainUpdater::Get()->Update();
    EXPECT_EQ(trigger->fired, 1);
    clock.AdvanceMilliseconds(5);
    MainUpdater::Get()->Update();
    EXPECT_EQ(trigger->fired, 2);
    trigger->Stop();
}

} // namespace
} // namespace VARO::Testing
