/*
 * Checks the tolerant text match first, then the single brick filters and their combination in a
 * composite. Filters answer whether they accept a brick, and those over a countable bag also how
 * many there are. A composite accepts what all its members accept, adds up the quantities of its
 * countable members and holds one filter of a kind. The last test fixes the exact description text
 * built for a brick.
 */
#include "KIVLib/Core/BoxBrickFilter.h"
#include "KIVLib/Core/CompositeBrickFilter.h"
#include "KIVLib/Core/DescriptionBrickFilter.h"
#include "KIVLib/Core/MaterialBrickFilter.h"
#include "KIVLib/Core/PaletteBrickDescription.h"
#include "KIVLib/Core/StringMatch.h"
#include "Resources/LocalizedString.h"

#include "../Palettes/PaletteTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace VARO {
namespace {

using namespace PaletteTest;

// One wrong, missing or extra letter is forgiven, so "a" matches even an empty text: its only
// letter is the mistake. "ab" would need two and fails. Digits must be right, as "7" against "ab"
// shows, and so must the sign between them: "2x4" does not match "2 4", nor "1/2" match "1 2".
// Spaces weigh less than letters, since two extra ones pass where two wrong letters do not.
TEST(StringMatchTest, SearchesAllowOneOrdinaryMistakeButNoneInNumbers)
{
    struct Case
    {
        const char* pattern;
        const char* text;
        bool matches;
    };
    const Case cases[] = {
        {"a", "xyz", true},
        {"a", "", true},
        {"ab", "", false},
        {"7", "ab", false},
        {"7", "a7", true},
        {"7", "7", true},
        {"brick", "plate 2x2 brick", true},
        {"brick", "plate brik 2x2", true}, // one letter missing in the text
        {"bricck", "the brick", true},     // one letter too many in the search
        {"brack", "the brick", true},      // one letter wrong
        {"brock", "the brack", true},
        {"brcek", "the brick", false},    // two letters wrong
        {"brick2x4", "brick 2x4", true},  // a space missing
        {"brick  2x4", "brick2x4", true}, // two spaces added
        {"2x4", "brick 2x4", true},
        {"2x4", "brick 2x6", false},
        {"2x4", "brick 2 4", false},
        {"3001", "part: 3002", false},
        {"3001", "part: 3001 (12)", true},
        {"1/2", "axle 1 2", false},
    };
    for (const Case& c : cases)
    {
        RefPointer<StringMatch> match = Make<StringMatch>(String(c.pattern));
        EXPECT_EQ(match->Match(String(c.text), 2), c.matches) << c.pattern << " in " << c.text;
    }
}

// Against 300 times 'a' each of the 200 letters is wrong, and against "q" 199 are missing. A cost
// kept in too small a type could wrap round to a low value and pass for a match.
TEST(StringMatchTest, LongSearchTextsDoNotOverflowTheirCosts)
{
    const std::string word(200, 'q');
    RefPointer<StringMatch> match = Make<StringMatch>(String(word.c_str()));
    EXPECT_TRUE(match->Match(String(("part " + word + " end").c_str()), 2));
    EXPECT_FALSE(match->Match(String(std::string(300, 'a').c_str()), 2));
    EXPECT_FALSE(match->Match(String("q"), 2));
}

// The reset is declared before the folder, so it is constructed first and destroyed last, around
// the whole life of the folder.
class BrickFilterTest : public ::testing::Test
{
protected:
    BrickDatabase& Database() { return folder.Database(); }

