/*
 * Checks which configuration a grid point takes when it is disconnected, from its type and flags.
 */
#include "Connectivity/GridPointShape.h"

#include <gtest/gtest.h>

namespace VARO::Testing {

namespace {

TEST(GridPointShapeTest, ADisconnectedPointReturnsToTheShapeOfItsTypeOrFlags)
{
    struct Case
    {
        u32 type;
        u32 flags;
        u32 configuration;
    };
    // Type 30 gives 5 with or without flags. Type 9 follows the first set flag in the order 4, 8,
    // 16: 4 | 8 | 16 gives 2, 8 | 16 gives 3, 16 gives 4 and none gives 1.
    const Case cases[] = {
        {30, 0, 5},
        {30, 4 | 8 | 16, 5},
        {31, 0, 6},
        {31, 16, 6},
        {36, 8, 7},
        {9, 4, 2},
        {9, 4 | 8 | 16, 2},
        {9, 8 | 16, 3},
        {9, 16, 4},
        {9, 0, 1},
        {32, 0x80000000u, 1},
        {35, 0x80000000u | 8, 3},
    };
    for (const Case& testCase : cases)
    {
        EXPECT_EQ(GridPointShape::ConfigurationAfterDisconnect(testCase.type, testCase.flags),
                  testCase.configuration)
            << "type " << testCase.type << ", flags " << testCase.flags;
    }
}

} // namespace

} // namespace VARO::Testing
