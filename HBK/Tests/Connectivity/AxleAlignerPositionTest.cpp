/*
 * Table-driven checks of the arithmetic that places one axle on another, run on bare connection
 * fields with no anchor or scene. A row gives two axles, whether they point the same way, and the
 * positions put in; the loop builds both fields anew and hands them to a static AxleAligner
 * function. By convention s belongs to the own axle and t to the target axle. The two fitting
 * functions return a corrected position, while the mutual limits write back into s and t.
 */
#include "ConnectionFields/ConnectionFieldAxle.h"
#include "Connectivity/AxleAligner.h"

#include <gtest/gtest.h>

namespace VARO::Testing {
namespace {

struct AxleShape
{
    u32 type;
    float length;
    bool startCapped = false;
    bool endCapped = false;
};

RefPointer<ConnectionFieldAxle> MakePositionAxle(const AxleShape& shape)
{
    return ConnectionFieldAxle::Create(Matrix3D(), shape.type, shape.length, shape.startCapped,
                                       shape.endCapped, false, false);
}

struct TargetPositionCase
{
    const char* what;
    AxleShape own;
    AxleShape target;
    bool sameDirection;
    // Position put in: t on the target axle in the first test, s on the own axle where the
    // own-position test reuses this struct.
    float t;
    float expected;
};

// The default pair rounds to steps of 0.08, halves going away from zero. With a smooth axle the
// step is that axle's whole length: 0.9 / 2.0 is 0.45 and gives 0, 1.0 / 2.0 is 0.5 and gives 2.0.
// A flush pair is not rounded, so 0.45 stays instead of becoming 0.48.
TEST(AxleAlignerPositionTest, TargetPositionIsRoundedSnappedAndStoppedAtClosedEnds)
{
    // In the same direction the own axle covers t to t + length on the target, in the opposite one
    // t - length to t. With own length 1.6, opposite, the own end meets a closed target start when
    // t is 1.6: 1.28 is 0.32 away and snaps, 1.12 is 0.48 away and stays. The closed target end at
    // 1.0 lies just 0.12 from 1.12, yet it is not tried.
    const TargetPositionCase cases[] = {
        {"rounds up to the next step", {6, 1.6f}, {7, 1.6f}, true, 0.06f, 0.08f},
        {"rounds down below half a step", {6, 1.6f}, {7, 1.6f}, true, 0.039f, 0.0f},
        {"a negative half step goes away from zero", {6, 1.6f}, {7, 1.6f}, true, -0.04f, -0.08f},
        {"closed target start pulls within 0.4", {6, 1.6f}, {7, 1.0f, true, true}, false, 1.28f, 1.6f},
        {"beyond 0.4 the cascade ends, later ends unexamined",
         {6, 1.6f},
         {7, 1.0f, true, true},
         false,
         1.12f,
         1.12f},
        {"closed target start, same direction", {6, 1.6f}, {7, 1.6f, true}, true, -0.32f, 0.0f},
        {"closed target end, same direction", {6, 0.8f}, {7, 1.6f, false, true}, true, 1.04f, 0.8f},
        {"closed target end beyond reach keeps t", {6, 0.8f}, {7, 1.6f, false, true}, true, 1.28f, 1.28f},
        {"closed own start, same direction", {6, 1.6f, true}, {7, 1.6f}, true, 0.24f, 0.0f},
        {"closed own start, opposite direction", {6, 1.6f, true}, {7, 1.6f}, false, 1.36f, 1.6f},
        {"closed own end, same direction", {6, 0.8f, false, true}, {7, 1.6f}, true, 0.48f, 0.8f},
        {"closed own end, opposite direction", {6, 0.8f, false, true}, {7, 1.6f}, false, 1.04f, 0.8f},
        {"flush pin snaps to zero", {2, 1.6f}, {17, 1.6f}, true, 0.35f, 0.0f},
        {"flush pin beyond 0.4 stays", {2, 1.6f}, {17, 1.6f}, true, 0.45f, 0.45f},
        {"flush pin, opposite, snaps to the own length", {2, 1.6f}, {17, 2.4f}, false, 1.3f, 1.6f},
        {"flush pin on a smooth axle, opposite", {17, 0.8f}, {2, 2.4f}, false, 2.1f, 2.4f},
        {"stepped on smooth below half", {3, 0.8f}, {2, 2.0f}, true, 0.9f, 0.0f},
        {"stepped on smooth at half", {3, 0.8f}, {2, 2.0f}, true, 1.0f, 2.0f},
        {"smooth in stepped uses the own step", {2, 2.0f}, {19, 3.2f}, true, 1.0f, 2.0f},
    };
    for (const TargetPositionCase& c : cases)
    {
        const RefPointer<ConnectionFieldAxle> own = MakePositionAxle(c.own);
        const RefPointer<ConnectionFieldAxle> target = MakePositionAxle(c.target);
        EXPECT_NEAR(AxleAligner::FitTargetPosition(c.t, own.Get(), target.Get(), c.sameDirection), c.expected,
                    0.0001f)
            << c.what;
    }
}

TEST(AxleAlignerPositionTest, OwnPositionIsRoundedOrSnapped)
{
    // Closed ends play no part for s: 0.3 is 3.75 steps and becomes 0.32 with both axles capped.
    const TargetPositionCase cases[] = {
        {"default pair rounds to 0.08", {6, 1.6f}, {7, 1.6f}, true, 0.06f, 0.08f},
        {"closed ends do not move s", {6, 1.6f, true, true}, {7, 1.6f, true, true}, true, 0.3f, 0.32f},
        {"smooth own in a stepped hole uses the own step", {2, 2.0f}, {3, 0.8f}, true, 1.2f, 2.0f},
        {"stepped own on a smooth axle uses the target step", {3, 0.8f}, {2, 2.0f}, true, 0.9f, 0.0f},
        {"flush pair snaps to zero", {2, 1.6f}, {17, 1.6f}, true, 0.3f, 0.0f},
        {"flush pair, opposite, snaps to the target length", {17, 0.8f}, {2, 2.4f}, false, 2.2f, 2.4f},
    };
    for (const TargetPositionCase& c : cases)
    {
        const RefPointer<ConnectionFieldAxle> own = MakePositionAxle(c.own);
        const RefPointer<ConnectionFieldAxle> target = MakePositionAxle(c.target);
        EXPECT_NEAR(AxleAligner::FitOwnPosition(c.t, own.Get(), target.Get(), c.sameDirection), c.expected,
                    0.0001f)
            << c.what;
    }
}

struct MutualLimitCase
{
    const char* what;
    AxleShape own;
    AxleShape target;
    bool sameDirection;
    float s;
    float t;
    float expectedS;
    float expectedT;
};

TEST(AxleAlignerPositionTest, ClosedEndsKeepTheOtherAxleFromPassing)
{
    // Point s of the own axle lies on point t of the target. A closed target end moves s and
    // leaves t; a closed own end moves t and leaves s. Same direction, target end closed at 0.8:
    // the own end sits at t + 1.6 - s, so with t 0.4 s must be at least 1.2.
    const MutualLimitCase cases[] = {
        {"open ends change nothing", {6, 1.6f}, {7, 1.6f}, true, 0.8f, 0.4f, 0.8f, 0.4f},
        {"same, target start closed", {6, 1.6f}, {7, 1.6f, true}, true, 0.8f, 0.4f, 0.4f, 0.4f},
        {"same, target end closed", {6, 1.6f}, {7, 0.8f, false, true}, true, 0.0f, 0.4f, 1.2f, 0.4f},
        {"same, own start closed", {6, 1.6f, true}, {7, 1.6f}, true, 0.4f, 0.8f, 0.4f, 0.4f},
        {"same, own end closed", {6, 0.8f, false, true}, {7, 1.6f}, true, 0.0f, 0.0f, 0.0f, 0.8f},
        {"opposite, target start closed", {6, 1.6f}, {7, 1.6f, true}, false, 0.0f, 0.4f, 1.2f, 0.4f},
        {"opposite, target end closed", {6, 1.6f}, {7, 1.6f, false, true}, false, 1.6f, 0.4f, 1.2f, 0.4f},
        {"opposite, own start closed", {6, 1.6f, true}, {7, 1.6f}, false, 0.4f, 0.8f, 0.4f, 1.2f},
        {"opposite, own end closed", {6, 1.6f, false, true}, {7, 1.6f}, false, 0.8f, 1.2f, 0.8f, 0.8f},
    };
    for (const MutualLimitCase& c : cases)
    {
        const RefPointer<ConnectionFieldAxle> own = MakePositionAxle(c.own);
        const RefPointer<ConnectionFieldAxle> target = MakePositionAxle(c.target);
        // Working copies, because the call changes both in place and the row is const.
        float s = c.s;
        float t = c.t;
        AxleAligner::ApplyMutualLimits(s, t, own.Get(), target.Get(), c.sameDirection);
        EXPECT_NEAR(s, c.expectedS, 0.0001f) << c.what;
        EXPECT_NEAR(t, c.expectedT, 0.0001f) << c.what;
    }
}

} // namespace
} // namespace VARO::Testing