    PaletteStateReset reset;
    PaletteFolder folder;
};

// An empty composite accepts everything and counts nothing, and adding a search without text
// changes neither. From there the test follows the number of filters as they are replaced and
// removed.
TEST_F(BrickFilterTest, CompositesAcceptWhatEveryMemberAcceptsAndKeepOneFilterOfAKind)
{
    RefPointer<BrickPalette::Brick> red = MakeBrick(Database(), Brick2x4, {Red});
    RefPointer<BrickPalette::Brick> white = MakeBrick(Database(), Brick2x4, {White, Red});
    RefPointer<CompositeBrickFilter> composite = Make<CompositeBrickFilter>();
    EXPECT_TRUE(composite->Accepts(red.Get()));
    EXPECT_FALSE(composite->IsCountable());
    RefPointer<DescriptionBrickFilter> emptySearch = Make<DescriptionBrickFilter>(&Database(), String());
    composite->SetFilter(emptySearch.Get());
    EXPECT_TRUE(composite->Accepts(red.Get()));
    EXPECT_FALSE(composite->IsCountable());

    RefPointer<BrickFilter> whiteOnly = Make<MaterialBrickFilter>(White);
    RefPointer<BrickFilter> redOnly = Make<MaterialBrickFilter>(Red);
    composite->SetFilter(whiteOnly.Get());
    EXPECT_FALSE(composite->Accepts(red.Get()));
    EXPECT_TRUE(composite->Accepts(white.Get()));
    // Takes the place of the white filter, being of the same kind; the two filters left are the
    // search and this one. Had both colours stayed, the white and red brick would pass just the
    // same, so the size is what tells.
    composite->SetFilter(redOnly.Get());
    EXPECT_EQ(composite->GetFilters().GetSize(), 2u);
    // Any surface counts.
    EXPECT_TRUE(composite->Accepts(white.Get()));
    // Removes only the very filter given. The white one was replaced before, so the count stays at
    // 2.
    composite->RemoveFilter(whiteOnly.Get());
    EXPECT_EQ(composite->GetFilters().GetSize(), 2u);
    // Here the argument merely names the kind: the red filter goes although the white one is
    // passed.
    composite->RemoveFiltersOfKind(whiteOnly.Get());
    EXPECT_EQ(composite->GetFilters().GetSize(), 1u);
    composite->RemoveFilter(emptySearch.Get());
    EXPECT_TRUE(composite->GetFilters().IsEmpty());
    composite->SetFilter(redOnly.Get());
    composite->SetFilter(redOnly.Get());
    EXPECT_EQ(composite->GetFilters().GetSize(), 1u);
    composite->Clear();
    EXPECT_TRUE(composite->GetFilters().IsEmpty());
}

TEST_F(BrickFilterTest, BagFiltersAnswerForBricksOfEqualKeyAndCountWhenTheirBagCounts)
{
    RefPointer<BrickPalette::Bag> small = Make<BrickPalette::Bag>();
    RefPointer<BrickPalette::Bag> large = Make<BrickPalette::Bag>();
    small->countable = true;
    large->countable = true;
    small->AddBrick(*MakeBrick(Database(), Brick2x4, {Red}), 2, Database());
    large->AddBrick(*MakeBrick(Database(), Brick2x4, {Red}), 5, Database());
    large->AddBrick(*MakeBrick(Database(), Slope, {Red}), 1, Database());
    RefPointer<BrickPalette::Brick> probe = MakeBrick(Database(), Brick2x4, {Red});
    // Bag filters find a brick by its key, so the probe takes over the key from the small bag. The
    // large bag's equal brick has the same key, which is why that filter finds its 5 pieces too.
    probe->key = small->GetBricks().begin()->first->key;

    RefPointer<BrickFilter> smallFilter = Make<BoxBrickFilter>(small.Get());
    RefPointer<BrickFilter> largeFilter = Make<BoxBrickFilter>(large.Get());
    EXPECT_TRUE(smallFilter->Accepts(probe.Get()));
    EXPECT_EQ(smallFilter->GetQuantity(probe.Get()), 2u);

    RefPointer<CompositeBrickFilter> composite = Make<CompositeBrickFilter>();
    composite->SetFilter(smallFilter.Get());
    // Replaces the small bag's filter instead of joining it, so the quantity is 5 and not 2 + 5 =
    // 7.
    composite->SetFilter(largeFilter.Get());
    EXPECT_EQ(composite->GetFilters().GetSize(), 1u);
    EXPECT_EQ(composite->GetQuantity(probe.Get()), 5u);

    // Two countable bags side by side (one inside a nested composite) add up.
    RefPointer<CompositeBrickFilter> inner = Make<CompositeBrickFilter>();
    inner->SetFilter(smallFilter.Get());
    // A nested composite is a kind of its own, so the large bag's filter stays beside it and the
    // quantities add up to 5 + 2 = 7. The material filter added next is not countable and
    // contributes nothing.
    composite->SetFilter(inner.Get());
    composite->SetFilter(new MaterialBrickFilter(Red));
    EXPECT_TRUE(composite->IsCountable());
    EXPECT_EQ(composite->GetQuantity(probe.Get()), 7u);
    EXPECT_TRUE(composite->Accepts(probe.Get()));

    // The filters look at the bag's flag when asked, so the total falls back to 5 without setting
    // them again.
    small->countable = false;
    EXPECT_EQ(composite->GetQuantity(probe.Get()), 5u);
}

TEST_F(BrickFilterTest, DescriptionSearchesIgnoreCaseAndKeepTheirAnswersUntilTheTextChanges)
{
    RefPointer<BrickPalette::Brick> brick = MakeBrick(Database(), Brick2x4, {Red});
    brick->itemNos = "300121";
    RefPointer<BrickPalette::Brick> slope = MakeBrick(Database(), Slope, {White});
    RefPointer<DescriptionBrickFilter> filter = Make<DescriptionBrickFilter>(&Database(), String("BRICK 2x4"));
    EXPECT_EQ(filter->GetText(), String("brick 2x4"));
    EXPECT_TRUE(filter->Accepts(brick.Get()));
    EXPECT_FALSE(filter->Accepts(slope.Get()));
    // One letter short of "Slope", which the search forgives. The new text must also drop the
    // answers kept for the old one, since both bricks now get the opposite result.
    filter->SetText(String("Slpe"));
    EXPECT_FALSE(filter->Accepts(brick.Get()));
    EXPECT_TRUE(filter->Accepts(slope.Get()));
    filter->SetText(String("300121"));
    EXPECT_TRUE(filter->Accepts(brick.Get()));
    // Differs from the item number in its last digit only, and a digit is never forgiven.
    filter->SetText(String("300122"));
    EXPECT_FALSE(filter->Accepts(brick.Get()));
    // Descriptions are kept per brick until the caches are cleared.
    brick->itemNos = "300122";
    EXPECT_FALSE(filter->Accepts(brick.Get()));
    filter->ClearCaches();
    EXPECT_TRUE(filter->Accepts(brick.Get()));
    EXPECT_FALSE(filter->IsCountable());
}

// The second surface has material 0 and is listed with the first one's, so Red, 0, White reads 21,
// 21, 1. A decoration of 0 gets no line. The material names are looked up as the code does, so the
// test does not depend on the loaded language.
TEST_F(BrickFilterTest, DescriptionsNameTheBrickItsGroupsColoursAndDecorations)
{
    RefPointer<BrickPalette::Brick> brick = MakeBrick(Database(), Slope, {Red, 0, White}, {0, Logo});
    brick->itemNos = "12";
    const std::string text = ToStd(GetBrickDescription(&Database(), brick.Get()));
    const std::string material21 = ToStd(LocalizedString(String("Material21")).GetText());
    const std::string material1 = ToStd(LocalizedString(String("Material1")).GetText());
    EXPECT_EQ(text, "Slope 45 2x1\r\nPart: 3040 (12) \r\nMaingroup: 7 (7)\r\n"
                    "Material: 21 - " +
                        material21 + "\r\nMaterial: 21 - " + material21 + "\r\nMaterial: 1 - " + material1 +
                        "\r\nDeco: 1, 11\r\n");

    // An assembly lists each part with its own material, even when two parts are equal, and an
    // empty item number leaves empty brackets.
    RefPointer<BrickPalette::Brick> assembly = MakeBrick(Database(), Hose, {Red});
    assembly->parts.Append(assembly->parts[0]);
    const std::string assemblyText = ToStd(GetBrickDescription(&Database(), assembly.Get()));
    EXPECT_EQ(assemblyText, "Hose\r\nAssembly: 6000 () \r\n  Part: 6000\r\n    Material: 21 - " + material21 +
                                "\r\n  Part: 6000\r\n    Material: 21 - " + material21 + "\r\n");
}

} // namespace
} // namespace VARO
