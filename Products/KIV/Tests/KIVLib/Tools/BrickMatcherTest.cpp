/*
 * Checks how a brick's variants are found and ranked by their difference from a query brick.
 * Compare pairs parts of the same design and fills a distance of decorations, transparency and
 * colour, while FindMatches returns the candidates sorted by that distance and reports whether an
 * exact match was met. The tests go from the bare ordering of distances, through a whole search,
 * to single comparisons with uneven parts or an unknown surface.
 */
#include "KIVLib/Tools/BrickMatcher.h"

#include "../Palettes/PaletteTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace PaletteTest;

// Red and Black share one colour; Steel is a lighter red; Glass is clear.
class BrickMatcherTest : public ::testing::Test
{
protected:
    // Builds a one-design brick with three surfaces, so that tests can vary a single surface or
    // decoration and leave the rest equal.
    RefPointer<BrickPalette::Brick> Slope3(u32 first, u32 second, u32 third, std::initializer_list<u32> decorations = {})
    {
        return MakeBrick(folder.Database(), Slope, {first, second, third}, decorations);
    }

    // The names of the candidates in the order found.
    std::vector<std::string> Order(BrickMatcher& matcher, BrickPalette::Brick& query, bool& exact)
    {
        // The search hands back the same brick objects that were added, so their addresses serve
        // as keys. A candidate without a name makes at() throw, which fails the test.
        BasicArray<RefPointer<BrickPalette::Brick>> out;
        exact = matcher.FindMatches(BrickMatcher::Subject::Of(query), out);
        std::vector<std::string> names;
        for (const RefPointer<BrickPalette::Brick>& brick : out)
            names.push_back(nameOf.at(brick.Get()));
        return names;
    }

    PaletteFolder folder;
    std::map<const BrickPalette::Brick*, std::string> nameOf;
};

TEST_F(BrickMatcherTest, DistancesOrderByDecorationsThenTransparencyThenColour)
{
    using D = BrickMatcher::BrickDistance;
    struct Case
    {
        D a;
        D b;
        bool less;
    };
    const Case cases[] = {
        {D{0, 5, 9.0f}, D{1, 0, 0.0f}, true},   // fewer decorations win over everything
        {D{1, 0, 0.0f}, D{0, 5, 9.0f}, false},
        {D{2, 0, 0.5f}, D{2, 1, 0.0f}, true},   // then fewer clear/solid changes
        {D{2, 1, 0.0f}, D{2, 0, 0.5f}, false},
        {D{2, 1, 0.25f}, D{2, 1, 0.5f}, true},  // then the closer colour
        {D{2, 1, 0.5f}, D{2, 1, 0.5f}, false},  // a tie is neither way
    };
    for (const Case& test : cases)
    {
        // Equal distances must compare false both ways; sorting relies on that, and ties can then
        // keep the order in which they were added.
        EXPECT_EQ(test.a < test.b, test.less) << test.a.decorationDifferences << "," << test.a.transparencyDifferences
                                              << "," << test.a.colourDistance;
    }
}

TEST_F(BrickMatcherTest, VariantsComeNearestFirstAndTiesKeepPaletteOrder)
{
    BrickMatcher matcher(&folder.Database());
    const RefPointer<BrickPalette::Brick> query = Slope3(Red, Red, Red);
    struct Reference
    {
        const char* name;
        RefPointer<BrickPalette::Brick> brick;
    };
    // The two bricks with one steel surface tie and stay in the order added, and two steel
    // surfaces come after them. Glass has one transparency difference, so it follows all the solid
    // ones, and the one decorated in its second slot comes last. The brick of another design is
    // left out. The equal brick and the one decorated only in its first slot are not listed
    // either, but set the exact flag.
    const Reference references[] = {
        {"decorated", Slope3(Red, Red, Red, {0, Logo})},
        {"steel", Slope3(Steel, Red, Red)},
        {"same", Slope3(Red, Red, Red)},
        {"glass", Slope3(Glass, Red, Red)},
        {"other design", MakeBrick(folder.Database(), Brick2x4, {Steel})},
        {"steel again", Slope3(Red, Steel, Red)},
        {"body decoration", Slope3(Red, Red, Red, {Logo})},
        {"two steel", Slope3(Steel, Steel, Red)},
    };
    for (const Reference& reference : references)
    {
        // Names are recorded in the same loop that adds the bricks, so the order of this table is
        // also the palette order.
        nameOf[reference.brick.Get()] = reference.name;
        matcher.Add(reference.brick.Get());
    }
    bool exact = false;
    EXPECT_EQ(Order(matcher, *query, exact),
              (std::vector<std::string>{"steel", "steel again", "two steel", "glass", "decorated"}))
        << "a clear variant follows every solid one; one decoration difference follows any colour";
    EXPECT_TRUE(exact) << "the very same brick, and one decorated only on its body, are left out";
}

TEST_F(BrickMatcherTest, PartsPairByDesignEachReferencePartOnce)
{
    BrickMatcher matcher(&folder.Database());
    // The query's second part is of a design the reference lacks: it adds nothing.
    RefPointer<BrickPalette::Brick> query = Slope3(Red, Red, Red);
    query->parts.Append(MakeBrick(folder.Database(), Brick2x2, {Steel})->parts[0]);
    RefPointer<BrickPalette::Brick> reference = Slope3(Red, Red, Red);
    BrickMatcher::BrickDistance distance;
    // The query has two parts and the reference one, yet the result is exact, because a part
    // without a partner adds no distance.
    EXPECT_EQ(matcher.Compare(*reference, BrickMatcher::Subject::Of(*query), distance), BrickMatcher::ExactMatch);

    // Two query parts of one design against one reference part: only the first is compared.
    RefPointer<BrickPalette::Brick> twoSlopes = Slope3(Red, Red, Red);
    // The extra part is all Glass, so comparing it with the red reference would add transparency
    // differences and spoil the exact match.
    twoSlopes->parts.Append(Slope3(Glass, Glass, Glass)->parts[0]);
    distance = BrickMatcher::BrickDistance();
    EXPECT_EQ(matcher.Compare(*reference, BrickMatcher::Subject::Of(*twoSlopes), distance), BrickMatcher::ExactMatch);

    RefPointer<BrickPalette::Brick> other = MakeBrick(folder.Database(), Brick2x4, {Red});
    // Neither the slope nor the 2x2 part of the query has a partner in a 2x4 brick, so no pair is
    // left to compare.
    EXPECT_EQ(matcher.Compare(*other, BrickMatcher::Subject::Of(*query), distance), BrickMatcher::OtherDesign);

    // A surface the database does not know reads as white.
    RefPointer<BrickPalette::Brick> unknown = Slope3(999, Red, Red);
    // A fresh distance keeps values from the earlier comparisons out of the two checks below.
    distance = BrickMatcher::BrickDistance();
    EXPECT_EQ(matcher.Compare(*unknown, BrickMatcher::Subject::Of(*query), distance), BrickMatcher::SameDesign);
    // White is far from Red, so one unknown surface out of three already lifts the colour distance
    // above 1.9. It counts as solid, which leaves the transparency differences at 0.
    EXPECT_GT(distance.colourDistance, 1.9f);
    EXPECT_EQ(distance.transparencyDifferences, 0u);
}

} // namespace
} // namespace VARO
