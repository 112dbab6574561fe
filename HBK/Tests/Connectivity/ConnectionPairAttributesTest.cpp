/*
 * Checks that connection attributes survive storage, copying and assignment without a single bit
 * changing. Pairs holding default attributes refer to one shared record, which the test recognises
 * by its address, while a pair with any listed change holds a record of its own. Each change in a
 * table is applied to fresh defaults and sent through the same steps. Contents are compared
 * through Bits, so a new attribute has to be added both there and to the table to be covered.
 */
#include "Connectivity/ConnectionPairAttributes.h"
#include "Base/Types.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace VARO;

namespace {

// Every value of a record, bit for bit.
std::vector<u32> Bits(const ConnectionFieldAttributes& attributes)
{
    // Raw bit patterns are compared because float equality would hide two cases: NaN differs from
    // itself, and -0.0f equals 0.0f. The result has 48 entries: 14 vectors of three, one angle and
    // five flags.
    std::vector<u32> bits;
    for (const Vector3* vector :
         {&attributes.axisA, &attributes.secondaryAxisA, &attributes.pointA, &attributes.axisB,
          &attributes.secondaryAxisB, &attributes.pointB, &attributes.extraVector1, &attributes.extraVector2,
          &attributes.angularMinimum, &attributes.angularMaximum, &attributes.linearPair1,
          &attributes.linearPair2, &attributes.linearMinimum, &attributes.linearMaximum})
    {
        for (float value : {vector->x, vector->y, vector->z})
            bits.push_back(std::bit_cast<u32>(value));
    }
    bits.push_back(std::bit_cast<u32>(attributes.angularValue));
    for (u8 flag : {attributes.hasExtraVectors, attributes.hasAngularLimits, attributes.hasLinearPair,
                    attributes.hasLinearLimits, attributes.excludeCollision})
        bits.push_back(flag);
    return bits;
}

struct Change
{
    // Printed with each failure, since one loop runs all the cases.
    const char* name;
    std::function<void(ConnectionFieldAttributes&)> apply;
};

TEST(ConnectionPairAttributesTest, DefaultsAreSharedAndEveryOtherValueIsKeptBitForBit)
{
    const ConnectionPairAttributes plain{ConnectionFieldAttributes()};
    const ConnectionPairAttributes alsoPlain;
    EXPECT_EQ(&plain.Get(), &alsoPlain.Get()) << "pairs without attributes share one record";
    EXPECT_EQ(Bits(plain.Get()), Bits(ConnectionFieldAttributes()));

    // The float next to Pi on the side of zero. A comparison with even a small tolerance would
    // take it for Pi and lose the difference.
    const float nearPi = std::nextafter(ConnectionFieldAttributes::Pi, 0.0f);
    const Change changes[] = {
        {"axisA", [](auto& a) { a.axisA.x = 1.0f; }},
        {"secondaryAxisA", [](auto& a) { a.secondaryAxisA.y = 1.0f; }},
        {"pointA", [](auto& a) { a.pointA.z = 0.5f; }},
        {"axisB", [](auto& a) { a.axisB.x = 1.0f; }},
        {"secondaryAxisB", [](auto& a) { a.secondaryAxisB.y = 1.0f; }},
        {"pointB", [](auto& a) { a.pointB.z = 0.5f; }},
        {"extraVector1", [](auto& a) { a.extraVector1.x = 2.0f; }},
        {"extraVector2", [](auto& a) { a.extraVector2.y = 2.0f; }},
        {"angularMinimum", [&](auto& a) { a.angularMinimum.z = -nearPi; }},
        {"angularMaximum", [&](auto& a) { a.angularMaximum.x = nearPi; }},
        {"angularValue", [](auto& a) { a.angularValue = std::numeric_limits<float>::quiet_NaN(); }},
        {"linearPair1", [](auto& a) { a.linearPair1.x = 1.0f; }},
        {"linearPair2", [](auto& a) { a.linearPair2.z = 1.0f; }},
        {"linearMinimum", [](auto& a) { a.linearMinimum.y = -9999.0f; }},
        {"linearMaximum", [](auto& a) { a.linearMaximum.z = 9999.0f; }},
        {"negative zero", [](auto& a) { a.pointA.y = -0.0f; }},
        {"hasExtraVectors", [](auto& a) { a.hasExtraVectors = 1; }},
        {"hasAngularLimits", [](auto& a) { a.hasAngularLimits = 1; }},
        {"hasLinearPair", [](auto& a) { a.hasLinearPair = 1; }},
        {"hasLinearLimits", [](auto& a) { a.hasLinearLimits = 1; }},
        {"excludeCollision", [](auto& a) { a.excludeCollision = 1; }},
    };
    for (const Change& change : changes)
    {
        // Made anew in each round, so changes don't pile up and exactly one attribute is altered.
        ConnectionFieldAttributes changed;
        change.apply(changed);
        const ConnectionPairAttributes stored(changed);
        EXPECT_NE(&stored.Get(), &plain.Get()) << change.name;
        EXPECT_EQ(Bits(stored.Get()), Bits(changed)) << change.name;

        ConnectionPairAttributes copy(stored);
        EXPECT_NE(&copy.Get(), &stored.Get()) << change.name << ": a copy has its own record";
        EXPECT_EQ(Bits(copy.Get()), Bits(changed)) << change.name;
        // The two assignments cover both switches: from a record of its own to the shared one,
        // then from the shared one back to its own.
        copy = plain;
        EXPECT_EQ(&copy.Get(), &plain.Get()) << change.name;
        copy = stored;
        EXPECT_EQ(Bits(copy.Get()), Bits(changed)) << change.name << ": assigned";
    }
}

} // namespace
