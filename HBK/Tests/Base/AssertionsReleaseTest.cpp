// Compiled as a release build compiles it (NDEBUG, see CMakeLists.txt).
#include "Base/Assertions.h"

#include <gtest/gtest.h>

#ifndef NDEBUG
#error "this file checks the assertions of a release build"
#endif

namespace {

// Returns 2 for vehicle 0 and 4 for vehicle 1. Any other value leaves the switch, and no return
// follows it, so the macro must not come back.
int WheelCount(int vehicle)
{
    switch (vehicle)
    {
    case 0:
        return 2;
    case 1:
        return 4;
    }
    VARO_ASSERT_NOT_REACHED("a vehicle without a case");
}

TEST(AssertionsReleaseDeathTest, NotReachedStopsTheProgramInARelease)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EQ(WheelCount(1), 4);
    EXPECT_DEATH(WheelCount(7), "assertion failed: a vehicle without a case \\(not reached\\)");
}

TEST(AssertionsReleaseTest, CheckedInvariantsCostNothingInARelease)
{
    int evaluated = 0;
    // The increment sits inside the condition, so evaluated stays 0 only if the macro drops its
    // condition unevaluated.
    VARO_ASSERT(++evaluated < 0, "never evaluated in a release");
    EXPECT_EQ(evaluated, 0);
}

} // namespace
