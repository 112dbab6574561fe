/*
 * Tests the plain record that describes how two connection fields are joined: a frame for side A
 * and one for side B, and optional groups of values, each with a flag that says whether it counts.
 * The tests cover the defaults, copying, and Transform, which moves a record's two frames by one
 * matrix each and can exchange the sides on the way. Transform writes into a record the caller
 * supplies, so what that record held before matters for groups that are not set.
 */
#include "Base/Geometry/Matrix3D.h"
#include "ConnectionFields/ConnectionField.h"

#include <gtest/gtest.h>

namespace VARO {
namespace {

using Attributes = ConnectionField::Attributes;

// Pi rounded to a float, so that the limits can be compared exactly.
constexpr float Pi = 3.14159274f;

TEST(ConnectionAttributesTest, ADefaultRecordHasAZeroFrameOpenLimitsAndNoGroups)
{
    const Attributes record;
    for (const Vector3* frame : {&record.axisA, &record.secondaryAxisA, &record.pointA, &record.axisB,
                                 &record.secondaryAxisB, &record.pointB, &record.extraVector1, &record.extraVector2,
                                 &record.linearPair1, &record.linearPair2})
        EXPECT_TRUE(frame->IsZero());
    // The limits are wide open although their flags are clear: a full turn from -Pi to Pi, and
    // 10000 to each side.
    EXPECT_EQ(record.angularMinimum.x, -Pi);
    EXPECT_EQ(record.angularMinimum.z, -Pi);
    EXPECT_EQ(record.angularMaximum.y, Pi);
    EXPECT_EQ(record.angularValue, Pi);
    EXPECT_EQ(record.linearMinimum.x, -10000.0f);
    EXPECT_EQ(record.linearMaximum.z, 10000.0f);
    EXPECT_EQ(record.hasExtraVectors, 0);
    EXPECT_EQ(record.hasAngularLimits, 0);
    EXPECT_EQ(record.hasLinearPair, 0);
    EXPECT_EQ(record.hasLinearLimits, 0);
}

TEST(ConnectionAttributesTest, CopiesCarryTheFlagsAndTheLimits)
{
    Attributes record;
    record.hasAngularLimits = 1;
    record.angularMinimum = Vector3(-0.5f, 0, 0);
    record.angularMaximum = Vector3(1.0f, 0, 0);
    record.angularValue = 0.25f;
    const Attributes copy(record);
    Attributes assigned;
    assigned = record;
    // The cast gives both pointers the same type, which the list needs to deduce its own.
    for (const Attributes* result : {&copy, static_cast<const Attributes*>(&assigned)})
    {
        EXPECT_EQ(result->hasAngularLimits, 1);
        EXPECT_EQ(result->angularMinimum.x, -0.5f);
        EXPECT_EQ(result->angularMaximum.x, 1.0f);
        EXPECT_EQ(result->angularValue, 0.25f);
    }
}

TEST(ConnectionAttributesTest, SwappingSidesExchangesTheFramesAndMirrorsTheLimits)
{
    Attributes source;
    source.axisA = Vector3(0, 1, 0);
    source.pointA = Vector3(1, 0, 0);
    source.axisB = Vector3(1, 0, 0);
    source.pointB = Vector3(0, 0, 2);
    source.hasAngularLimits = 1;
    source.angularMinimum = Vector3(-0.5f, 0, 0);
    source.angularMaximum = Vector3(1.0f, 0, 0);
    source.hasLinearLimits = 1;
    source.linearMinimum = Vector3(-2, 0, 0);
    source.linearMaximum = Vector3(3, 0, 0);
    source.hasExtraVectors = 1;
    source.extraVector2 = Vector3(4, 5, 5);
    Matrix3D moveA;
    // Side A alone is moved, so a point that took the wrong matrix would show at once.
    moveA.SetTranslation(Vector3(10, 0, 0));
    const Matrix3D stayB;

    struct Case
    {
        bool swap;
        float angularLower;
        float angularUpper;
        float linearLower;
        float linearUpper;
    };
    // Seen from the other side a motion changes its sign, so the new lower limit is the old upper
    // one negated: -0.5 to 1 becomes -1 to 0.5, and -2 to 3 becomes -3 to 2.
    for (const Case& testCase : {Case{false, -0.5f, 1.0f, -2, 3}, Case{true, -1.0f, 0.5f, -3, 2}})
    {
        SCOPED_TRACE(testCase.swap ? "swapped" : "straight");
        Attributes target;
        Attributes::Transform(source, testCase.swap, moveA, stayB, target);
        // The names follow the source: first is its side A, which lands in the target's B when
        // swapped. The matrix for A goes with it, so point (1, 0, 0) becomes (11, 0, 0) in both
        // cases.
        const Vector3& firstAxis = testCase.swap ? target.axisB : target.axisA;
        const Vector3& firstPoint = testCase.swap ? target.pointB : target.pointA;
        const Vector3& secondPoint = testCase.swap ? target.pointA : target.pointB;
        // Directions ignore the translation, points take it.
        EXPECT_EQ(firstAxis, Vector3(0, 1, 0));
        EXPECT_EQ(firstPoint, Vector3(11, 0, 0));
        EXPECT_EQ(secondPoint, Vector3(0, 0, 2));
        EXPECT_EQ(target.hasAngularLimits, 1);
        EXPECT_EQ(target.angularMinimum.x, testCase.angularLower);
        EXPECT_EQ(target.angularMaximum.x, testCase.angularUpper);
        EXPECT_EQ(target.linearMinimum.x, testCase.linearLower);
        EXPECT_EQ(target.linearMaximum.x, testCase.linearUpper);
        // Springs are copied unchanged either way.
        EXPECT_EQ(target.extraVector2, Vector3(4, 5, 5));
    }
}

TEST(ConnectionAttributesTest, AGroupWhoseFlagIsClearLeavesTheTargetsValues)
{
    Attributes source;
    // The limits are filled in but hasAngularLimits stays 0, so these numbers must not reach the
    // target.
    source.angularMinimum = Vector3(-0.5f, 0, 0);
    source.angularMaximum = Vector3(1.0f, 0, 0);
    Attributes target;
    target.angularMinimum = Vector3(-0.1f, 0, 0);
    target.angularMaximum = Vector3(0.2f, 0, 0);
    Attributes::Transform(source, true, Matrix3D(), Matrix3D(), target);
    EXPECT_EQ(target.hasAngularLimits, 0);
    // The target's own limits are not mirrored either, although the sides are swapped: -0.1 to 0.2
    // stays as it is.
    EXPECT_EQ(target.angularMinimum.x, -0.1f);
    EXPECT_EQ(target.angularMaximum.x, 0.2f);
}

} // namespace
} // namespace VARO
